// Sending one deck command from another window into the main deck window,
// and opening the acknowledgements that ship with the program. Both fail
// silently: the caller has nothing to tell the user.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace ov_ui {
class Action;
}
namespace ov_views::shell::secondary_menus {
class DeckWindows;
}

namespace ov_views::shell::guides {

// Brings the main deck window (never the picture-only one) to the front
// and dispatches `command` there from its focused element, as if it had been
// given in that window. Nothing when no main deck window is open.
void dispatch_to_deck(const ov_ui::Action& command, const std::weak_ptr<secondary_menus::DeckWindows>& windows);

// share/orvelune/Acknowledgements.txt beside the folder holding `program`,
// when it is a regular file.
std::optional<std::filesystem::path> acknowledgements_file(const std::filesystem::path& program);
// Opens the running program's acknowledgements with the desktop's
// application for text; `open` replaces the desktop (for tests).
void open_acknowledgements(const std::function<void(const std::filesystem::path&)>& open = {});

}  // namespace ov_views::shell::guides
