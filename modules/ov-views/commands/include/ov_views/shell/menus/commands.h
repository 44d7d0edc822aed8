// The application's commands: 76 named commands of the menus and the two
// sheet commands. Each is an action of the interface runtime, registered by
// name before the application object exists (register_commands), built from
// its name and JSON arguments, compared and cloned as a value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ov_core/result.h"
#include "ov_ui/keys/action.h"

namespace ov_views::shell {

// Commands without data, in the menus' namespace "orvelune::".
#define OV_UNIT_MENU_COMMANDS(X)                                                                                  \
  X(NewSession) X(OpenMedia) X(DiscardSessionRecovery) X(OpenRenderQueue) X(RequestExport) X(OpenSession)        \
  X(SaveSession) X(SaveSessionAs) X(RecoverSession) X(CloseWindow) X(CloseAllWindows) X(ToggleLibrary)          \
  X(ToggleModulation) X(ResetAllParameters) X(ToggleControlSounds) X(ShowSimpleMode) X(ShowFullMode)            \
  X(ResetLayout) X(ToggleLargerControls) X(ToggleViewer) X(Fit) X(ToggleMidiLearn) X(PreviousLook) X(NextLook) \
  X(ToggleFullscreen) X(ZoomIn) X(ZoomOut) X(ToggleSplit) X(ToggleFavourite) X(ExportLook) X(ImportLook)        \
  X(TakeLiveForProgram) X(HoldB) X(ClearB) X(SwapAB) X(SaveLook) X(TakeTimelineForProgram)                      \
  X(ToggleSessionLooks) X(AddCurrentLookToSession) X(AddLibraryLookToSession) X(NextSessionLook)                \
  X(HoldProgram) X(ResumeProgram) X(NextStep) X(PreviousStep) X(PreviousSessionLook) X(PreviousFrame)           \
  X(GoToStart) X(ToggleLoop) X(Minimize) X(About) X(TapTempo) X(RestartBar) X(TogglePlay) X(NextFrame) X(Zoom)  \
  X(OpenReferenceGuide) X(ShowKeyboardShortcuts) X(ShowKeyboardShortcutsFromKey) X(ShowSetupWindow) X(ShowDeck) \
  X(BringAllToFront) X(OpenWorkflowGuide) X(OpenAcknowledgements) X(CloseViewer) X(ExportImage) X(ToggleFinish) \
  X(ShowAll) X(Quit) X(TogglePalette) X(CheckForUpdates) X(OpenSetup) X(Hide) X(HideOthers)

namespace menus {

#define OV_DECLARE_UNIT_COMMAND(Type)                                  \
  struct Type : ov_ui::UnitAction<Type> {                              \
    static constexpr std::string_view kName = "orvelune::" #Type;      \
  };
OV_UNIT_MENU_COMMANDS(OV_DECLARE_UNIT_COMMAND)
#undef OV_DECLARE_UNIT_COMMAND

// A recently used session file; the menu makes one per entry.
struct OpenRecentSession : ov_ui::ValueAction<OpenRecentSession> {
  static constexpr std::string_view kName = "orvelune::OpenRecentSession";
  explicit OpenRecentSession(std::string path = {}) : path(std::move(path)) {}
  std::string path;

  // Equal paths component by component: doubled separators, a separator at
  // the end and "." inside the path make no difference; the file system is
  // not asked.
  friend bool operator==(const OpenRecentSession& a, const OpenRecentSession& b);
  // Only the program makes these.
  static ov_core::Result<OpenRecentSession, std::string> from_json(const nlohmann::json&);
};

// The session look at a zero-based position; keys 1 to 9 make 0 to 8.
struct TriggerSessionLook : ov_ui::ValueAction<TriggerSessionLook> {
  static constexpr std::string_view kName = "orvelune::TriggerSessionLook";
  explicit TriggerSessionLook(std::uint64_t position = 0) : position(position) {}
  std::uint64_t position;

  friend bool operator==(const TriggerSessionLook&, const TriggerSessionLook&) = default;
  static ov_core::Result<TriggerSessionLook, std::string> from_json(const nlohmann::json&);
};

}  // namespace menus

namespace sheet {
// Closes the sheet the deck presents.
struct DismissSheet : ov_ui::UnitAction<DismissSheet> {
  static constexpr std::string_view kName = "sheet::DismissSheet";
};
}  // namespace sheet

namespace shortcuts {
struct DismissShortcutSheet : ov_ui::UnitAction<DismissShortcutSheet> {
  static constexpr std::string_view kName = "shortcut_sheet::DismissShortcutSheet";
};
}  // namespace shortcuts

namespace menus {

// Who listens for a command: the deck's root, an application-wide listener
// of the window manager or of the menus' installation, or an open sheet.
enum class CommandKind : std::uint8_t { Deck, Application, Platform, Sheet };

struct CommandInfo {
  std::string_view name;
  CommandKind kind = CommandKind::Deck;
  bool forwarded_from_secondary = false;  // the Setup, render-queue and guide windows
  bool forwarded_from_panel = false;      // the detached panel window
  std::string_view documentation;         // empty for all but the two with data
};

// The 78 commands in the program's order.
std::span<const CommandInfo> command_set();
// Null for a name that is not one of them.
const CommandInfo* command_info(std::string_view name);

// Adds the 78 to `registry`; a second call, or a name already taken, is
// refused with the registry's message.
ov_core::Result<void, std::string> register_commands(ov_ui::ActionRegistry& registry);

}  // namespace menus
}  // namespace ov_views::shell
