// The preview's measuring hooks across the interface: presentation
// statistics and the capture of presented pictures, for hosts created with
// test hooks in builds that have them.
#include <cmath>

#include "boundary.h"
#include "host.h"

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_capture_presented_frame(ov_host_handle* host, ov_string* out) {
  using namespace orvelune::capi;
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    // Checked ahead of the arguments, so a host without test hooks gets the same answer whatever
    // it passes as out.
    if (!h.testHooks) return failUnsupportedHook();
#ifdef ORVELUNE_QA_HOOKS
    // The caller sets out->size before the call; a smaller size means a struct too short to be
    // written whole.
    if (out == nullptr || out->size < sizeof(ov_string)) return fail(OV_STATUS_INVALID_ARGUMENT, "out must be an ov_string");
    orvelune::Error error;
    const auto png = h.renderer->capturePresentedFrame(&error);
    if (!png) return fail(error.code == 4 ? OV_STATUS_NOT_FOUND : OV_STATUS_NATIVE_FAILURE, &error);
    const ov_string bytes = ownedString(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    // The result is stored after this check, so a failed capture or copy leaves the caller's
    // struct as it was.
    if (bytes.data == nullptr) return OV_STATUS_INTERNAL;
    *out = bytes;
    return OV_STATUS_OK;
#else
    (void)out;
    return failUnsupportedHook();
#endif
  });
}

OV_CAPI_EXPORT ov_string ov_host_stats_json(ov_host_handle* host) {
  using namespace orvelune::capi;
  return guardedString([&]() -> ov_string {
    if (host == nullptr) return failedString(OV_STATUS_INVALID_ARGUMENT, "host is NULL");
#ifdef ORVELUNE_QA_HOOKS
    if (host->testHooks) return ownedString(host->renderer->presentationStats());
#endif
    // A string result has no room for a status: the reason goes into the last error and the
    // returned value just says that the call failed.
    failUnsupportedHook();
    return kFailedString;
  });
}

OV_CAPI_EXPORT ov_status ov_host_stats_start(ov_host_handle* host, uint64_t* out) {
  using namespace orvelune::capi;
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    if (!h.testHooks) return failUnsupportedHook();
#ifdef ORVELUNE_QA_HOOKS
    // The renderer's value is scaled by 1e9 and rounded to the nearest whole number: 1.5 is stored
    // as 1500000000.
    if (out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "out is NULL");
    *out = std::uint64_t(std::llround(h.renderer->startPresentationStats() * 1e9));
    return OV_STATUS_OK;
#else
    (void)out;
    return failUnsupportedHook();
#endif
  });
}

}  // extern "C"
