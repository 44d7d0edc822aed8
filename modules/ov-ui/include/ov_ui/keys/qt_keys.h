// Keystrokes and Qt's key events.
#pragma once

#include <QKeyCombination>
#include <optional>

#include "ov_ui/keys/keystroke.h"

class QKeyEvent;

namespace ov_ui {

// Nothing for keys no keystroke names (a bare modifier, a dead key).
std::optional<Keystroke> keystroke_from(const QKeyEvent& event);
// The key and modifiers Qt reports for `keystroke` ("shift-tab" is Backtab
// with Shift, as on a real keyboard).
QKeyCombination qt_key(const Keystroke& keystroke);

}  // namespace ov_ui
