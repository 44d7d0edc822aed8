/*
 * Counts the frames presented and keeps the last one's size, colour space and, if wanted, pixels.
 * Changes of size or visibility are stored first and then announced through changed.
 */
#include "orvelune/preview/test_surface.h"

#include <cstring>

namespace orvelune::preview {

std::array<std::uint8_t, 4> TestSurface::Frame::rgba(std::uint32_t x, std::uint32_t y) const {
  // Points outside the picture, or no kept pixels, read as transparent black.
  if (x >= width || y >= height || bgra.empty()) return {0, 0, 0, 0};
  const std::uint8_t* p = &bgra[(std::size_t{y} * width + x) * 4];
  return {p[2], p[1], p[0], p[3]};
}

void TestSurface::present(const PresentedFrame& frame) {
  ++frames_;
  last_.width = frame.width;
  last_.height = frame.height;
  last_.colorSpace = frame.colorSpace;
  if (!keepsPixels_) return;
  const std::size_t row = std::size_t{frame.width} * 4;
  last_.bgra.resize(row * frame.height);
  for (std::uint32_t y = 0; y < frame.height; ++y) {
    // Copies row by row, leaving out any padding.
    std::memcpy(&last_.bgra[y * row], frame.bgra + y * frame.bytesPerRow, row);
  }
}

void TestSurface::resize(PointSize bounds, double scale) {
  bounds_ = bounds;
  scale_ = scale;
  changed();
}

void TestSurface::setWindowVisible(bool visible) {
  visible_ = visible;
  changed();
}

}  // namespace orvelune::preview
