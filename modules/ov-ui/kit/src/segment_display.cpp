/*
 * Draws a line of text as segment characters, each made of straight strokes whose opacity says
 * whether they are lit. Setting props turns the text into upper-case code points, fixes the
 * widget's size from them and drops the cached face, which the next paint draws again from the
 * same props and code points.
 */
#include "ov_ui/deck/segment_display.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "ov_ui/deck/palette.h"

namespace ov_ui::segment_display {

SegmentDisplay::SegmentDisplay(Props props, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  set(std::move(props));
}

void SegmentDisplay::set(Props props) {
  // Equal props are skipped only once there are characters, so a first call whose props equal the
  // default ones still sets name and size.
  if (props == props_ && !characters_.empty()) return;
  props_ = std::move(props);
  setObjectName(QString::fromStdString(props_.id));
  const auto code_points = props_.text.toUpper().toUcs4();
  characters_.assign(code_points.begin(), code_points.end());
  if (characters_.empty()) {
    setFixedSize(0, 0);
  } else {
    const QMargins margins = ink_margins(props_.height);
    setFixedSize(int(std::ceil(display_width(props_.height, characters_.size()))) + margins.left() + margins.right(),
                 int(std::ceil(props_.height)) + margins.top() + margins.bottom());
  }
  face_.invalidate();
  update();
}

// Room for the strokes, which lie centred on their lines. At height 40 the pen is 3.6 wide, and
// the margins are 4 at left and right and 2 above and below.
QMargins SegmentDisplay::ink_margins(float height) {
  const int across = int(std::ceil(0.09 * height));
  const int along = int(std::ceil(0.045 * height));
  return {across, along, across, along};
}

QRectF SegmentDisplay::display_rect() const {
  const QMargins margins = characters_.empty() ? QMargins() : ink_margins(props_.height);
  return {QPointF(margins.left(), margins.top()),
          QSizeF(display_width(props_.height, characters_.size()), props_.height)};
}

void SegmentDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  face_.draw(painter, *this, [this](QPainter& face) {
    const double h = props_.height;
    const QPointF origin = display_rect().topLeft();
    QPen pen;
    pen.setWidthF(0.09 * h);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(4);
    for (std::size_t k = 0; k < characters_.size(); ++k) {
      const std::uint16_t mask = glyph(characters_[k]);
      for (unsigned s = 0; s < SEGMENTS.size(); ++s) {
        // Characters from lit_count on light no segment whatever their mask: with "123" and a
        // lit_count of 2, the 3 stays unlit.
        const bool lit = k < props_.lit_count && (mask >> s) & 1;
        const double alpha = segment_alpha(props_.lcd, lit, props_.ghost, flicker(k, s));
        pen.setColor(props_.lcd ? deck::paint::rgba(0.11, 0.13, 0.10, alpha) : deck::display_cyan(alpha));
        face.setPen(pen);
        const Point from = segment_position(h, k, SEGMENTS[s].from);
        const Point to = segment_position(h, k, SEGMENTS[s].to);
        face.drawLine(origin + QPointF(from.x, from.y), origin + QPointF(to.x, to.y));
      }
    }
  });
}

}  // namespace ov_ui::segment_display
