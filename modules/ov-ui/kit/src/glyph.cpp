/*
 * Paints a glyph from its recipe of strokes, polygons and boxes, whose points are fractions of a
 * square, and wraps that in an icon widget the mouse passes through. GlyphIcon::set() reads the
 * theme's current finish, sizes the widget and invalidates the drawn face, which paintEvent() then
 * has redrawn through paint_glyph(). A change of theme therefore reaches an icon's ink when set()
 * is called again.
 */
#include "ov_ui/deck/glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <variant>

#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"

namespace ov_ui::deck::glyph {

void paint_glyph(QPainter& painter, const QRectF& bounds, GlyphKind kind, float weight, const QColor& ink) {
  const double s = std::min(bounds.width(), bounds.height());
  if (s <= 0) return;
  const double line = glyph_line_width(s, weight);
  // Points scale with the shorter side from the top left corner: in bounds of 20 by 10, (0.5, 0.5)
  // lands 5 px right and 5 px down, so the glyph is not centred along the longer side.
  auto at = [&](Point p) { return QPointF(bounds.left() + p.x * s, bounds.top() + p.y * s); };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(ink, line, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(4);
  for (const GlyphElement& element : glyph_recipe(kind)) {
    if (const auto* stroke = std::get_if<GlyphStroke>(&element)) {
      QPainterPath path(at(stroke->points.front()));
      for (std::size_t i = 1; i < stroke->points.size(); ++i) path.lineTo(at(stroke->points[i]));
      painter.strokePath(path, pen);
      // Dots on the vertices round the ends and the joins.
      painter.setPen(Qt::NoPen);
      painter.setBrush(ink);
      for (const Point p : stroke->points) painter.drawEllipse(at(p), line / 2, line / 2);
    } else if (const auto* fill = std::get_if<GlyphFill>(&element)) {
      QPolygonF polygon;
      for (const Point p : fill->points) polygon << at(p);
      painter.setPen(Qt::NoPen);
      painter.setBrush(ink);
      painter.drawPolygon(polygon);
    } else {
      const auto& box = std::get<GlyphBox>(element);
      const QRectF rect(at(box.from), at(box.to));
      if (box.ring) {
        paint::stroke_border(painter, rect, box.radius * s, box.border * line, ink);
      } else {
        QPainterPath path;
        paint::rounded_rect(path, rect, box.radius * s);
        painter.fillPath(path, ink);
      }
    }
  }
  painter.restore();
}

GlyphIcon::GlyphIcon(Props props, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  set(std::move(props));
}

void GlyphIcon::set(Props props) {
  // Compared before the two members are overwritten below, or each call would look unchanged.
  const bool same = props == props_ && finish_ == Theme::current();
  props_ = std::move(props);
  finish_ = Theme::current();
  // A size of 10.5 gives an 11 px widget, while the glyph is still painted 10.5 px wide; a
  // negative size gives 0.
  const int edge = int(std::ceil(std::max(0.0f, props_.size)));
  setFixedSize(edge, edge);
  // Set again as it was, it keeps its drawn face.
  if (same) return;
  face_.invalidate();
  update();
}

QColor GlyphIcon::ink() const { return props_.color.value_or(legend_ink(finish_)); }

void GlyphIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  face_.draw(painter, *this, [this](QPainter& face) {
    paint_glyph(face, QRectF(0, 0, props_.size, props_.size), props_.kind, props_.weight, ink());
  });
}

}  // namespace ov_ui::deck::glyph
