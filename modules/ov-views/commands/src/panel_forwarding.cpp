#include <array>

#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/panel_window/forwarding.h"

namespace ov_views::shell::panel_window {
namespace {

namespace m = menus;
namespace editor = ov_ui::text_editor;

constexpr std::array<std::string_view, 27> kPanelForwarded = {
    editor::Undo::kName,          editor::Redo::kName,         m::TogglePlay::kName,
    m::NextFrame::kName,          m::PreviousFrame::kName,     m::GoToStart::kName,
    m::ToggleLoop::kName,         m::TakeLiveForProgram::kName, m::TakeTimelineForProgram::kName,
    m::HoldProgram::kName,        m::TapTempo::kName,          m::RestartBar::kName,
    m::NextSessionLook::kName,    m::PreviousSessionLook::kName, m::PreviousLook::kName,
    m::NextLook::kName,           m::ToggleSplit::kName,       m::HoldB::kName,
    m::ToggleLibrary::kName,      m::ToggleViewer::kName,      m::ToggleLargerControls::kName,
    m::NewSession::kName,         m::OpenMedia::kName,         m::OpenSession::kName,
    m::SaveSession::kName,        m::SaveSessionAs::kName,     m::TriggerSessionLook::kName,
};

constexpr std::string_view kDeckContext = "Orvelune";

}  // namespace

std::span<const std::string_view> forwarded_commands() { return kPanelForwarded; }

std::vector<ov_ui::Subscription> forward_deck_actions(QWidget* root, const ov_ui::WindowHandle<>& deck_window,
                                                      const QPointer<QWidget>& deck_focus) {
  std::vector<ov_ui::Subscription> handlers;
  handlers.reserve(kPanelForwarded.size());
  for (const auto name : kPanelForwarded)
    handlers.push_back(ov_ui::on_action(
        root, name,
        [deck_window, deck_focus](const ov_ui::Action& command, ov_ui::DispatchContext& context) {
          // What the deck does not take, or a deck window that has closed,
          // leaves the command to the listeners further out.
          if (secondary_menus::send_to_deck(deck_window, deck_focus, command) != secondary_menus::DeckAnswer::Available)
            context.propagate();
        },
        ov_ui::Phase::Bubble));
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
