// The save-look flow's name rules, and its standard questions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_views/shell/deck_parts.h"

namespace ov_model::looks {
struct Look;
}

namespace ov_views::shell {

namespace save_look {

// The stored name of the user look that a save under `name` replaces: names
// compare without case and with "/" read as "-", as the file names do.
// Built-in looks never count.
std::optional<std::string> existing_user_look(const std::vector<ov_model::looks::Look>& looks, std::string_view name);

}  // namespace save_look

// The name and replace questions as this system's dialogs.
void install_standard_save_look_prompts(DeckPrompts& prompts);

}  // namespace ov_views::shell
