// The host behind an ov_host_handle: the preview renderer, where its preview
// lies among the application's views, the listener sets and the evaluator.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "boundary.h"
#include "evaluator.h"
#include "listeners.h"
#include "media_facade.h"
#include "media_source.h"
#include "orvelune/ov_capi.h"
#include "orvelune/preview/preview_renderer.h"
#include "thumbnail_source.h"
#include "toolkit_surface.h"

namespace orvelune::capi {

struct ToolkitView {
  const ov_view_ops* ops = nullptr;
  void* view = nullptr;
  bool operator==(const ToolkitView&) const = default;
};

// The superview that holds the preview and the sibling drawn over it; both
// empty while detached.
struct ViewPair {
  ToolkitView superview;
  ToolkitView sibling;
  bool operator==(const ViewPair&) const = default;
};

// The rectangle grown to whole pixels of `scale` on every side.
ov_rect snapOutward(ov_rect rect, double scale);

void applyPreviewFrame(ov_host_handle& host);
void applyVisibility(ov_host_handle& host);
void applySurround(ov_host_handle& host);
void detachHost(ov_host_handle& host);

// The status of a refused load: 3 for a file that is recognisably a picture
// or a movie, else 5; the error's description as the message.
ov_status mediaLoadError(const std::filesystem::path& file, const Error& error);

// Runs the body of a host function: a NULL host is refused, nothing thrown
// gets out.
template <class Body>
ov_status withHost(ov_host_handle* host, Body&& body) {
  return guarded([&]() -> ov_status {
    if (host == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "host is NULL");
    return body(*host);
  });
}

}  // namespace orvelune::capi

struct ov_host_handle {
  std::shared_ptr<orvelune::preview::OVLPreviewRenderer> renderer;
  bool testHooks = false;
  // The toolkit's preview view, made at the first attachment.
  const ov_view_ops* previewOps = nullptr;
  void* preview = nullptr;
  std::shared_ptr<orvelune::capi::ToolkitSurface> surface;
  std::shared_ptr<orvelune::preview::OVLPreviewView> view;
  orvelune::capi::ViewPair pair;
  bool watchingWindow = false;
  // The picture's frame in the sibling's points, and its pixels a point.
  bool frameSet = false;
  ov_rect frame{0, 0, 0, 0};
  double frameScale = 1.0;
  bool visible = true;
  std::int32_t layoutDragDepth = 0;
  std::array<double, 3> surround{0.043, 0.034, 0.027};
  // Every load and clear takes the next number.
  std::uint64_t mediaGeneration = 0;
  std::array<std::shared_ptr<orvelune::capi::ListenerSet>, orvelune::capi::kListenerKinds> listeners;
  std::shared_ptr<orvelune::capi::EvalState> eval;
  std::shared_ptr<orvelune::capi::MediaSlot> mediaSlot;
  std::shared_ptr<orvelune::capi::MediaState> mediaState;  // the facade's, once made
  std::shared_ptr<orvelune::capi::ThumbnailSourceState> thumbnailSource;
  std::vector<std::unique_ptr<ov_listener>> handles;

  bool attached() const { return pair.superview.view != nullptr; }
};
