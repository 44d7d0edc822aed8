/*
 * Holds the one table of default key bindings and reads it for two purposes.
 * install_key_bindings() hands the rows to the router, and shortcut_label() searches the same rows
 * for the text shown beside a command, so the labels follow the table. The order of the rows
 * matters: where a command has several keys, the first row gives its label.
 */
#include "ov_views/shell/menus/key_bindings.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "ov_ui/keys/keystroke.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell::menus {
namespace {

namespace editor = ov_ui::text_editor;

// P1 gives way to a text editor, so a bare "?" can still be typed. P2 holds inside an editor too
// and suits Escape and keys with modifiers.
constexpr std::string_view P1 = "Orvelune && !OvTextEditor";
constexpr std::string_view P2 = "Orvelune";
// For bare keys such as "h" or "[": besides text editors, a focused key, an open context menu and
// a popover keep them from the deck.
constexpr std::string_view P3 =
    "Orvelune && !OvTextEditor && !OvSimpleKey && !OvInspectorKey && !OvContextMenu && !OvPopover";
// Space plays in the deck only: in the detached panel it presses what has
// the focus, else nothing, as the panel has no transport of its own.
constexpr std::string_view P4 =
    "Orvelune && !OvTextEditor && !OvSimpleKey && !OvInspectorKey && !OvDeckKey && !OvPanelWindow";
// P3 with one more exception, for the arrows and "l", which are left alone inside a live sequence.
constexpr std::string_view P5 =
    "Orvelune && !OvTextEditor && !OvSimpleKey && !OvInspectorKey && !OvContextMenu && !OvPopover && "
    "!OvLiveSequence";
constexpr std::string_view P6 = "SaveLookDialog";
constexpr std::string_view P7 = "ShortcutSheet";
constexpr std::string_view P8 = "OvSheet";
// Setup, the render queue, the guides and the detached panel: Escape closes
// them once nothing inside them took it.
constexpr std::string_view P9 = "OvUtilityWindow";

// Without a context the row carries no condition on where the focus is.
template <class A>
ov_ui::BindingRow binding(std::string_view keystroke, A action, std::string_view context = {}) {
  return {std::string(keystroke), std::make_shared<const A>(std::move(action)), std::string(context)};
}

struct LabelEntry {
  ov_ui::Keystroke keystroke;
  std::shared_ptr<const ov_ui::Action> command;
};

const std::vector<LabelEntry>& label_table() {
  // Built once in each thread, at first use. The parse result is used unchecked, so every
  // keystroke in the table has to parse.
  thread_local const std::vector<LabelEntry> table = [] {
    std::vector<LabelEntry> entries;
    for (auto& row : key_bindings()) entries.push_back({*ov_ui::Keystroke::parse(row.keystroke), row.action});
    return entries;
  }();
  return table;
}

std::string key_text(const std::string& key) {
  // Minus is shown as the true minus sign, and "=" as "+", the sign it stands for in zooming: Ctrl
  // with "=" reads "Ctrl++".
  if (key == "-") return "\u2212";
  if (key == "=") return "+";
  if (key == "up") return "↑";
  if (key == "down") return "↓";
  if (key == "left") return "←";
  if (key == "right") return "→";
  if (key == "space") return "Space";
  if (key == "enter") return "Enter";
  if (key == "escape") return "Esc";
  if (key == "backspace") return "Backspace";
  if (key == "delete") return "Delete";
  std::string text = key;
  // Only ASCII letters are changed, so "s" becomes "S" while digits, brackets and the bytes of
  // other characters stay as they are.
  for (auto& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The modifiers come in a fixed order, however the keystroke was written: shift, control and "o"
// read "Ctrl+Shift+O".
std::string label_of(const ov_ui::Keystroke& keystroke) {
  std::string text;
  if (keystroke.control) text += "Ctrl+";
  if (keystroke.alt) text += "Alt+";
  if (keystroke.shift) text += "Shift+";
  if (keystroke.meta) text += "Meta+";
  return text + key_text(keystroke.key);
}

}  // namespace

std::vector<ov_ui::BindingRow> key_bindings() {
  // For a command with two keys, put the one to be shown first: TogglePalette is labelled from
  // "secondary-k", not "ctrl-space", and PreviousLook from the bare "[".
  std::vector<ov_ui::BindingRow> rows = {
      binding("secondary-,", OpenSetup()),
      binding("secondary-h", Hide()),
      binding("alt-secondary-h", HideOthers()),
      binding("secondary-q", Quit()),
      binding("secondary-k", TogglePalette()),
      binding("secondary-1", ShowSimpleMode()),
      binding("secondary-2", ShowFullMode()),
      binding("ctrl-space", TogglePalette()),
      binding("?", ShowKeyboardShortcutsFromKey(), P1),
      binding("secondary-n", NewSession()),
      binding("secondary-o", OpenMedia()),
      binding("secondary-shift-o", OpenSession()),
      binding("secondary-s", SaveSession()),
      binding("alt-secondary-s", SaveSessionAs()),
      binding("secondary-r", RequestExport()),
      binding("secondary-e", ExportImage()),
      binding("secondary-w", CloseWindow()),
      binding("alt-secondary-w", CloseAllWindows()),
      binding("secondary-z", editor::Undo(), P2),
      binding("secondary-shift-z", editor::Redo(), P2),
      binding("secondary-shift-l", ToggleLibrary()),
      binding("alt-secondary-o", ToggleModulation()),
      binding("secondary-shift-r", ResetAllParameters()),
      binding("secondary-shift-f", ToggleViewer()),
      binding("secondary-return", ToggleViewer()),
      binding("secondary-=", ZoomIn()),
      binding("secondary--", ZoomOut()),
      binding("secondary-0", Fit()),
      binding("alt-secondary-m", ToggleMidiLearn()),
      binding("[", PreviousLook(), P3),
      binding("]", NextLook(), P3),
      binding("secondary-[", PreviousLook(), P1),
      binding("secondary-]", NextLook(), P1),
      binding("\\", ToggleSplit(), P3),
      binding("secondary-b", HoldB()),
      binding("secondary-shift-s", SaveLook(), P2),
      binding("h", HoldProgram(), P3),
      binding("r", ResumeProgram(), P3),
      binding("n", NextStep(), P3),
      binding("p", PreviousStep(), P3),
      binding("t", TapTempo(), P3),
      binding("space", TogglePlay(), P4),
      binding("right", NextFrame(), P5),
      binding("left", PreviousFrame(), P5),
      binding("up", GoToStart(), P5),
      binding("l", ToggleLoop(), P5),
      binding("secondary-m", Minimize()),
      binding("escape", CloseViewer(), P2),
      binding("enter", editor::Submit(), P6),
      binding("escape", editor::Escape(), P6),
  };
  constexpr std::array<std::string_view, 9> kDigits = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  std::uint64_t position = 0;
  // Positions count from zero, so key "1" triggers look 0 and key "9" look 8.
  for (auto digit : kDigits) rows.push_back(binding(digit, TriggerSessionLook(position++), P3));
  // Escape has five rows in all, told apart by context alone: the deck, the save dialog, the
  // shortcut sheet, any sheet and the utility windows.
  rows.push_back(binding("escape", shortcuts::DismissShortcutSheet(), P7));
  rows.push_back(binding("escape", sheet::DismissSheet(), P8));
  rows.push_back(binding("escape", CloseWindow(), P9));
  return rows;
}

void install_key_bindings(ov_ui::KeyRouter& router) {
  for (const auto& row : key_bindings()) {
    if (auto bound = router.bind(row); !bound) {
      // A row that does not bind is a mistake in the table above, not in user input, so the
      // program stops with the router's message rather than run with keys missing.
      std::fprintf(stderr, "orvelune: key bindings: %s\n", bound.error().c_str());
      std::abort();
    }
  }
}

std::optional<std::string> shortcut_label(const ov_ui::Action& command) {
  // The first equal row wins; a command with no row has no label.
  for (const auto& entry : label_table())
    if (entry.command->equals(command)) return label_of(entry.keystroke);
  return std::nullopt;
}

std::string keystroke_label(std::string_view keystroke) {
  auto parsed = ov_ui::Keystroke::parse(keystroke);
  // Text that does not parse as a keystroke is returned unchanged.
  return parsed ? label_of(*parsed) : std::string(keystroke);
}

}  // namespace ov_views::shell::menus
