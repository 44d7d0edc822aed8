/*
 * Turns a left click or a key press into a call of activated(), which subclasses implement. Mouse
 * clicks pass no source; those arriving through the keyboard's click handler do.
 */
#include "ov_views/shell/setup/clickable.h"

#include <QMouseEvent>

#include "ov_ui/deck/key_shell.h"

namespace ov_views::shell::setup {

Clickable::Clickable(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  keys_ = ov_ui::deck::keys::discrete_key_input(*this, false);
  click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource source) { activated(source); });
}

Clickable::~Clickable() = default;

void Clickable::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  event->accept();
}

void Clickable::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // The exchange clears the press even when the release falls outside, which cancels the click.
  const bool clicked = std::exchange(pressed_, false) && rect().contains(event->position().toPoint());
  event->accept();
  if (clicked) ov_ui::update([this] { activated(std::nullopt); });
}

void Clickable::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Subclasses paint the focus ring themselves, so a change of focus needs a repaint.
  update();
}

void Clickable::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace ov_views::shell::setup
