/*
 * Draws two small toolbar icons, the sliders and the undo or redo arrow, as vector shapes in a
 * colour given by the caller. The free paint functions hold the geometry, and the widgets call
 * them from their paint events. Each widget keeps its properties and repaints only when set()
 * brings different ones.
 */
#include <QPainter>
#include <QPainterPath>

#include "ov_views/shell/chrome/icons.h"

namespace ov_views::shell::chrome {
namespace {

constexpr double kRowWidth = 12;
constexpr double kRowHeight = 3;
constexpr double kRowGap = 0.8;
// One left edge per row, so the three knobs stand at different places along their bars.
constexpr double kKnobLeft[] = {7.5, 2, 5};

}  // namespace

void paint_sliders(QPainter& painter, const QColor& color) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  for (int row = 0; row < 3; ++row) {
    // Rows start at 0, 3.8 and 7.6, so the last knob ends at 10.7, inside the widget's height of
    // 11.
    const double top = row * (kRowHeight + kRowGap);
    painter.drawRect(QRectF(0, top + 1, kRowWidth, 1.2));
    // The knob stands 0.2 px taller than its row, centred on it.
    painter.drawRoundedRect(QRectF(kKnobLeft[row], top - 0.1, 2.4, 3.2), 0.6, 0.6);
  }
}

void paint_undo_redo(QPainter& painter, const QRectF& bounds, const QColor& color, bool redo) {
  // The sign mirrors every horizontal offset about the centre. In a 12 by 12 box the undo stem
  // starts at (10, 10) and its arrow tip is at (2, 3); for redo they are at (2, 10) and (10, 3).
  const double d = redo ? -1 : 1;
  const QPointF c = bounds.center();
  const auto at = [&](double dx, double dy) { return QPointF(c.x() + dx, c.y() + dy); };
  QPainterPath stem(at(4 * d, 4));
  stem.quadTo(at(4 * d, -3), at(d, -3));
  stem.lineTo(at(-4 * d, -3));
  QPainterPath head(at(-1.5 * d, -5.5));
  head.lineTo(at(-4 * d, -3));
  head.lineTo(at(-1.5 * d, -0.5));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawPath(stem);
  painter.drawPath(head);
}

SlidersIcon::SlidersIcon(Props props, QWidget* parent) : QWidget(parent) {
  // Presses pass through to whatever lies beneath, so the icon does not take clicks from the
  // button it sits on.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(12, 11);
  set(std::move(props));
}

void SlidersIcon::set(Props props) {
  if (props == props_) return;
  props_ = std::move(props);
  update();
}

void SlidersIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint_sliders(painter, props_.color);
}

UndoRedoIcon::UndoRedoIcon(Props props, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(12, 12);
  set(std::move(props));
}

void UndoRedoIcon::set(Props props) {
  if (props == props_) return;
  props_ = std::move(props);
  update();
}

void UndoRedoIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint_undo_redo(painter, QRectF(rect()), props_.color, props_.redo);
}

}  // namespace ov_views::shell::chrome
