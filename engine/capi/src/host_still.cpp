// The processed still across the interface, and the unprocessed picture.
#include "boundary.h"
#include "host.h"

namespace orvelune::capi {
namespace {

// Exports only replace a file while the caller asks for it.
class OverwriteScope {
 public:
  // Sets the renderer's flag for the length of one export. The destructor clears it on every way
  // out, a thrown exception included. It sets false and does not restore an earlier value, so
  // scopes must not be nested.
  OverwriteScope(preview::OVLPreviewRenderer& renderer, bool overwrite) : renderer_(renderer) {
    renderer_.setOverwriteExistingExports(overwrite);
  }
  ~OverwriteScope() { renderer_.setOverwriteExistingExports(false); }
  // A copy would clear the flag when it went out of scope, while the first one was still
  // exporting.
  OverwriteScope(const OverwriteScope&) = delete;
  OverwriteScope& operator=(const OverwriteScope&) = delete;

 private:
  preview::OVLPreviewRenderer& renderer_;
};

ov_status exportStill(ov_host_handle& host, const char* bytes, std::uint64_t length, bool overwrite,
                      std::uint32_t* flags) {
  // Cleared before the first refusal, so a failed export leaves no old flag behind. A NULL host is
  // refused earlier, in withHost, and leaves flags untouched. The pointer itself is optional.
  if (flags != nullptr) *flags = 0;
  const std::optional<std::string> path = pathString(bytes, length);
  if (!path) return fail(OV_STATUS_INVALID_ARGUMENT, "path must be nonempty UTF-8 without NUL");
  preview::OVLPreviewRenderer& renderer = *host.renderer;
  if (renderer.video()) {
    return fail(OV_STATUS_UNSUPPORTED, "movies export through a movie export session, not a still");
  }
  // A width below 1 means the renderer holds no picture yet.
  if (renderer.imageSize().width < 1) return fail(OV_STATUS_NOT_FOUND, "no still or live frame to export");
  // Opened only after the tests, so a refused call never turns overwriting on.
  OverwriteScope scope(renderer, overwrite);
  Error error;
  bool drawnSmaller = false;
  if (!renderer.exportProcessedImageToURL(*path, &error, &drawnSmaller)) {
    // A destination refused before rendering is the caller's to correct.
    return fail(error.code == preview::kExportRefusedCode ? OV_STATUS_INVALID_ARGUMENT : OV_STATUS_UNAVAILABLE, &error);
  }
  // Reported only with a finished export; a failed one leaves flags at 0.
  if (flags != nullptr && drawnSmaller) *flags = OV_EXPORT_DRAWN_SMALLER;
  return OV_STATUS_OK;
}

}  // namespace
}  // namespace orvelune::capi

using namespace orvelune::capi;

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_set_shows_original(ov_host_handle* host, bool shows) {
  return withHost(host, [&](ov_host_handle& h) {
    h.renderer->setShowsOriginal(shows);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_export_still(ov_host_handle* host, const char* path, uint64_t length,
                                              bool overwrite, uint32_t* flags) {
  return withHost(host, [&](ov_host_handle& h) { return exportStill(h, path, length, overwrite, flags); });
}

}  // extern "C"
