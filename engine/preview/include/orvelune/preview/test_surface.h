// A surface without a window: it keeps the pictures it is given, so tests
// and benchmarks can look at what the preview presented.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "orvelune/preview/preview_surface.h"

namespace orvelune::preview {

class TestSurface final : public PreviewSurface {
 public:
  struct Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ColorSpace colorSpace = ColorSpace::SRGB;
    std::vector<std::uint8_t> bgra;  // tightly packed rows

    // Red, green, blue, alpha of the pixel.
    std::array<std::uint8_t, 4> rgba(std::uint32_t x, std::uint32_t y) const;
  };

  explicit TestSurface(PointSize bounds = {160, 120}, double scale = 1.0) : bounds_(bounds), scale_(scale) {}

  PointSize bounds() const override { return bounds_; }
  double scale() const override { return scale_; }
  bool windowVisible() const override { return visible_; }
  void present(const PresentedFrame& frame) override;

  void resize(PointSize bounds, double scale = 1.0);
  void setWindowVisible(bool visible);

  std::size_t frameCount() const { return frames_; }
  // The newest picture (empty before the first).
  const Frame& lastFrame() const { return last_; }
  // When false only the count is kept, not the pixels (benchmarks).
  void setKeepsPixels(bool keep) { keepsPixels_ = keep; }

 private:
  PointSize bounds_;
  double scale_;
  bool visible_ = true;
  bool keepsPixels_ = true;
  std::size_t frames_ = 0;
  Frame last_;
};

}  // namespace orvelune::preview
