// The deck's painting primitives: the procedural textures as images, rounded
// rectangles, borders that stay inside their bounds, tiling, the faceplate
// finish, and the cache every drawn face goes through. UI thread only.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QImage>
#include <QRectF>
#include <functional>
#include <optional>

#include "ov_ui/deck/raster.h"

class QBrush;
class QPainter;
class QPainterPath;
class QWidget;

namespace ov_ui::deck::paint {

// A colour from red, green, blue and alpha in 0..1.
QColor rgba(double red, double green, double blue, double alpha = 1);
// A colour from hue (a fraction of the full turn), saturation, lightness
// and alpha in 0..1.
QColor hsla(double hue, double saturation, double lightness, double alpha = 1);

// The textures, each built on first use and kept for the process.
const QImage& matte_tile();
const QImage& black_sheen();
const QImage& brushed_tile();
const QImage& sheen();
const QImage& led_highlight(bool lit);

// Appends one closed rounded rectangle (circular quarter arcs, the radius
// kept within half the shorter side) to `path`.
void rounded_rect(QPainterPath& path, const QRectF& bounds, double radius);

// A vertical two-stop gradient over `bounds`: `top` at its top edge,
// `bottom` at its bottom edge.
QBrush vertical_gradient(const QRectF& bounds, const QColor& top, const QColor& bottom);

// Strokes a border `width` wide lying inside `bounds`, its outer edge on a
// rounded rectangle of `radius`; nothing unless `width` is smaller than both
// sides. `paint` is a colour or a gradient.
void stroke_border(QPainter& painter, const QRectF& bounds, double radius, double width, const QBrush& paint);

// Repeats `image` at its own size over `bounds` from their top-left corner.
void paint_tiled(QPainter& painter, const QRectF& bounds, const QImage& image);

// The faceplate finish over `bounds`: a gradient base, a tiled texture and a
// sheen; `dark` selects the black finish, else silver.
void paint_faceplate(QPainter& painter, const QRectF& bounds, bool dark);

// Where the faceplate is not painted, in window coordinates: the native
// preview shows through. Asked at paint time.
using HoleSource = std::function<std::optional<QRectF>()>;

// The faceplate over `bounds` except `hole` (same coordinates): painted over
// the whole bounds, so the texture runs on, but only into the bands around
// the hole.
void faceplate_background_around(QPainter& painter, const QRectF& bounds, bool dark, const std::optional<QRectF>& hole);

// The soft shadow a rounded rectangle `size` (px, corner `radius`) casts
// with a gaussian `blur` (the radius a box shadow names: twice the standard
// deviation), in `color`: an image to draw with its top-left corner at
// `origin` from the rectangle's top-left corner. Kept per shape and colour.
struct SoftShadow {
  QImage image;
  QPointF origin;
};
const SoftShadow& soft_shadow(QSizeF size, double radius, double blur, const QColor& color, double pixel_ratio);

// A widget's static face, painted once per widget size, pixel ratio and
// state and then drawn as a pixmap. Callers invalidate() when their state
// or finish changes.
class FaceCache {
 public:
  // Draws the face over `widget`'s rectangle, first painting it with
  // `paint` (which gets a painter on a transparent pixmap in the widget's
  // logical coordinates) when needed.
  void draw(QPainter& painter, const QWidget& widget, const std::function<void(QPainter&)>& paint);
  void invalidate() { valid_ = false; }

 private:
  QPixmap pixmap_;
  bool valid_ = false;
};

}  // namespace ov_ui::deck::paint
