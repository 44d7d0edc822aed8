// The arithmetic of the preview's picture: fitting it into the drawable with
// its aspect kept, the magnified window of a zoom, and the uniforms of the
// pass that draws it. Pure functions.
#pragma once

#include <array>
#include <optional>

#include "orvelune/output/present_uniforms.glsl.h"
#include "orvelune/preview/present_pixels.glsl.h"
#include "orvelune/preview/preview_surface.h"

namespace orvelune::preview {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool empty() const { return !(width > 0) || !(height > 0); }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  bool operator==(const Rect&) const = default;
};

inline constexpr double kMaxZoom = 32;

// A zoom factor and the picture point (0…1 on each axis, rows from the top)
// at the centre of the view.
struct ZoomState {
  double zoom = 1;
  Point center{0.5, 0.5};
  bool operator==(const ZoomState&) const = default;
};

// What a request for (zoom, centre) settles on: the zoom within 1…32, at or
// below 1.0001 exactly 1 at the middle; the centre kept so that the
// magnified window never leaves the picture.
ZoomState limitedZoom(double zoom, Point center);

// The picture of `texture` pixels fitted into `bounds` with its aspect kept,
// centred; empty without a size on either side.
Rect fittedRect(PointSize bounds, PixelSize texture);

// The (unlimited) request that zooms by `factor` about `point`, keeping the
// picture point under it in place.
ZoomState zoomedAbout(const ZoomState& current, const Rect& fitted, double factor, Point point);
// The request that moves the picture with a pointer drag of `delta`.
ZoomState pannedBy(const ZoomState& current, const Rect& fitted, Point delta);

// The picture fitted into the drawable in whole pixels, margins equal on both
// sides, at least 2 × 2; zero without a texture size.
PixelSize fittedPictureSize(PixelSize texture, PixelSize drawable);
// The fitted picture magnified, each side limited to the drawable's.
PixelSize zoomedPictureSize(PixelSize fitted, double zoom, PixelSize drawable);

// The whole picture at the zoom, for a fitted size.
PixelSize virtualSizeFor(PixelSize fitted, double zoom);
// The first pixel of the visible part (`visible` pixels) of the magnified
// picture, centred on the zoom centre and kept inside it.
Point viewportOriginFor(PixelSize visible, PixelSize virtualSize, const ZoomState& zoom);

// What the drawing pass shows and how.
struct PresentLayout {
  PixelSize picture;   // the picture's size in the drawable
  PixelSize drawable;
  ZoomState zoom;
  PixelSize virtualSize;  // used above zoom 1
  Point viewportOrigin;   // used above zoom 1
  bool showsOriginal = false;
  double wipePosition = -1;  // below 0: no wipe
  bool comparePicture = false;  // the second picture is a rendered compare look
};

output::PresentUniforms presentUniformsFor(const PresentLayout& layout);

// The picture centred on whole pixels at its own size, so that it can be
// written straight into the drawable's pixels: none of it outside the
// drawable and even margins.
std::optional<PresentPixelsUniforms> presentPixelsUniformsFor(PixelSize picture, PixelSize drawable,
                                                              const std::array<double, 4>& surround);

}  // namespace orvelune::preview
