/*
 * Works out where a picture sits in a drawable and which part of it shows when zoomed, ending in
 * the uniforms of the present passes. A texture is first fitted, then scaled to its visible and
 * virtual sizes, and the viewport origin ties the two together. Zoom centres are fractions of the
 * picture, so they don't depend on the window size. No state is kept: zoomedAbout and pannedBy
 * return centres that may lie too near an edge, and limitedZoom pulls them back.
 */
#include "orvelune/preview/preview_geometry.h"

#include <algorithm>
#include <cmath>

namespace orvelune::preview {

namespace {

// Cuts off the fraction, so callers round first. NaN, infinity and anything below 1 become 0
// before the cast, which is undefined for values an unsigned integer can't hold.
std::uint32_t toPixels(double value) {
  return value >= 1 && std::isfinite(value) ? static_cast<std::uint32_t>(value) : 0u;
}

// Rounds to whole pixels and gives up one where needed so that the margins
// left and right (or above and below) come out equal.
std::uint32_t evenMarginSide(double length, std::uint32_t drawable) {
  auto side = static_cast<std::int64_t>(std::round(length));
  // A length of 1001 in a drawable of 1920 differs in parity, so it becomes 1000 and leaves 460 on
  // each side.
  if ((side & 1) != (std::int64_t{drawable} & 1)) side -= 1;
  return static_cast<std::uint32_t>(std::max<std::int64_t>(side, 2));
}

}  // namespace

ZoomState limitedZoom(double zoom, Point center) {
  if (zoom > kMaxZoom) zoom = kMaxZoom;
  if (zoom < 1) zoom = 1;
  // Also catches a NaN zoom.
  if (!(zoom > 1.0001)) return ZoomState{};
  // The view spans 1/zoom of the picture, so the centre must stay half of that from each edge. At
  // zoom 4 half is 0.125, and a centre of 0.05 moves to 0.125.
  const double half = 0.5 / zoom;
  center.x = std::max(std::min(center.x, 1 - half), half);
  center.y = std::max(std::min(center.y, 1 - half), half);
  return ZoomState{zoom, center};
}

Rect fittedRect(PointSize bounds, PixelSize texture) {
  if (texture.width == 0 || texture.height == 0) return {};
  const double w = bounds.width;
  const double h = bounds.height;
  const double aspect = double(texture.width) / std::max<double>(texture.height, 1);
  double width = h * aspect;
  double height = h;
  // The wider shape is bound by the width, the other by the height. A 1920x1080 texture in
  // 1000x1000 has aspect 1.78 against 1, giving 1000x562.5 at y 218.75.
  if (aspect > w / std::max(h, 1.0)) {
    width = w;
    height = w / aspect;
  }
  return Rect{(w - width) / 2, (h - height) / 2, width, height};
}

ZoomState zoomedAbout(const ZoomState& current, const Rect& fitted, double factor, Point point) {
  if (fitted.empty()) return current;
  const double z = current.zoom;
  // Clamped before the centre is worked out: at the zoom limit next equals z, the two offsets
  // cancel and the picture stays put.
  const double next = std::clamp(factor * z, 1.0, kMaxZoom);
  const double dx = (point.x - fitted.midX()) / fitted.width;
  const double dy = (point.y - fitted.midY()) / fitted.height;
  // Keeps the picture point under the pointer where it is. From zoom 1 to 2 with centre 0.5 and dx
  // 0.25, the new centre is 0.625, and the pointer shows 0.75 both before and after.
  return ZoomState{next, {current.center.x + dx / z - dx / next, current.center.y + dy / z - dy / next}};
}

ZoomState pannedBy(const ZoomState& current, const Rect& fitted, Point delta) {
  if (fitted.empty() || current.zoom == 1) return current;
  const double z = current.zoom;
  // Subtracting makes the picture follow the drag. With a fitted width of 800 at zoom 2, a drag of
  // 100 points moves the centre by 100/1600, or 0.0625.
  return ZoomState{z, {current.center.x - delta.x / (fitted.width * z), current.center.y - delta.y / (fitted.height * z)}};
}

PixelSize fittedPictureSize(PixelSize texture, PixelSize drawable) {
  if (texture.width == 0 || texture.height == 0) return {};
  const Rect fitted = fittedRect({double(drawable.width), double(drawable.height)}, texture);
  return {evenMarginSide(fitted.width, drawable.width), evenMarginSide(fitted.height, drawable.height)};
}

PixelSize zoomedPictureSize(PixelSize fitted, double zoom, PixelSize drawable) {
  if (!(zoom > 1)) return fitted;
  // The picture grows into its margins before it is cropped: 1440x1080 in 1920x1080 is 1728x1080
  // at zoom 1.2, and fills the drawable at 1.5.
  return {std::min(toPixels(std::round(fitted.width * zoom)), drawable.width),
          std::min(toPixels(std::round(fitted.height * zoom)), drawable.height)};
}

// Size of the whole enlarged picture, not limited to the drawable, which viewportOriginFor and the
// texture window measure against.
PixelSize virtualSizeFor(PixelSize fitted, double zoom) {
  const double z = zoom < 1 ? 1 : zoom;
  return {toPixels(std::round(z * fitted.width)), toPixels(std::round(z * fitted.height))};
}

Point viewportOriginFor(PixelSize visible, PixelSize virtualSize, const ZoomState& zoom) {
  if (!(zoom.zoom > 1)) return {};
  const auto axis = [](double whole, double centre, double shown) {
    const double origin = whole * centre - shown / 2;
    // Held inside the picture and floored to a whole pixel. With 2160 virtual and 1920 shown,
    // centre 0.5 starts at 120, while centre 0.9 would start at 984 and is held at 240.
    return origin < 0 ? 0.0 : std::floor(std::min(origin, whole - shown));
  };
  return {axis(virtualSize.width, zoom.center.x, visible.width), axis(virtualSize.height, zoom.center.y, visible.height)};
}

output::PresentUniforms presentUniformsFor(const PresentLayout& layout) {
  const double pictureWidth = std::max<double>(layout.picture.width, 1);
  const bool zoomed = layout.zoom.zoom > 1;
  output::PresentUniforms u{};
  u.scaleX = float(layout.picture.width / std::max<double>(layout.drawable.width, 1));
  u.scaleY = float(layout.picture.height / std::max<double>(layout.drawable.height, 1));
  u.nearest = layout.showsOriginal && !zoomed ? 0u : 1u;
  // Any negative position is passed on as -1, and the original is shown without a wipe whatever
  // the position.
  u.wipe = layout.wipePosition < 0 || layout.showsOriginal ? -1.0f : float(layout.wipePosition);
  u.nearestB = layout.comparePicture ? 1u : 0u;
  u.lineWidth = float(1.5 / pictureWidth);
  u.windowA = layout.showsOriginal ? 1u : 0u;
  u.windowB = layout.comparePicture ? 0u : 1u;
  u.uvOriginX = 0;
  u.uvOriginY = 0;
  u.uvScaleX = 1;
  u.uvScaleY = 1;
  // The window stays the full texture unless zoomed. An origin of 120 and 1920 visible out of 2160
  // give a uv origin of 0.056 and a scale of 0.889.
  if (zoomed && layout.virtualSize.width > 0 && layout.virtualSize.height > 0) {
    u.uvOriginX = float(layout.viewportOrigin.x / layout.virtualSize.width);
    u.uvOriginY = float(layout.viewportOrigin.y / layout.virtualSize.height);
    u.uvScaleX = float(double(layout.picture.width) / layout.virtualSize.width);
    u.uvScaleY = float(double(layout.picture.height) / layout.virtualSize.height);
  }
  return u;
}

std::optional<PresentPixelsUniforms> presentPixelsUniformsFor(PixelSize picture, PixelSize drawable,
                                                              const std::array<double, 4>& surround) {
  if (picture.width == 0 || picture.height == 0 || picture.width > drawable.width ||
      picture.height > drawable.height) {
    return std::nullopt;
  }
  // Can't wrap below zero, since larger pictures were turned away above.
  const std::uint32_t marginX = drawable.width - picture.width;
  const std::uint32_t marginY = drawable.height - picture.height;
  // An odd margin puts the drawn picture's edges on pixel centres, where
  // the drawing pass's coverage rule, not the picture, decides.
  if (marginX % 2 != 0 || marginY % 2 != 0) return std::nullopt;
  // As a render target stores it: BGRA in memory order.
  const auto unorm8 = [](double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  PresentPixelsUniforms u{};
  u.drawableWidth = drawable.width;
  u.drawableHeight = drawable.height;
  u.originX = marginX / 2;
  u.originY = marginY / 2;
  u.pictureWidth = picture.width;
  u.pictureHeight = picture.height;
  // Blue goes in the lowest byte. The colour 0.043, 0.034, 0.027, 1 rounds to 11, 9, 7, 255 and
  // packs as 0xFF0B0907.
  u.surround = unorm8(surround[2]) | unorm8(surround[1]) << 8 | unorm8(surround[0]) << 16 | unorm8(surround[3]) << 24;
  return u;
}

}  // namespace orvelune::preview
