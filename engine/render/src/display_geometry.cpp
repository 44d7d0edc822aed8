#include "display_geometry.h"

#include <algorithm>
#include <array>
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

Region lensReadRegion(const TubeUniforms& tube, Region drawn, std::uint32_t outWidth,
                      std::uint32_t outHeight) {
  const Region whole{0, 0, outWidth, outHeight};
  if (drawn.width == 0 || drawn.height == 0 || outWidth == 0 || outHeight == 0) return whole;
  constexpr double kFocal = 2.0;  // the lens kernel's, in picture heights
  const double w = outWidth, h = outHeight, aspect = tube.aspect;
  const double zoom = std::max(static_cast<double>(tube.cameraZoom), 1.0);
  const bool flip = tube.rowZeroIsBottom != 0u;

  // The image points of the drawn pixels' centres span a rectangle.
  const auto imageX = [&](double x) { return ((x + 0.5) / w - 0.5) * aspect; };
  const auto imageY = [&](double y) { return (flip ? 1.0 - (y + 0.5) / h : (y + 0.5) / h) - 0.5; };
  double left = imageX(drawn.x), right = imageX(drawn.x + drawn.width - 1.0);
  double top = imageY(drawn.y), bottom = imageY(drawn.y + drawn.height - 1.0);
  if (top > bottom) std::swap(top, bottom);
  if (tube.lensBulge != 0.0f) {
    // The warp moves a point at distance d from its centre by
    // 0.35·|bulge|·d·exp(-(d/R)²), which is at most d and at most
    // R·exp(-1/2)/√2 (where d = R/√2).
    const double bx = tube.lensBulgeX * 0.5 * aspect, by = -tube.lensBulgeY * 0.5;
    const double radius = std::max(static_cast<double>(tube.lensBulgeRadius), 1e-3);
    double far = 0.0;
    for (double x : {left, right}) {
      for (double y : {top, bottom}) far = std::max(far, std::hypot(x - bx, y - by));
    }
    const double shift =
        0.35 * std::abs(tube.lensBulge) * std::min(far, radius * std::sqrt(0.5) * std::exp(-0.5));
    left -= shift;
    right += shift;
    top -= shift;
    bottom += shift;
  }

  // The turn (yaw after pitch) and the camera's place, as the kernel's.
  const double cx = std::cos(tube.cameraAngleX), sx = std::sin(tube.cameraAngleX);
  const double cy = std::cos(tube.cameraAngleY), sy = std::sin(tube.cameraAngleY);
  const auto turn = [&](double x, double y, double z) {
    const double py = cy * y - sy * z, pz = sy * y + cy * z;
    return std::array<double, 3>{cx * x + sx * pz, py, -sx * x + cx * pz};
  };
  const double aim = 1.0 - 1.0 / zoom;
  const auto back = turn(0.0, 0.0, kFocal);
  const std::array<double, 3> eye{tube.cameraAimX * 0.5 * aspect * aim - back[0],
                                  -tube.cameraAimY * 0.5 * aim - back[1], -back[2]};
  // A ray's depth along it is 1 over an affine function of the image
  // point, and the screen point a projective one: over a rectangle where
  // every ray meets the screen, both are bounded by the rectangle's corners.
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL, deepest = 0.0;
  for (double x : {left, right}) {
    for (double y : {top, bottom}) {
      const auto ray = turn(x / zoom, y / zoom, kFocal);
      if (!(ray[2] > 1e-3)) return whole;
      const double depth = -eye[2] / ray[2];
      const double seenX = (eye[0] + depth * ray[0]) / aspect + 0.5;
      const double seenY = eye[1] + depth * ray[1] + 0.5;
      const double px = seenX * w, py = (flip ? 1.0 - seenY : seenY) * h;
      x0 = std::min(x0, px);
      x1 = std::max(x1, px);
      y0 = std::min(y0, py);
      y1 = std::max(y1, py);
      deepest = std::max(deepest, depth);
    }
  }
  // The blur's discs: lensBlur pixels on the image at most, less on the
  // screen by the zoom and more by the depth, stretched by the bokeh's aspect.
  double reachX = 0.0, reachY = 0.0;
  if (tube.lensBlur > 0.0f) {
    const double radius = tube.lensBlur * deepest / zoom;
    const double stretch = std::sqrt(std::max(static_cast<double>(tube.lensAspect), 0.05));
    reachX = radius / stretch;
    reachY = radius * stretch;
  }
  // Each read filters the two texels about its point on either axis; two
  // more each side for the kernel's single-precision arithmetic.
  constexpr double kSpare = 2.0;
  const auto span = [&](double from, double to, double reach, double size) {
    const double first = std::floor(from - reach - 0.5) - kSpare;
    const double end = std::floor(to + reach + 0.5) + 1.0 + kSpare;
    return std::array<double, 2>{std::clamp(first, 0.0, size), std::clamp(end, 0.0, size)};
  };
  const auto across = span(x0, x1, reachX, w), down = span(y0, y1, reachY, h);
  if (!std::isfinite(across[0] + across[1] + down[0] + down[1]) || !(across[1] > across[0]) ||
      !(down[1] > down[0])) {
    return whole;
  }
  const Region region{static_cast<std::uint32_t>(across[0]), static_cast<std::uint32_t>(down[0]),
                      static_cast<std::uint32_t>(across[1] - across[0]),
                      static_cast<std::uint32_t>(down[1] - down[0])};
  // Nearly all of it: the whole, as a region saves too little to matter.
  const double share = static_cast<double>(region.width) * region.height / (w * h);
  return share < 0.95 ? region : whole;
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
