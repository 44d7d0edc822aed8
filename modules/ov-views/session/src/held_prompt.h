// A question of the session flows, asked over `window` while it holds the
// model host's modal slot, so that nothing acts behind it. The slot goes
// back before `answer` runs, and when the prompt goes without an answer.
#pragma once

#include <functional>
#include <optional>

#include "ov_views/shell/session_ui/dialogs.h"
#include "ov_views/shell/session_ui/session_ui.h"

namespace ov_views::shell::session_ui {

void ask_holding_modal(const ModelHostHandle& host, QWidget* window, const Prompt& prompt,
                       std::function<void(std::optional<int>)> answer);

}  // namespace ov_views::shell::session_ui
