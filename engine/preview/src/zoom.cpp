// The preview's magnification: the zoom state, zooming about a point and
// panning, and the fixed drawable size.
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::preview {

// The limited state is what gets compared, so a request past the limits that lands on the current
// zoom and centre neither redraws nor notifies.
void OVLPreviewRenderer::setZoom(double zoom, Point center) {
  const ZoomState next = limitedZoom(zoom, center);
  if (next.zoom == zoom_ && next.center == zoomCenter_) return;
  const bool factorChanged = next.zoom != zoom_;
  zoom_ = next.zoom;
  zoomCenter_ = next.center;
  needsDisplay();
  // Runs once both fields are stored, so a handler that asks for the zoom reads the new one. A pan
  // changes only the centre and stays silent here.
  if (factorChanged && onZoomChanged) onZoomChanged(zoom_);
}

// Empty when the view is gone or no frame is loaded, which zoomBy and panByViewDelta take as
// nothing to do.
Rect OVLPreviewRenderer::fittedRectInView() const {
  auto view = view_.lock();
  if (!view || !sourceFrame_) return {};
  return fittedRect(view->bounds(), imageSize());
}

void OVLPreviewRenderer::zoomBy(double factor, Point viewPoint) {
  const Rect fitted = fittedRectInView();
  if (fitted.empty()) return;
  const ZoomState next = zoomedAbout({zoom(), zoomCenter()}, fitted, factor, viewPoint);
  setZoom(next.zoom, next.center);
}

void OVLPreviewRenderer::panByViewDelta(Point delta) {
  const Rect fitted = fittedRectInView();
  if (fitted.empty() || zoom() == 1) return;
  const ZoomState next = pannedBy({zoom(), zoomCenter()}, fitted, delta);
  setZoom(next.zoom, next.center);
}

void OVLPreviewRenderer::setFixedDrawableSize(PixelSize size) {
  fixedDrawableSize_ = size;
  applyFixedDrawableSize();
}

// The size is kept even without a view, so a later call can still apply it.
void OVLPreviewRenderer::applyFixedDrawableSize() {
  auto view = view_.lock();
  if (!view || fixedDrawableSize_.width < 1 || fixedDrawableSize_.height < 1) return;
  view->setAutoResizeDrawable(false);
  view->setDrawableSize(fixedDrawableSize_);
  view->setNeedsDisplay();
}

}  // namespace orvelune::preview
