/*
 * Reduces an 8-bit RGBA picture to four figures: horizontal and vertical luma change, fine detail,
 * and mean colour spread. One pass gathers luma and colour, and a second sums differences over the
 * interior. The three luma figures are divided by the luma deviation, so they describe texture
 * largely apart from contrast. Alpha is ignored.
 */
#include "ov_model/model/reference_texture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ov_model {

std::optional<ReferenceTexture> ReferenceTexture::measure_rgba(std::span<const std::uint8_t> pixels,
                                                               std::uint32_t width, std::uint32_t height) {
  // Each interior pixel needs a neighbour on all four sides, so 3 by 3 is the smallest picture
  // that has one, and the divisor below can't be zero.
  if (width < 3 || height < 3) return std::nullopt;
  const std::uint64_t count = std::uint64_t{width} * height;
  // The product of two 32-bit sizes fits in 64 bits; this check keeps the further factor of 4
  // within size_t.
  if (count > std::numeric_limits<std::size_t>::max() / 4 || pixels.size() != count * 4) return std::nullopt;
  const std::size_t n = static_cast<std::size_t>(count);

  std::vector<double> luma(n);
  double colour_sum = 0;
  double luma_sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = pixels[i * 4] / 255.0;
    const double g = pixels[i * 4 + 1] / 255.0;
    const double b = pixels[i * 4 + 2] / 255.0;
    luma[i] = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    luma_sum += luma[i];
    // Largest minus smallest channel: 0 for any grey, 1 for a fully saturated primary.
    colour_sum += std::max({r, g, b}) - std::min({r, g, b});
  }
  const double mean = luma_sum / static_cast<double>(n);
  double variance = 0;
  for (double l : luma) variance += (l - mean) * (l - mean);
  // A floor on the deviation keeps nearly flat pictures from dividing by zero.
  const double sigma = std::max(std::sqrt(variance / static_cast<double>(n)), 0.05);

  double horizontal = 0;
  double vertical = 0;
  double fine = 0;
  const auto at = [&](std::size_t x, std::size_t y) { return luma[y * width + x]; };
  for (std::size_t y = 1; y + 1 < height; ++y) {
    for (std::size_t x = 1; x + 1 < width; ++x) {
      horizontal += std::abs(at(x + 1, y) - at(x - 1, y));
      vertical += std::abs(at(x, y + 1) - at(x, y - 1));
      // The discrete Laplacian, summed as differences so a flat area gives exactly 0.
      const double l = at(x, y);
      fine += std::abs((l - at(x - 1, y)) + (l - at(x + 1, y)) + (l - at(x, y - 1)) + (l - at(x, y + 1)));
    }
  }
  const double d = sigma * static_cast<double>(height - 2) * static_cast<double>(width - 2);
  return ReferenceTexture{horizontal / d, vertical / d, fine / d, colour_sum / static_cast<double>(n)};
}

}  // namespace ov_model
