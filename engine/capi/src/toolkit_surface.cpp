/*
 * Passes the renderer's pictures and visibility questions to the toolkit's callbacks, while
 * setFrame keeps the size and scale the renderer reads.
 */
#include "toolkit_surface.h"

namespace orvelune::capi {

bool ToolkitSurface::windowVisible() const {
  const std::uint32_t state = ops_->window_state(preview_);
  return (state & OV_WINDOW_PRESENT) != 0 && (state & OV_WINDOW_VISIBLE) != 0;
}

// The picture struct lives on the stack and borrows the frame's pixels, so the toolkit must not
// keep its pointer.
void ToolkitSurface::present(const preview::PresentedFrame& frame) {
  const ov_preview_picture picture{sizeof(ov_preview_picture),
                                   frame.colorSpace == preview::ColorSpace::Rec709 ? OV_COLOR_SPACE_REC709
                                                                                   : OV_COLOR_SPACE_SRGB,
                                   frame.width,
                                   frame.height,
                                   frame.bgra,
                                   frame.bytesPerRow};
  ops_->present(preview_, &picture);
}

void ToolkitSurface::setFrame(preview::PointSize bounds, double scale) {
  if (bounds == bounds_ && scale == scale_) return;
  // Stored before changed(), so whoever it notifies reads the new values.
  bounds_ = bounds;
  scale_ = scale;
  changed();
}

}  // namespace orvelune::capi
