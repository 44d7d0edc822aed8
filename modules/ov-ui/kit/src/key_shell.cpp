/*
 * The common base of the keys: it turns a Shell description into focus, input, accessibility,
 * tooltip and ring, and moves the key's body as it is held. A concrete key puts its contents in
 * body(), names its cap through set_cap(), and calls render_shell() on each change, then fit() if
 * its size follows its contents. Clicks from the mouse and from other sources meet in press(),
 * which runs the handler of the latest shell.
 */
#include "ov_ui/deck/key_shell.h"

#include <QFocusEvent>
#include <QLayout>
#include <QMouseEvent>

#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/keys.h"

namespace ov_ui::deck::keys {

Subscription discrete_key_input(QWidget& element, bool opt_out) {
  // Takes away just the click bit: Qt::StrongFocus becomes Qt::TabFocus, so a mouse press does not
  // move the focus to the key.
  element.setFocusPolicy(Qt::FocusPolicy(element.focusPolicy() & ~Qt::ClickFocus));
  if (opt_out) {
    clear_key_context(&element);
    return {};
  }
  set_key_context(&element, kDeckKeyContext);
  return on_key_down(&element, [](const KeyDown& key, DispatchContext& context) {
    const auto& stroke = key.keystroke;
    // Held Space repeats stop here too, so that it never reaches the global
    // Space binding.
    if (stroke.key == "space" && !stroke.control && !stroke.alt && !stroke.shift && !stroke.meta && !stroke.function)
      context.stop_propagation();
  });
}

void flash(const std::shared_ptr<FlashState>& state) {
  const auto set = [](FlashState& flash, bool on) {
    // `changed` is told of real changes alone, so flashing while already lit does not call it
    // again.
    if (flash.on == on) return;
    flash.on = on;
    if (flash.changed) flash.changed();
  };
  set(*state, true);
  std::erase_if(state->timers, [](const Task& task) { return !task.active(); });
  // The timer holds the state weakly; kept by a shared pointer, the state would own a timer that
  // owns the state.
  state->timers.push_back(after(std::chrono::seconds(1), [set, weak = std::weak_ptr<FlashState>(state)] {
    if (auto live = weak.lock()) set(*live, false);
  }));
}

class KeyShell::Body final : public QWidget {
 public:
  explicit Body(QWidget* parent) : QWidget(parent) {}
  KeyCap* cap = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (cap) cap->setGeometry(rect());
  }
};

KeyShell::KeyShell(QWidget* parent) : QWidget(parent), body_(new Body(this)), effect_(new KeyBodyEffect(this)) {
  setFocusPolicy(Qt::NoFocus);
  // The mouse passes through the body, so that presses on its contents arrive at the shell's own
  // handlers.
  body_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setGraphicsEffect(effect_);
  effect_->set_ring(3, [this] { return clickable() && focus_visible(this); });
}

KeyShell::~KeyShell() {
  // The effect outlives this part of the key, and a focus change while the
  // widget comes down would ask the ring of a key that is no more.
  effect_->set_ring(0, {});
}

void KeyShell::render_shell(Shell shell) {
  shell_ = std::move(shell);
  const bool has_click = bool(shell_.on_click);
  // A key that stops being clickable under the finger is raised here, since without a handler
  // mouseReleaseEvent() returns before it would do so.
  if (!has_click || shell_.disabled) set_held(false);

  setFocusPolicy(has_click ? Qt::TabFocus : Qt::NoFocus);
  set_tab_stop(this, clickable());
  if (has_click) {
    // rules_opted_out_ is empty while no rules are installed, and empty differs from both true and
    // false, so the first render with a handler installs them. Later renders do so again just when
    // `disabled` flips.
    if (rules_opted_out_ != shell_.disabled) {
      rules_opted_out_ = shell_.disabled;
      keys_ = discrete_key_input(*this, shell_.disabled);
    }
  } else if (rules_opted_out_) {
    rules_opted_out_.reset();
    keys_ = {};
    clear_key_context(this);
  }
  // The listener is kept across renders that leave clickability alone. It reads shell_ as the
  // click comes, so it needs no renewal for a new handler.
  if (clickable() != has_click_listener_) {
    has_click_listener_ = clickable();
    click_ = has_click_listener_ ? on_click(this,
                                            [this](ClickSource source) {
                                              if (source != ClickSource::Enter || shell_.enter_clicks) press();
                                            })
                                 : Subscription();
  }

  auto node = shell_.node;
  node.disabled = shell_.disabled;
  a11y::render_anew(*this);
  node.apply(*this, shell_.id);
  a11y::set_toggled(*this, shell_.toggled);
  a11y::set_selected(*this, shell_.selected);

  // What a key tells a screen reader of itself, a resting pointer reads too.
  set_tooltip(*this, shell_.node.description ? std::optional(QString::fromStdString(*shell_.node.description))
                                             : std::nullopt);

  effect_->set_opacity(shell_.disabled ? 0.45 : 1);
  effect_->set_ring(shell_.radius, [this] { return clickable() && focus_visible(this); });
  place_body();
}

QWidget& KeyShell::body() { return *body_; }

// With `fill` the cap becomes the body's lowest child and follows its size. Without it the caller
// places the cap, which still gets the shadow and the held look.
void KeyShell::set_cap(KeyCap* cap, bool fill) {
  cap_ = cap;
  body_->cap = fill ? cap : nullptr;
  if (cap && fill) {
    cap->setParent(body_);
    cap->setGeometry(body_->rect());
    cap->lower();
  }
  effect_->set_cap(cap);
}

void KeyShell::fit(std::optional<int> width, int height) {
  int w = 0;
  if (width) {
    w = *width;
  } else if (auto* layout = body_->layout()) {
    // Activated first, as contents set just before may not have reached the size hint yet. With
    // neither a width nor a layout the width is 0.
    layout->activate();
    w = layout->sizeHint().width();
  }
  setFixedSize(w, height);
}

void KeyShell::press() {
  if (!clickable()) return;
  // Keep the handler: it may render this key anew.
  const auto on_click = shell_.on_click;
  on_click();
}

void KeyShell::set_held(bool held) {
  if (held_ == held) return;
  held_ = held;
  if (cap_) cap_->set_held(held);
  place_body();
  effect_->update();
}

void KeyShell::place_body() {
  // A held key sinks by 1 px as a whole, cap and legend together, while the shell's own rectangle
  // stays put for hit tests.
  const bool sunk = held_ && shell_.sinks && !shell_.disabled;
  body_->setGeometry(rect().translated(0, sunk ? 1 : 0));
}

void KeyShell::mousePressEvent(QMouseEvent* event) {
  if (!shell_.on_click) {
    event->ignore();
    return;
  }
  // A disabled key that has a handler still takes the press, so it does not fall through to the
  // widget behind; a key without one lets it pass.
  event->accept();
  if (event->button() == Qt::LeftButton && clickable()) set_held(true);
}

void KeyShell::mouseReleaseEvent(QMouseEvent* event) {
  if (!shell_.on_click) {
    event->ignore();
    return;
  }
  event->accept();
  if (event->button() != Qt::LeftButton || !held_) return;
  // Raised before the handler runs, which may render the key anew. A release outside the key
  // raises it without a press.
  set_held(false);
  if (rect().contains(event->position().toPoint())) press();
}

void KeyShell::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  effect_->update();
}

void KeyShell::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  effect_->update();
}

void KeyShell::resizeEvent(QResizeEvent*) { place_body(); }

}  // namespace ov_ui::deck::keys
