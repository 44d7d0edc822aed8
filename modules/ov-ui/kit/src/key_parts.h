// Pieces the keys' renders share.
#pragma once

#include <QBoxLayout>
#include <QColor>
#include <QString>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/key_rules.h"
#include "ov_ui/deck/key_shell.h"

namespace ov_ui::deck::keys::parts {

// A row layout on `body` with padding and a gap, items centred vertically.
inline QHBoxLayout* body_row(QWidget& body, QMargins padding, int gap) {
  auto* row = new QHBoxLayout(&body);
  row->setContentsMargins(padding);
  row->setSpacing(gap);
  row->setAlignment(Qt::AlignVCenter);
  return row;
}

// Printed key text: one line that never shrinks, without a glow.
inline DeckText::Props legend(QString text, float size, std::uint16_t weight, std::uint16_t width, float tracking,
                              QColor color) {
  return {std::move(text), DeckFont{size, weight, width, false}, std::move(color), tracking, 1, std::nullopt};
}

// The shell of a key that reads as a button named `label`.
inline KeyShell::Shell button_shell(std::string id, const QString& label, bool disabled, bool sinks = true) {
  KeyShell::Shell shell;
  shell.node.role = a11y::Role::Button;
  shell.node.label = label.toStdString();
  shell.id = std::move(id);
  shell.disabled = disabled;
  shell.sinks = sinks;
  return shell;
}

// A press: the feedback first, then the handler. Both are taken by value,
// as a handler may render the key anew.
inline void press_with(FeedbackHandler feedback, KeyFeedback value, std::function<void()> then) {
  if (feedback) feedback(value);
  if (then) then();
}

// A two-state press: the feedback for the new state, then the change.
inline void toggle_with(FeedbackHandler feedback, bool next, std::function<void(bool)> change) {
  if (feedback) feedback(next ? KeyFeedback::On : KeyFeedback::Off);
  if (change) change(next);
}

}  // namespace ov_ui::deck::keys::parts
