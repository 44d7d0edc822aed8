/*
 * Paints the field's ground and its two glyphs in fixed colours, independent of the widget
 * palette. The functions leave their pen and brush set on the painter, so a caller that draws on
 * must set its own.
 */
#include "text_input_face.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ov_ui/deck/focus_ring.h"

namespace ov_ui::text_input {
namespace {

QColor glyph_grey() { return hsla(216, 0.0549, 0.545, 1); }
QColor field_dark() { return hsla(220, 0.2727, 0.0275, 1); }

}  // namespace

QColor field_ink() { return hsla(210, 0.111, 0.91, 1); }

void paint_field(QPainter& painter, QRectF bounds, bool focused) {
  QLinearGradient ground(bounds.topLeft(), bounds.bottomLeft());
  ground.setColorAt(0, hsla(216, 0.20, 0.0625, 1));
  ground.setColorAt(1, field_dark());
  // The 1 px border lies inside the bounds.
  const QRectF border = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(hsla(0, 0, 0, 0.8), 1));
  painter.setBrush(ground);
  painter.drawRoundedRect(border, 2.5, 2.5);
  // Drawn last so that the ring lies over the border.
  if (focused) ov_ui::deck::paint_focus_ring(painter, bounds, 3);
}

void paint_magnifier(QPainter& painter) {
  constexpr double kRing = 1.3;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(glyph_grey(), kRing));
  // A 7.2 px ring whose width lies inside its outline.
  painter.drawEllipse(QPointF(4.2, 4.2), 3.6 - kRing / 2, 3.6 - kRing / 2);
  painter.setPen(QPen(glyph_grey(), 1.4, Qt::SolidLine, Qt::FlatCap));
  // The handle starts just beyond the ring, whose outer edge crosses the diagonal at about 6.75.
  painter.drawLine(QPointF(6.8, 6.8), QPointF(9.5, 9.5));
}

void paint_clear_glyph(QPainter& painter, QSizeF size) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(glyph_grey());
  painter.drawEllipse(QRectF(QPointF(0, 0), size));
  painter.setPen(QPen(field_dark(), 1.3, Qt::SolidLine, Qt::FlatCap));
  const double w = size.width();
  const double h = size.height();
  // The cross uses the field's dark colour, so it looks cut out of the disc; at 11 px its strokes
  // run from 3.5 to 7.5.
  painter.drawLine(QPointF(3.5, 3.5), QPointF(w - 3.5, h - 3.5));
  painter.drawLine(QPointF(w - 3.5, 3.5), QPointF(3.5, h - 3.5));
}

}  // namespace ov_ui::text_input
