#include "ov_ui/hint/hint_label.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "colour.h"
#include "hint_typography.h"
#include "ov_platform/services.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/hint/hint_panel.h"
#include "ov_ui/init.h"

namespace ov_ui::hint {
namespace {

using text_editor::hsla;

void hide_card() { UiPlatform::global().hint_panel->hide(); }

}  // namespace

HintLabel::HintLabel(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
}

HintLabel::~HintLabel() {
  if (watched_window_) watched_window_->removeEventFilter(this);
  if (hovered_) hide_card();
}

void HintLabel::set_props(const HintLabelProps& props) {
  hint_ = props.hint;
  side_ = props.side;
  const bool resized = props.text != text_ || props.size != size_;
  // Labels are set again on every render of their panel, many a second
  // while a movie plays: one drawn as it was is not drawn again.
  const QColor was = ink();
  text_ = props.text;
  size_ = props.size;
  color_ = props.color;
  setFont(deck_face(size_, 600, 100));

  a11y::A11yNode node;
  node.role = a11y::Role::StaticText;
  node.label = text_;
  node.description = props.hint.description();
  node.disabled = props.unavailable;
  node.apply(*this, props.id);
  watch_window();
  if (resized) updateGeometry();
  if (resized || ink() != was) update();
}

QColor HintLabel::ink() const {
  if (color_) return *color_;
  return black_finish() ? hsla(48, 0.102, 0.8775, 1) : hsla(30, 0.04, 0.125, 1);
}

QSize HintLabel::sizeHint() const {
  const QFontMetricsF metrics(font());
  return QSize(int(std::ceil(metrics.horizontalAdvance(QString::fromStdString(text_)))), int(std::ceil(metrics.height())));
}

QSize HintLabel::minimumSizeHint() const { return sizeHint(); }

void HintLabel::paintEvent(QPaintEvent*) {
  // Where the card opens: the label as laid out in this frame.
  anchor_ = QRectF(QPointF(mapTo(window(), QPoint(0, 0))), QSizeF(size()));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = ink();
  painter.setPen(colour);
  // A label squeezed below its width says so with an ellipsis rather than
  // stopping mid-letter; its card still gives the whole text.
  const QString shown = QFontMetricsF(font()).elidedText(QString::fromStdString(text_), Qt::ElideRight, width());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  if (hovered_) {
    QColor dotted = colour;
    dotted.setAlphaF(colour.alphaF() * 0.6f);
    QPen pen(dotted, 0.8);
    pen.setCapStyle(Qt::FlatCap);
    // Dashes are in pen widths: 1 px on, 1.5 px off.
    pen.setDashPattern({1 / 0.8, 1.5 / 0.8});
    painter.setPen(pen);
    const double y = height() - 0.5;
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
  }
}

void HintLabel::enterEvent(QEnterEvent*) { hover(true); }

void HintLabel::leaveEvent(QEvent*) { hover(false); }

void HintLabel::hover(bool entering) {
  hovered_ = entering;
  ++generation_;
  pending_ = Task();
  update();
  if (entering) arm();
  // Whichever control's card is up goes.
  else hide_card();
}

void HintLabel::arm() {
  if (!hint_) return;
  pending_ = after(kHoverDelay, [this, hint = *hint_, generation = generation_, side = side_,
                                 window = QPointer<QWidget>(window())] {
    if (!window || !hovered_ || generation_ != generation || !isVisible()) return;
    // Where the label lies now: a label not painted since it came into view
    // (the window busy drawing frames) still has its card.
    anchor_ = QRectF(QPointF(mapTo(window, QPoint(0, 0))), QSizeF(size()));
    HintPanel::show(hint, *anchor_, side, window);
  });
}

void HintLabel::watch_window() {
  QWidget* top = window();
  if (top == watched_window_ || top == this) return;
  if (watched_window_) watched_window_->removeEventFilter(this);
  watched_window_ = top;
  window_bounds_ = top->geometry();
  top->installEventFilter(this);
}

bool HintLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    window_bounds_changed();
  return false;
}

void HintLabel::window_bounds_changed() {
  const QRect bounds = watched_window_->geometry();
  if (bounds == window_bounds_) return;
  window_bounds_ = bounds;
  ++generation_;
  pending_ = Task();
  if (!hovered_) return;
  // The card follows the label to its new place, 450 ms later.
  hide_card();
  arm();
}

}  // namespace ov_ui::hint
