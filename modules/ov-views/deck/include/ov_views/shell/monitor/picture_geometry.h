// The picture area's arithmetic: where the unzoomed picture lies in the area,
// where the A/B wipe stands and which wipe position a pointer asks for, what
// the wheel, the trackpad and a pinch do to the zoom, and the texts drawn over
// the picture. Sizes are in points, at single precision as the area records
// them.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <variant>

namespace ov_views::shell::monitor {

// Before the first paint the area is taken to be this big, and a picture of
// unknown size to be 16:9.
inline constexpr float kUnpaintedWidth = 320;
inline constexpr float kUnpaintedHeight = 180;

// The picture fitted into the area, centred, its zoom left out.
struct FittedPicture {
  float left = 0;  // margins inside the area
  float top = 0;
  float width = 0;
  float height = 0;
  // The wipe's x inside the area for a position in 0..1 of the fitted width.
  float wipe_x(double position) const { return width * float(position) + left; }
};

// `area`: the area's size as last painted, none before. `picture`: the
// picture's size in pixels, none when there is no picture.
FittedPicture fitted_picture(std::optional<QSizeF> area, std::optional<QSizeF> picture);

// The wipe position in 0..1 under the window x `pointer_x`; none before the
// area was painted or without a picture.
std::optional<double> wipe_position_at(float pointer_x, const std::optional<QRectF>& area,
                                       std::optional<QSizeF> picture);

// A zoom step, the new scale being the old one times `factor`, about the
// pointer.
struct ZoomStep {
  double factor = 1;
  bool operator==(const ZoomStep&) const = default;
};
// Moves the zoomed picture by points.
struct PanStep {
  double dx = 0;
  double dy = 0;
  bool operator==(const PanStep&) const = default;
};
using ScrollEffect = std::variant<std::monostate, ZoomStep, PanStep>;

// One scroll event over the picture: a mouse wheel turns in lines and
// always zooms, a quarter octave a line; a trackpad moves in pixels and zooms
// with Ctrl held (an octave per 40 px), else pans while zoomed in.
struct Scroll {
  bool in_lines = false;
  double dx = 0;  // lines or pixels, positive up and left
  double dy = 0;
  bool ctrl = false;
};
ScrollEffect scroll_effect(const Scroll& scroll, double zoom);

// A pinch of `delta` (positive apart) zooms by 1 + delta.
inline ZoomStep pinch_step(double delta) { return ZoomStep{1 + delta}; }

// Dragging pans only a picture zoomed in beyond the whole.
inline bool zoomed_in(double zoom) { return zoom > 1.0; }

// A fraction as a whole percentage: 1.5 → "150%".
QString percent(double fraction);

// The wipe's name tags: look A by name, B by its name or as the original
// picture when no look is held.
QString tag_a(const QString& look_name);
QString tag_b(const std::optional<QString>& compare_name);

}  // namespace ov_views::shell::monitor
