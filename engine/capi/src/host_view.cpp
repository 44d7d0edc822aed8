// Where the preview lies among the application's views: attaching, moving
// and detaching it, its frame, visibility, surround colour and layout drags,
// and the test hooks of the preview.
#include <cmath>
#include <optional>

#include "boundary.h"
#include "host.h"

namespace orvelune::capi {

// Works in pixels: the near edges round down and the far edges round up, so the result covers the
// whole input. At scale 2, x 10.3 with width 5 spans pixels 20.6 to 30.6, which become 20 and 31,
// giving x 10 and width 5.5. The scale must be above zero.
ov_rect snapOutward(ov_rect rect, double scale) {
  const double left = std::floor(rect.x * scale) / scale;
  const double top = std::floor(rect.y * scale) / scale;
  // The far edge is rounded from the sum, not from the width alone. At scale 1, x 0.5 with width 1
  // must reach 2; rounding only the width would end the rectangle at 1 and cut off half a pixel.
  const double right = std::ceil((rect.x + rect.width) * scale) / scale;
  const double bottom = std::ceil((rect.y + rect.height) * scale) / scale;
  return {left, top, right - left, bottom - top};
}

// Does nothing until the host is attached and a frame has been given. insert calls it again after
// placing the preview, so a frame set earlier takes effect then.
void applyPreviewFrame(ov_host_handle& host) {
  if (!host.attached() || !host.frameSet) return;
  // The stored frame stays unrounded and is relative to the sibling. Each call converts and rounds
  // it afresh, so repeated calls do not let the rounding add up.
  const ov_rect inPreview = host.previewOps->convert_rect(host.pair.sibling.view, host.preview, host.frame);
  const ov_rect snapped = snapOutward(inPreview, host.frameScale);
  host.previewOps->set_picture_frame(host.preview, snapped, host.frameScale);
  // The surface takes the size and scale just given to the picture frame, so what is drawn and
  // where it is shown agree.
  host.surface->setFrame({snapped.width, snapped.height}, host.frameScale);
  // During a drag the new frame is presented together with the window's
  // layout.
  if (host.layoutDragDepth > 0 && !host.view->hidden()) host.view->draw();
}

// The preview shows only when the application wants it and its window is visible. Both sources of
// change end here: the setter through host.visible and the window watch through windowChanged.
void applyVisibility(ov_host_handle& host) {
  if (!host.view) return;
  // The window is asked only while attached; a detached host counts as not visible.
  const bool windowVisible = host.attached() && host.surface->windowVisible();
  const bool shown = host.visible && windowVisible;
  // Returns when the view is already in the wanted state, so repeated window reports cause no
  // extra toolkit calls or redraws.
  if (host.view->hidden() == !shown) return;
  host.view->setHidden(!shown);
  host.previewOps->set_picture_hidden(host.preview, shown ? 0 : 1);
  if (shown) host.view->setNeedsDisplay();
}

// Before the first attachment there is no view, and the colour just waits in host.surround until
// insert applies it. The test is for the view, not for attachment, so a detached preview takes a
// new colour too.
void applySurround(ov_host_handle& host) {
  if (!host.view) return;
  const auto& [red, green, blue] = host.surround;
  host.view->setClearColor({red, green, blue, 1.0});
  host.previewOps->set_surround(host.preview, red, green, blue);
  host.view->setNeedsDisplay();
}

// Ends the window watch before removing the view, because the watch holds a pointer to this host.
// The preview, surface and view stay in the host, and a later attach reuses them. Both steps are
// conditional, so a second call does no harm.
void detachHost(ov_host_handle& host) {
  if (host.watchingWindow) {
    host.previewOps->watch_window(host.preview, nullptr, nullptr);
    host.watchingWindow = false;
  }
  if (host.attached()) host.previewOps->remove_preview(host.preview);
  host.pair = ViewPair{};
}

namespace {

// The size is compared before any function pointer is read, since a shorter table may not contain
// them. Each entry must be set because the code here calls them without further null checks. A
// larger table passes.
bool usableOps(const ov_view_ops* ops) {
  return ops != nullptr && ops->size >= sizeof(ov_view_ops) && ops->superview && ops->window_state &&
         ops->convert_rect && ops->create_preview && ops->place_preview && ops->remove_preview &&
         ops->set_picture_frame && ops->set_picture_hidden && ops->set_surround && ops->present &&
         ops->watch_window && ops->destroy_preview;
}

// The order of the checks matters: sizes and kinds first, then the pointers, then the records
// behind them, and only then calls through their tables. pair is written only on success.
ov_status validatePair(const ov_native_view& superview, const ov_native_view& sibling, ViewPair& pair) {
  if (superview.size < sizeof(ov_native_view) || sibling.size < sizeof(ov_native_view)) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "ov_native_view size is smaller than this version's");
  }
  if (superview.kind != OV_NATIVE_VIEW_TOOLKIT || sibling.kind != OV_NATIVE_VIEW_TOOLKIT) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "Linux attaches TOOLKIT views only");
  }
  if (superview.view == nullptr || sibling.view == nullptr) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "view pointer is NULL");
  }
  // Reads the pointer as a toolkit record, which the kind check above permits. The record's own
  // size is tested before its other members are used.
  const auto toolkitView = [](const ov_native_view& native) -> std::optional<ToolkitView> {
    const auto* record = static_cast<const ov_toolkit_view*>(native.view);
    if (record->size < sizeof(ov_toolkit_view) || !usableOps(record->ops) || record->view == nullptr) {
      return std::nullopt;
    }
    return ToolkitView{record->ops, record->view};
  };
  const std::optional<ToolkitView> parent = toolkitView(superview);
  const std::optional<ToolkitView> above = toolkitView(sibling);
  if (!parent || !above) return fail(OV_STATUS_INVALID_ARGUMENT, "attachment pointers must be toolkit views");
  // Only a direct child counts; a view nested deeper under superview is refused.
  if (above->ops->superview(above->view) != parent->view) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "sibling_above is not a child of superview");
  }
  if ((parent->ops->window_state(parent->view) & OV_WINDOW_PRESENT) == 0) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "superview is not in a window");
  }
  pair = ViewPair{*parent, *above};
  return OV_STATUS_OK;
}

// ctx is the host that insert registered. It must stay valid until detachHost or a new watch
// replaces it.
void windowChanged(void* ctx) { applyVisibility(*static_cast<ov_host_handle*>(ctx)); }

// Serves the first attachment, a later one after a detach, and a move. The toolkit view is made
// only once, with the first superview's table, and previewOps keeps that table even when a later
// pair brings another.
ov_status insert(ov_host_handle& host, const ViewPair& pair) {
  if (host.preview == nullptr) {
    void* preview = pair.superview.ops->create_preview(pair.superview.view);
    // Tested before any member is assigned, so a failed creation leaves the host as it was and
    // attaching can be tried again.
    if (preview == nullptr) return fail(OV_STATUS_NATIVE_FAILURE, "the toolkit could not make the preview view");
    host.previewOps = pair.superview.ops;
    host.preview = preview;
    host.surface = std::make_shared<ToolkitSurface>(host.previewOps, preview);
    host.view = preview::OVLPreviewView::create(host.surface);
  }
  host.previewOps->place_preview(host.preview, pair.superview.view, pair.sibling.view);
  // Must be set before the apply calls below, since applyPreviewFrame converts from the sibling in
  // this pair.
  host.pair = pair;
  host.renderer->attachToView(host.view);
  applySurround(host);
  applyPreviewFrame(host);
  // On a move the earlier watch is still in place and is ended before the new one starts.
  if (host.watchingWindow) host.previewOps->watch_window(host.preview, nullptr, nullptr);
  host.previewOps->watch_window(host.preview, windowChanged, &host);
  host.watchingWindow = true;
  // Brings the view in line with the window as it is now instead of waiting for the next change
  // report.
  applyVisibility(host);
  return OV_STATUS_OK;
}

}  // namespace
}  // namespace orvelune::capi

using namespace orvelune::capi;

extern "C" {

// Attaching again to the same pair succeeds without doing anything; a different pair is refused as
// busy. The pair is validated first, so a bad one fails even on an attached host.
OV_CAPI_EXPORT ov_status ov_host_attach(ov_host_handle* host, ov_native_view superview, ov_native_view sibling_above) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    ViewPair pair;
    // Any nonzero status counts as failure here, which relies on OV_STATUS_OK being zero.
    if (const ov_status status = validatePair(superview, sibling_above, pair)) return status;
    if (!h.attached()) return insert(h, pair);
    if (h.pair == pair) return OV_STATUS_OK;
    return fail(OV_STATUS_BUSY, "already attached elsewhere: use ov_host_move_to_window");
  });
}

// Does not detach first: insert places the existing preview under the new superview. Moving to the
// current pair changes nothing.
OV_CAPI_EXPORT ov_status ov_host_move_to_window(ov_host_handle* host, ov_native_view superview,
                                                ov_native_view sibling_above) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    if (!h.attached()) return fail(OV_STATUS_NOT_FOUND, "the host is not attached");
    ViewPair pair;
    if (const ov_status status = validatePair(superview, sibling_above, pair)) return status;
    return h.pair == pair ? OV_STATUS_OK : insert(h, pair);
  });
}

OV_CAPI_EXPORT ov_status ov_host_detach(ov_host_handle* host) {
  return withHost(host, [](ov_host_handle& h) {
    detachHost(h);
    return OV_STATUS_OK;
  });
}

// The frame is kept even while detached. Zero width or height is allowed, but the scale must be
// above zero because snapOutward divides by it.
OV_CAPI_EXPORT ov_status ov_host_set_preview_frame(ov_host_handle* host, double x, double y, double width, double height,
                                                   double scale) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height) &&
                        std::isfinite(scale);
    if (!finite || width < 0 || height < 0 || !(scale > 0)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "preview frame must be finite with w, h >= 0 and scale > 0");
    }
    h.frame = ov_rect{x, y, width, height};
    h.frameScale = scale;
    h.frameSet = true;
    applyPreviewFrame(h);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_set_preview_visible(ov_host_handle* host, bool visible) {
  return withHost(host, [&](ov_host_handle& h) {
    h.visible = visible;
    applyVisibility(h);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_set_surround_color(ov_host_handle* host, double red, double green, double blue) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    for (const double c : {red, green, blue}) {
      // Written as a negated range test so that NaN, which fails both comparisons, is refused. The
      // loop finishes before the colour is stored, so one bad component changes nothing.
      if (!(c >= 0 && c <= 1)) {
        return fail(OV_STATUS_INVALID_ARGUMENT, "surround components must be finite sRGB values in [0, 1]");
      }
    }
    h.surround = {red, green, blue};
    applySurround(h);
    return OV_STATUS_OK;
  });
}

// Drags nest through a counter. After two begins and one end the depth is 1 and presentation with
// the transaction stays on; only the last end turns it off.
OV_CAPI_EXPORT ov_status ov_host_begin_layout_drag(ov_host_handle* host) {
  return withHost(host, [](ov_host_handle& h) {
    ++h.layoutDragDepth;
    h.renderer->setPresentsWithTransaction(true);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_end_layout_drag(ov_host_handle* host) {
  return withHost(host, [](ov_host_handle& h) -> ov_status {
    // Checked before the decrement, so the depth cannot fall below zero.
    if (h.layoutDragDepth == 0) return fail(OV_STATUS_INVALID_ARGUMENT, "end_layout_drag without a matching begin");
    if (--h.layoutDragDepth == 0) h.renderer->setPresentsWithTransaction(false);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_set_preview_size(ov_host_handle* host, double width, double height) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    if (!h.testHooks) return failUnsupportedHook();
    // The upper limits keep the conversion to 32-bit integers in range, and NaN fails the
    // comparisons. Within range, sizes round to the nearest integer, 2.5 becoming 3.
    if (!(width >= 0 && height >= 0 && width <= UINT32_MAX && height <= UINT32_MAX)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "preview size must be finite and not negative");
    }
    h.renderer->setFixedDrawableSize({std::uint32_t(std::round(width)), std::uint32_t(std::round(height))});
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_set_freezes_clock(ov_host_handle* host, bool freezes) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    if (!h.testHooks) return failUnsupportedHook();
    h.renderer->setFreezesClock(freezes);
    return OV_STATUS_OK;
  });
}

}  // extern "C"
