#include "display_geometry.h"

#include <algorithm>
#include <cmath>

namespace orvelune::gpu {

Span rowBand(std::uint32_t margin, std::uint32_t start, std::uint32_t length,
             std::uint32_t fullSize, std::uint32_t gridSize, std::uint32_t radius) {
  const double m = margin, a = start, b = length, c = fullSize, d = gridSize, e = radius;
  const double cells = d / c;  // grid cells per output pixel
  // The cells a blur of the region's cells reads, two more for the
  // interpolation, as output pixels, two more for the pixel the cell covers.
  const double end1 = std::min(c, std::ceil(std::min(std::ceil(cells * (a + b)) + e + 2.0, d) / cells) + 2.0);
  const double end2 = std::min(a + b + m, c);
  const double first1 =
      std::max(std::floor(std::max(std::floor(cells * a) - e - 2.0, 0.0) / cells) - 2.0, 0.0);
  const double first2 = a >= m ? a - m : 0.0;
  return {static_cast<std::uint32_t>(std::min(first1, first2)),
          static_cast<std::uint32_t>(std::max(end1, end2))};
}

std::uint32_t lensMargin(const TubeUniforms& tube, std::uint32_t outWidth, std::uint32_t outHeight) {
  return static_cast<std::uint32_t>(std::ceil(
      tube.lensSoftPx + tube.lensFringe * 0.5 * static_cast<double>(std::max(outWidth, outHeight))));
}

Size glowGrid(std::uint32_t width, std::uint32_t height, std::uint32_t outHeight,
              std::uint32_t planHeight) {
  const double sy = static_cast<double>(height) / std::max(outHeight, 1u);
  const double aspect = static_cast<double>(width) / std::max(height, 1u);
  const double h = std::max(8.0, std::round(sy * planHeight));
  return {static_cast<std::uint32_t>(std::max(1.0, std::round(aspect * h))),
          static_cast<std::uint32_t>(h)};
}

std::vector<Size> edgeBlurLevels(std::uint32_t outWidth, std::uint32_t outHeight,
                                 std::uint32_t count) {
  std::vector<Size> levels;
  if (count == 0) return levels;
  auto half = [](std::uint32_t n) { return n >= 3 ? (n + 1) / 2 : 1u; };
  levels.push_back({half(outWidth), half(outHeight)});
  for (std::uint32_t k = 1; k < count; ++k) {
    const std::uint64_t scale = std::uint64_t{1} << (k + 1);
    auto reduce = [scale](std::uint32_t n) {
      return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (n + scale - 1) / scale));
    };
    levels.push_back({reduce(outWidth), reduce(outHeight)});
  }
  return levels;
}

std::vector<Size> lensPyramid(std::uint32_t outWidth, std::uint32_t outHeight, float lensBlur,
                              float lensLevel) {
  std::vector<Size> levels;
  if (!(lensBlur > 4.0f * lensLevel)) return levels;
  const std::uint64_t top = 4 * static_cast<std::uint64_t>(std::max(lensLevel, 0.0f));
  for (std::uint64_t s = 2; s <= top; s *= 2) {
    levels.push_back({static_cast<std::uint32_t>((outWidth + s - 1) / s),
                      static_cast<std::uint32_t>((outHeight + s - 1) / s)});
  }
  return levels;
}

}  // namespace orvelune::gpu
