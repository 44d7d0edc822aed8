#include "ov_ui/keys.h"
#include "ov_views/shell/panel_window/forwarding.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"

namespace ov_views::shell::panel_window {
namespace {

constexpr std::string_view kDeckContext = "Orvelune";

}  // namespace

// A person expects of the detached panel what Setup and the guides give:
// the File, Edit, View and transport commands of the deck.
std::span<const std::string_view> forwarded_commands() { return secondary_menus::forwarded_commands(); }

std::vector<ov_ui::Subscription> forward_deck_actions(QWidget* root, const ov_ui::WindowHandle<>& deck_window,
                                                      const QPointer<QWidget>& deck_focus) {
  std::vector<ov_ui::Subscription> handlers;
  handlers.reserve(forwarded_commands().size());
  for (const auto name : forwarded_commands()) {
    // Only what the deck takes now, so that the panel's bar offers no item
    // that would do nothing.
    if (secondary_menus::deck_takes(deck_window, deck_focus, name) != secondary_menus::DeckAnswer::Available)
      continue;
    handlers.push_back(ov_ui::on_action(
        root, name,
        [deck_window, deck_focus](const ov_ui::Action& command, ov_ui::DispatchContext& context) {
          // What the deck does not take, or a deck window that has closed,
          // leaves the command to the listeners further out.
          if (secondary_menus::send_to_deck(deck_window, deck_focus, command) != secondary_menus::DeckAnswer::Available)
            context.propagate();
        },
        ov_ui::Phase::Bubble));
  }
  return handlers;
}

std::vector<ov_ui::Subscription> take_deck_commands(
    QWidget* root, bool modal, const ov_ui::WindowHandle<>& deck_window,
    const ov_core::Result<secondary_menus::DeckView, std::string>& deck) {
  if (modal) {
    ov_ui::clear_key_context(root);
    return {};
  }
  ov_ui::set_key_context(root, kDeckContext);
  if (!deck) return {};
  return forward_deck_actions(root, deck_window, deck->focus);
}

}  // namespace ov_views::shell::panel_window
