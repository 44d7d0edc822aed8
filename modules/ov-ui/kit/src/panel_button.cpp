/*
 * Builds a key from a cap, a lamp and a legend, and passes each new set of props on to them and to
 * the shell. Clicks and the accessibility expand action both end in press(), which reads the props
 * current at that moment.
 */
#include "ov_ui/rack/panel_button.h"

#include <QLayout>

#include "key_parts.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/typography.h"

namespace ov_ui::rack {

using namespace deck::keys;

PanelButton::PanelButton(QWidget* parent)
    : KeyShell(parent), cap_(new KeyCap), lamp_(new deck::lights::Led), legend_(new deck::DeckText) {
  set_cap(cap_);
  auto* row = parts::body_row(body(), {8, 0, 8, 0}, 6);
  row->addWidget(lamp_);
  row->addWidget(legend_);
}

void PanelButton::set(Props props) {
  props_ = std::move(props);
  Shell shell;
  // An explicit role wins; otherwise a button with an on state, even off, is a check box.
  shell.node.role = props_.role.value_or(props_.on ? a11y::Role::CheckBox : a11y::Role::Button);
  shell.node.label = key_label(props_.accessible_label, props_.label).toStdString();
  if (props_.value_text) shell.node.value = props_.value_text->toStdString();
  else if (props_.on) shell.node.value = *props_.on ? "On" : "Off";
  if (props_.help) shell.node.description = props_.help->toStdString();
  shell.node.expanded = props_.expanded;
  shell.toggled = props_.on;
  shell.id = props_.id;
  shell.sinks = true;
  shell.disabled = props_.disabled;
  shell.enter_clicks = false;
  shell.on_click = [this] { press(); };
  render_shell(std::move(shell));

  // Cleared first, so a button that no longer expands keeps no action from an earlier call.
  expand_action_ = {};
  if (props_.expanded) {
    // Offers the way out of the present state: an expanded button offers Collapse.
    const auto action = *props_.expanded ? a11y::A11yAction::Collapse : a11y::A11yAction::Expand;
    expand_action_ = a11y::on_action(*this, action, [this] {
      if (!props_.disabled) press();
    });
  }

  cap_->set({std::nullopt, 3, 0.06f, props_.on.value_or(false)});
  // Without an on state there is no lamp; off shows it unlit.
  lamp_->setVisible(props_.on.has_value());
  lamp_->set({key_lamp_green(), 1, 5.5f, props_.on.value_or(false)});
  legend_->set(parts::legend(uppercase(props_.label), 9, 650, 115, 0.8f, deck::deck_ink(deck::Theme::current())));
  fit(std::nullopt, 24);
}

void PanelButton::press() {
  if (props_.disabled) return;
  // Copies, because a callback may call set() and replace props_ while it runs.
  const auto feedback = props_.on_feedback;
  const auto click = props_.on_click;
  const ButtonEvent value = props_.feedback;
  if (feedback) feedback(value);
  if (click) click();
}

}  // namespace ov_ui::rack
