#include "ov_ui/deck/knob.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <cmath>

#include "ov_platform/scroll_phases.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/hint/hint_panel.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"

namespace ov_ui::deck {
namespace {

constexpr float kKnobMargin = 18;

bool option_held(const QInputEvent& event) { return event.modifiers().testFlag(Qt::AltModifier); }

}  // namespace

a11y::A11yNode Knob::a11y_node(const Props& props) {
  a11y::A11yNode node;
  node.role = a11y::Role::Slider;
  node.label = props.label;
  node.value = props.value_text;
  const double detents = props.steps ? std::max<double>(1, double(*props.steps) - 1) : 20;
  node.range = a11y::A11yRange{props.value, props.min, props.max, (props.max - props.min) / detents};
  std::string description;
  if (props.changed) description = "Changed from look";
  if (props.link) description += std::string(description.empty() ? "" : " \u00b7 ") + "Return to type a value";
  if (!description.empty()) node.description = description;
  node.disabled = props.disabled;
  return node;
}

Knob::Knob(QWidget* parent) : QWidget(parent), state_(std::make_shared<KnobState>()) {
  setFocusPolicy(Qt::TabFocus);
  state_->notify = [self = QPointer<Knob>(this)] {
    if (self) self->update();
  };
  key_listener_ = on_key_down(this, [this](const KeyDown& key, DispatchContext& context) { key_down(key, context); });
}

Knob::~Knob() {
  // An edit group may still hold the state for a moment; a drag ends here.
  state_->on_change.reset();
  state_->release_lock();
}

KnobSpec Knob::spec() const { return {props_.steps, props_.min, props_.max, props_.default_value, props_.disabled}; }

void Knob::take_finish() {
  if (finish_ == Theme::current()) return;
  finish_ = Theme::current();
  update();
}

void Knob::set(Props props) {
  props_ = std::move(props);
  finish_ = Theme::current();
  state_->on_change = props_.on_change;
  const KnobEvents confirmed = state_->sync(spec(), props_.value);
  if (props_.edit_group)
    props_.edit_group->register_entry<KnobState>(state_, [](KnobState& state) { return state.settle(); });
  if (!confirmed.empty()) {
    // After this render, through the callback of the render that confirmed
    // them.
    defer([self = QPointer<Knob>(this), callback = props_.on_change, confirmed] {
      if (!self || !callback || !*callback) return;
      for (const auto& event : confirmed) (*callback)(event);
    });
  }
  show_focus();

  const int side = int(std::ceil(props_.size + kKnobMargin));
  setFixedSize(side, side);
  if (props_.disabled) unsetCursor();
  else setCursor(Qt::SizeVerCursor);
  set_tab_stop(this, !props_.disabled);
  set_tab_index(this, props_.tab_index);
  set_actions(!props_.disabled);
  a11y_node(props_).apply(*this, props_.id);
  // Panels render every knob on each change of the model, many a second
  // while a movie plays; a knob drawn as it was would repaint the panel
  // under it with it.
  if (drawn() != drawn_) update();
}

Knob::Drawn Knob::drawn() const {
  return {knob_face(spec(), state_->motion.value, props_.modulation, state_->dragging, focus_visible(this)),
          props_.accent.rgba(), finish_, props_.disabled};
}

void Knob::set_actions(bool enabled) {
  if (enabled == actions_) return;
  actions_ = enabled;
  if (!enabled) {
    increment_.cancel();
    decrement_.cancel();
    set_value_.cancel();
    return;
  }
  // A screen reader's value takes the keys' path: the owner hears a Change.
  set_value_ = a11y::on_set_value(*this, [this](double value) { state_->send(state_->set_value(value)); });
  increment_ = a11y::on_action(*this, a11y::A11yAction::Increment, [this] { state_->send(state_->adjust_by_detent(1)); });
  decrement_ =
      a11y::on_action(*this, a11y::A11yAction::Decrement, [this] { state_->send(state_->adjust_by_detent(-1)); });
}

void Knob::show_focus() {
  const bool visible = focus_visible(this);
  const bool was = std::exchange(state_->focus_shown, visible);
  if (!props_.hint || visible == was) return;
  defer([self = QPointer<Knob>(this), hint = *props_.hint, visible] {
    if (!self) return;
    if (!visible) {
      if (const auto* platform = UiPlatform::try_global(); platform && platform->hint_panel) platform->hint_panel->hide();
      return;
    }
    if (!self->isVisible()) return;
    QWidget* window = self->window();
    hint::HintPanel::show(hint, QRectF(self->mapTo(window, QPointF(0, 0)), QSizeF(self->size())), hint::HintSide::Below,
                          window);
  });
}

void Knob::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (props_.disabled) painter.setOpacity(0.5);
  drawn_ = drawn();
  const KnobFace& face = drawn_->face;
  const StaticFace kept{face.stepped, face.intervals,
                        shows_default_dot(face) ? std::optional(face.default_position) : std::nullopt,
                        face.modulated ? std::optional(modulation_arc(face.lo, face.hi)) : std::nullopt};
  if (kept != cached_) {
    cached_ = kept;
    face_.invalidate();
  }
  const QRectF bounds = rect();
  const KnobInks inks{props_.accent, knob_accent(), knob_halo(finish_)};
  face_.draw(painter, *this, [&](QPainter& cache) {
    cache.drawImage(QPointF(0, 0), knob_cap_picture(size(), devicePixelRatioF()));
    paint_knob_scale(cache, bounds, face, inks);
  });
  paint_knob_moving(painter, bounds, face, inks);
}

void Knob::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  if (props_.disabled || state_->lock) return;
  // The arrows then turn the knob just clicked, not what lies behind it.
  setFocus(Qt::MouseFocusReason);
  begin_drag();
}

void Knob::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  event->accept();
  // The first click has made its own short drag already.
  if (props_.disabled || state_->lock) return;
  state_->send(state_->reset());
}

void Knob::begin_drag() {
  auto mailbox = std::make_shared<Mailbox>();
  const std::weak_ptr<KnobState> weak = state_;
  auto guard = UiPlatform::global().pointer_lock->begin(
      window(), [mailbox](ov_platform::Delta delta, ov_platform::Modifiers modifiers) {
        mailbox->deltas.emplace_back(delta, modifiers);
      },
      [mailbox, weak, self = QPointer<Knob>(this)](ov_platform::LockEnd end) {
        mailbox->end = end;
        // Never applied inside the handler that ended the lock; a drain
        // that got there first leaves this one nothing to do.
        Task drain = spawn([weak, mailbox] {
          if (const auto state = weak.lock()) state->drain(mailbox);
        });
        if (self) self->drain_task_ = std::move(drain);
      });
  state_->mailbox = mailbox;
  state_->release_lock();
  state_->lock = std::move(guard);
  state_->dragging = true;
  update();
  state_->send({KnobEvent::begin()});
}

void Knob::drain_active() {
  if (const auto mailbox = state_->active_mailbox()) state_->drain(mailbox);
}

// The pointer lock reports movement between pointer events; each event the
// window dispatches applies what came before it. A press on the knob holds
// Qt's implicit grab, so these are the window's moves and releases.
void Knob::mouseMoveEvent(QMouseEvent* event) {
  drain_active();
  event->accept();
}

void Knob::mouseReleaseEvent(QMouseEvent* event) {
  drain_active();
  event->accept();
}

void Knob::wheelEvent(QWheelEvent* event) {
  const ov_platform::ScrollDelta delta = ov_platform::scroll_delta(*event);
  const auto info = UiPlatform::global().scroll_phases->scroll_info(delta);
  // A scrolling page moves knobs under a pointer that stays still, and Qt
  // reports no entry or exit then: a knob the pointer did not come to this
  // way starts its rest with this wheel.
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  if (!state_->hover_since || (hover_origin_ && *hover_origin_ != origin)) {
    state_->hover_since = info.timestamp;
    hover_origin_ = origin;
  }
  const auto routed = state_->scroll(info, delta, option_held(*event));
  if (!routed) {
    event->ignore();  // the page scrolls
    return;
  }
  event->accept();
  state_->send(*routed);
}

void Knob::enterEvent(QEnterEvent* event) {
  if (const auto* platform = UiPlatform::try_global()) state_->hover_since = platform->scroll_phases->now();
  hover_origin_ = mapToGlobal(QPoint(0, 0));
  QWidget::enterEvent(event);
}

void Knob::leaveEvent(QEvent* event) {
  state_->hover_since.reset();
  hover_origin_.reset();
  QWidget::leaveEvent(event);
}

bool Knob::event(QEvent* event) {
  // The platform then ends the lock, and its end finishes the drag.
  if (event->type() == QEvent::WindowDeactivate) state_->release_lock();
  return QWidget::event(event);
}

void Knob::focusInEvent(QFocusEvent* event) {
  show_focus();
  QWidget::focusInEvent(event);
}

void Knob::focusOutEvent(QFocusEvent* event) {
  show_focus();
  QWidget::focusOutEvent(event);
}

void Knob::key_down(const KeyDown& key, DispatchContext& context) {
  const Keystroke& stroke = key.keystroke;
  if (stroke.control || stroke.meta || stroke.shift || stroke.function) return;
  const std::string& name = stroke.key;
  if (name == "up" || name == "right" || name == "down" || name == "left") {
    context.stop_propagation();
    state_->send(state_->adjust_by_key(name == "up" || name == "right" ? 1 : -1, stroke.alt));
  } else if (name == "enter" && !stroke.alt && props_.link) {
    if (props_.link->begin_editing(this)) context.stop_propagation();
  } else if ((name == "delete" || name == "backspace") && !stroke.alt) {
    context.stop_propagation();
    state_->send(state_->reset());
  }
}

}  // namespace ov_ui::deck
