// The preview view the application's toolkit made, as the renderer's
// surface: its size is the frame the host gave the picture, pictures go to
// the toolkit's present.
#pragma once

#include "orvelune/ov_capi.h"
#include "orvelune/preview/preview_surface.h"

namespace orvelune::capi {

class ToolkitSurface final : public preview::PreviewSurface {
 public:
  ToolkitSurface(const ov_view_ops* ops, void* preview) : ops_(ops), preview_(preview) {}

  preview::PointSize bounds() const override { return bounds_; }
  double scale() const override { return scale_; }
  bool windowVisible() const override;
  void present(const preview::PresentedFrame& frame) override;

  void setFrame(preview::PointSize bounds, double scale);

 private:
  const ov_view_ops* ops_;
  void* preview_;
  preview::PointSize bounds_;
  double scale_ = 1.0;
};

}  // namespace orvelune::capi
