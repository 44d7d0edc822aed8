// A prompt on the deck's own sheet instead of a stock message box: the
// window dims under it, its menu bar rests, Tab stays inside, the first
// button holds the focus (Enter presses it) and Escape answers nothing.
#pragma once

#include <functional>
#include <optional>

#include "ov_views/shell/session_ui/dialogs.h"

class QWidget;

namespace ov_views::shell::session_ui {

// No answer when the window goes first.
void ask_in_sheet(QWidget* window, const Prompt& prompt, std::function<void(std::optional<int>)> answer);

}  // namespace ov_views::shell::session_ui
