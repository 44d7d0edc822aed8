#include "ov_ui/surface/surface.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/keys.h"
#include "ov_ui/tasks.h"

namespace ov_ui::surface {
namespace {

bool fine_held(const QInputEvent& event) { return event.modifiers().testFlag(Qt::AltModifier); }

const Surface::Props::Reading* reading_of(const Surface::Props& props) {
  return props.mode == SurfaceMode::Strip && props.reading && props.reading->max != props.reading->min
             ? &*props.reading
             : nullptr;
}

// Where a value of the owner's reading lies on the strip.
double x_of(const Surface::Props& props, double value) {
  const auto* reading = reading_of(props);
  return reading ? (value - reading->min) / (reading->max - reading->min) : value;
}

}  // namespace

a11y::A11yNode Surface::a11y_node(const Props& props) {
  a11y::A11yNode node;
  node.role = a11y::Role::Slider;
  node.label = props.label;
  node.value = value_text(props.x, props.y);
  node.range = props.mode == SurfaceMode::Angle ? a11y::A11yRange{props.x, -180, 180, 1}
                                                : a11y::A11yRange{props.x, 0, 1, 0.01};
  if (const auto* reading = reading_of(props)) {
    const double width = reading->max - reading->min;
    node.value = reading->text;
    node.range = a11y::A11yRange{reading->min + props.x * width, reading->min, reading->max, width * 0.01};
  }
  node.disabled = props.disabled;
  return node;
}

Surface::Surface(QWidget* parent)
    : QWidget(parent), state_(std::make_shared<State>()), ring_(new deck::FocusRing(*this)) {
  setFocusPolicy(Qt::TabFocus);
  // Moves without a button tell a press whose release went astray that it
  // is over.
  setMouseTracking(true);
  key_listener_ = on_key_down(this, [this](const KeyDown& key, DispatchContext& context) { key_down(key, context); });
  increment_ = a11y::on_action(*this, a11y::A11yAction::Increment, [this] { state_->send(state_->adjust(0.01, 0)); });
  decrement_ = a11y::on_action(*this, a11y::A11yAction::Decrement, [this] { state_->send(state_->adjust(-0.01, 0)); });
  set_value_ = a11y::on_set_value(*this, [this](double value) { state_->send(state_->set_x(x_of(props_, value))); });
}

// The ring asks after the props, which go before the focus does.
Surface::~Surface() { delete ring_.data(); }

void Surface::set(Props props) {
  props_ = std::move(props);
  State& state = *state_;
  state.x = props_.x;
  state.y = props_.y;
  state.mode = props_.mode;
  state.on_change = props_.on_change;
  state.disabled = props_.disabled;
  state.inset = props_.inset;
  state.threshold = props_.threshold;
  if (props_.edit_group) props_.edit_group->register_entry<State>(state_, [](State& state) { return state.settle(); });
  if (props_.disabled) {
    // A press open when the surface became disabled ends after this render.
    defer([weak = std::weak_ptr<State>(state_)] {
      if (const auto state = weak.lock()) state->send(state->finish());
    });
  }

  const QSize full = sizeHint();
  setFixedSize(full);
  if (props_.min_width > 0 && props_.min_width < props_.width) setMinimumWidth(int(std::ceil(props_.min_width)));
  set_tab_stop(this, !props_.disabled);
  if (props_.overlay != overlay_) {
    delete overlay_.data();
    overlay_ = props_.overlay;
  }
  if (overlay_) {
    overlay_->setParent(this);
    overlay_->setGeometry(rect());
    overlay_->raise();
    overlay_->show();
  }
  a11y_node(props_).apply(*this, props_.id);
  ring_->set(0, [this] { return !props_.disabled && focus_visible(this); });
  update();
}

QSize Surface::sizeHint() const { return {int(std::ceil(props_.width)), int(std::ceil(props_.height))}; }

void Surface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (overlay_) overlay_->setGeometry(rect());
}

void Surface::store_bounds() {
  const QPointF origin = mapTo(window(), QPointF(0, 0));
  state_->bounds = {float(origin.x()), float(origin.y()), float(width()), float(height())};
}

void Surface::paintEvent(QPaintEvent*) {
  store_bounds();
  QPainter painter(this);
  if (props_.disabled && props_.fade_disabled) painter.setOpacity(0.3);
  painter.fillRect(rect(), QColor::fromRgbF(0.075f, 0.078f, 0.09f));
  if (props_.painter && *props_.painter) (*props_.painter)(painter, QRectF(rect()));
}

void Surface::press(QMouseEvent* event, int click_count) {
  if (event->button() != props_.button) return;
  event->accept();
  store_bounds();
  const QPointF at = event->scenePosition();
  state_->send(state_->press(click_count, fine_held(*event), at.x(), at.y()));
}

void Surface::mousePressEvent(QMouseEvent* event) {
  if (event->button() != props_.button) return QWidget::mousePressEvent(event);
  press(event, 1);
}

void Surface::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != props_.button) return QWidget::mouseDoubleClickEvent(event);
  press(event, 2);
}

// A press on the surface holds Qt's implicit grab: moves and the release
// reach it wherever the pointer goes.
void Surface::mouseMoveEvent(QMouseEvent* event) {
  if (!state_->pressed) return QWidget::mouseMoveEvent(event);
  event->accept();
  // The gesture's own button, so that a surface pressed with another button
  // than the left one can drag at all.
  if (event->buttons().testFlag(props_.button)) {
    store_bounds();
    const QPointF at = event->scenePosition();
    state_->send(state_->change(fine_held(*event), at.x(), at.y()));
  } else {
    state_->send(state_->finish());
  }
}

void Surface::mouseReleaseEvent(QMouseEvent* event) {
  state_->send(state_->finish());
  event->accept();
}

void Surface::hideEvent(QHideEvent* event) {
  // Released by its owner's render, or hidden with its page: a press cannot
  // go on unseen. The owner hears it end on the next turn, when what
  // contained the surface is still there: a page torn down with its owner
  // tells nobody.
  if (!event->spontaneous() && (state_->pressed || state_->phase == SurfacePhase::Dragging)) {
    const SurfaceEvents ending = state_->finish();
    post([callback = state_->on_change, container = QPointer<QWidget>(parentWidget()), ending] {
      if (!container || !callback || !*callback) return;
      for (const auto& event : ending) (*callback)(event);
    });
  }
  QWidget::hideEvent(event);
}

bool Surface::event(QEvent* event) {
  // Qt tells a window's widgets that the window lost activation.
  if (event->type() == QEvent::WindowDeactivate) state_->send(state_->finish());
  return QWidget::event(event);
}

void Surface::key_down(const KeyDown& key, DispatchContext& context) {
  const Keystroke& stroke = key.keystroke;
  if (stroke.control || stroke.meta || stroke.shift || stroke.function) return;
  const auto step = key_step(stroke.key, stroke.alt, props_.mode);
  if (!step) return;
  context.stop_propagation();
  state_->send(state_->adjust(step->first, step->second));
}

}  // namespace ov_ui::surface
