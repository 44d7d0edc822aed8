/*
 * Builds the content of the keyboard shortcuts sheet as plain data: three columns of titled
 * sections, each holding rows. A row either points at commands, whose keys are looked up when the
 * label is asked for, or carries fixed key text that has no command behind it. Because command
 * rows store no key names, the sheet follows whatever label the lookup gives at that moment. A row
 * with a command that has no label yields no label at all.
 */
#include "ov_views/shell/shortcuts/shortcuts.h"

#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"
#include "ov_views/shell/menus/menu_state.h"

namespace ov_views::shell::shortcuts {
namespace {

namespace m = menus;

// Moves each command into its own shared, constant object, so copies of a Row share the commands.
// Their order has to match the label, as the keys are joined in the same order.
template <class... Commands>
Row actions(std::string label, Commands... commands) {
  return {std::move(label), Row::Kind::Actions, {std::make_shared<const Commands>(std::move(commands))...}};
}

// The command list stays empty and the keys go into the last member, so these strings have to be
// kept in step with the real handling by hand.
Row text(std::string keys, std::string label) { return {std::move(label), Row::Kind::Text, {}, std::move(keys)}; }

}  // namespace

std::optional<std::string> Row::keys_label() const {
  return keys_label([](const ov_ui::Action& command) { return m::shortcut_label(command); });
}

// Takes the lookup as a parameter, so a caller can put another source in place of the menu's.
// Labels A and B give "A / B" for an Actions row and "A–B" for a Range row.
std::optional<std::string> Row::keys_label(const LabelOf& label_of) const {
  // Has to come before the loop: a text row has no commands and would end as an empty label list,
  // which means no label.
  if (kind == Kind::Text) return text;
  std::vector<std::string> labels;
  for (const auto& command : commands) {
    auto label = label_of(*command);
    // One command without a key drops the whole row's label, since a partial list would no longer
    // match a label such as "Undo / redo".
    if (!label) return std::nullopt;
    labels.push_back(std::move(*label));
  }
  // Guards front() and back() below, which are undefined on an empty vector.
  if (labels.empty()) return std::nullopt;
  if (kind == Kind::Range) return labels.front() + "–" + labels.back();
  std::string joined = labels.front();
  for (std::size_t i = 1; i < labels.size(); ++i) joined += " / " + labels[i];
  return joined;
}

std::array<Column, 3> columns() {
  // Positions count from 0, so 0 and 8 are looks 1 and 9. A Range row shows just its first and
  // last label, so the seven between need no entry.
  Row sessions{"Launch session look 1–9", Row::Kind::Range,
               {std::make_shared<const m::TriggerSessionLook>(0), std::make_shared<const m::TriggerSessionLook>(8)}};
  return {{
      {
          {"LOOKS & CONTROLS",
           {actions(std::string(m::kSimpleModeName) + " / " + std::string(m::kFullModeName), m::ShowSimpleMode(),
                    m::ShowFullMode()),
            actions("Previous / next look", m::PreviousLook(), m::NextLook()),
            actions("Show looks library", m::ToggleLibrary()), actions("Show modulation", m::ToggleModulation()),
            actions("Save look", m::SaveLook()), actions("Reset all parameters", m::ResetAllParameters()),
            actions("Undo / redo", ov_ui::text_editor::Undo(), ov_ui::text_editor::Redo()),
            actions("MIDI learn", m::ToggleMidiLearn())}},
          {"PICTURE",
           {text("O", "Preview original (hold)"), text("Z", "Reset zoom to fit"),
            actions("Zoom in / out / fit", m::ZoomIn(), m::ZoomOut(), m::Fit()),
            actions("Picture only on / off", m::ToggleViewer()), text("Double-click", "Picture only with the mouse"),
            actions("Back to the deck", m::CloseViewer()), actions("Toggle A/B split", m::ToggleSplit()),
            actions("Hold current look as B", m::HoldB())}},
      },
      {
          {"PROGRAM",
           {std::move(sessions), actions("Tap tempo", m::TapTempo()),
            actions("Hold / resume program", m::HoldProgram(), m::ResumeProgram()),
            actions("Next / previous step or change", m::NextStep(), m::PreviousStep())}},
          {"PLAYBACK",
           {actions("Play / pause", m::TogglePlay()),
            actions("Previous / next frame", m::PreviousFrame(), m::NextFrame()),
            actions("Go to start", m::GoToStart()), actions("Toggle Whole Movie loop", m::ToggleLoop())}},
          {"APP & FINDER",
           {actions("Open media / session", m::OpenMedia(), m::OpenSession()),
            actions("Save session / as", m::SaveSession(), m::SaveSessionAs()), actions("Render", m::RequestExport()),
            actions("Setup", m::OpenSetup()), actions("Finder", m::TogglePalette()),
            text("Tab / Shift+Tab", "Next / previous Finder tab"),
            actions("Keyboard shortcuts", m::ShowKeyboardShortcutsFromKey()),
            actions("Close this sheet", DismissShortcutSheet())}},
      },
      {
          {"SEQUENCE · WHEN FOCUSED",
           {text("← / →", "Select previous / next step"), text("Ctrl+← / Ctrl+→", "Move selected step"),
            text("Backspace / Delete", "Remove selected step"), text("Esc", "Cancel drag")}},
      },
  }};
}

}  // namespace ov_views::shell::shortcuts
