/*
 * Wraps a content row in a focusable widget that runs one callback, on_press, from the click hook
 * or from a left press and release inside it. set() replaces the props and derives focus, tab
 * stop, key context and accessibility from the disabled flag, which the handlers test again before
 * calling back.
 */
#include "ov_views/shell/inspector/inspector_action.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/keys.h"

namespace ov_views::shell::inspector {

namespace {
// Room round the body for the focus ring.
constexpr int kActionRingRoom = 2;
}  // namespace

InspectorAction::InspectorAction(QWidget* parent)
    : QWidget(parent), layout_(new QHBoxLayout(this)), content_(this, layout_) {
  layout_->setContentsMargins(kActionRingRoom, kActionRingRoom, kActionRingRoom, kActionRingRoom);
  layout_->setSpacing(0);
  click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource source) {
    if (props_.disabled) return;
    if (source == ov_ui::ClickSource::Enter && !props_.activates_on_enter) return;
    if (props_.on_press) props_.on_press();
  });
  // Enter and Space stop at an enabled action, whether or not it used them.
  keys_ = ov_ui::on_key_down(this, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
    const auto& k = key.keystroke;
    // Held-down repeats and chords with a modifier are let through, so handlers further out can
    // still receive them.
    if (props_.disabled || key.repeat || k.control || k.alt || k.shift || k.meta) return;
    if (k.key == "enter" || k.key == "space") context.stop_propagation();
  });
}

void InspectorAction::set(Props props) {
  props_ = std::move(props);
  const bool enabled = !props_.disabled;
  setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
  ov_ui::set_tab_stop(this, enabled);
  if (enabled) ov_ui::set_key_context(this, "OvInspectorKey");
  else ov_ui::clear_key_context(this);
  // Changing the focus policy does not take away focus already held, so it is dropped explicitly.
  if (!enabled && hasFocus()) clearFocus();
  ov_ui::a11y::A11yNode node = props_.a11y;
  // Either flag is enough to announce the action as disabled.
  node.disabled = node.disabled || props_.disabled;
  node.apply(*this, props_.id);
  update();
}

void InspectorAction::paintEvent(QPaintEvent*) {
  if (props_.disabled || !ov_ui::focus_visible(this)) return;
  QPainter painter(this);
  ov_ui::deck::paint_focus_ring(painter, QRectF(rect()), 4);
}

void InspectorAction::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton && !props_.disabled;
  event->accept();
}

void InspectorAction::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the widget cancels the click. pressed_ is cleared before the callback runs,
  // so no stale press is left behind.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click && !props_.disabled && props_.on_press) props_.on_press();
}

void InspectorAction::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void InspectorAction::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace ov_views::shell::inspector
