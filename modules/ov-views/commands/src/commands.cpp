/*
 * Holds the table of the commands, each row pairing a command's description with a function that
 * adds its type to an action registry. register_commands() walks the rows, while command_set() and
 * command_info() read a copy of the descriptions alone. The rest serves the commands that carry a
 * value: recent-session paths are compared by their components, and neither the path command nor
 * the session-look command can be made from JSON.
 */
#include "ov_views/shell/menus/commands.h"

#include <array>
#include <vector>

#include "path_components.h"

namespace ov_views::shell::menus {
namespace {

using Kind = CommandKind;
using Adder = ov_core::Result<void, std::string> (*)(ov_ui::ActionRegistry&);

// The array size must equal the number of rows. One row too many does not compile; one too few
// leaves a last row with an empty name and a null `add`, which register_commands() would call.
struct Row {
  CommandInfo info;
  Adder add;
};

// Takes the name from the type itself, so description and registered type cannot drift apart. The
// flags fill CommandInfo by position. The lambda captures nothing, which lets it become a plain
// function pointer and the table a constant.
template <class T>
constexpr Row row(Kind kind, bool secondary, bool panel, std::string_view documentation = {}) {
  return {{T::kName, kind, secondary, panel, documentation},
          [](ov_ui::ActionRegistry& registry) { return registry.add<T>(); }};
}

constexpr Kind D = Kind::Deck;
constexpr Kind A = Kind::Application;
constexpr Kind P = Kind::Platform;
constexpr Kind S = Kind::Sheet;

// clang-format off
constexpr std::array<Row, 78> kRows = {{
    row<NewSession>(D, true, true),
    row<OpenMedia>(D, true, true),
    row<DiscardSessionRecovery>(D, true, true),
    row<OpenRenderQueue>(A, false, false),
    row<RequestExport>(D, true, true),
    row<OpenSession>(D, true, true),
    row<SaveSession>(D, true, true),
    row<SaveSessionAs>(D, true, true),
    row<RecoverSession>(D, true, true),
    row<CloseWindow>(A, false, false),
    row<CloseAllWindows>(A, false, false),
    row<ToggleLibrary>(D, true, true),
    row<ToggleModulation>(D, true, true),
    row<ResetAllParameters>(D, true, true),
    row<ToggleControlSounds>(D, true, true),
    row<ShowSimpleMode>(D, true, true),
    row<ShowFullMode>(D, true, true),
    row<ResetLayout>(D, true, true),
    row<ToggleLargerControls>(D, true, true),
    row<ToggleViewer>(D, true, true),
    row<Fit>(D, true, true),
    row<ToggleMidiLearn>(D, false, false),
    row<PreviousLook>(D, true, true),
    row<NextLook>(D, true, true),
    row<ToggleFullscreen>(D, false, false),
    row<ZoomIn>(D, true, true),
    row<ZoomOut>(D, true, true),
    row<ToggleSplit>(D, true, true),
    row<ToggleFavourite>(D, true, true),
    row<ExportLook>(D, true, true),
    row<ImportLook>(D, true, true),
    row<TakeLiveForProgram>(D, true, true),
    row<HoldB>(D, true, true),
    row<ClearB>(D, true, true),
    row<SwapAB>(D, true, true),
    row<SaveLook>(D, true, true),
    row<TakeTimelineForProgram>(D, true, true),
    row<ToggleSessionLooks>(D, true, true),
    row<AddCurrentLookToSession>(D, true, true),
    row<AddLibraryLookToSession>(D, true, true),
    row<NextSessionLook>(D, true, true),
    row<HoldProgram>(D, true, true),
    row<ResumeProgram>(D, true, true),
    row<NextStep>(D, true, true),
    row<PreviousStep>(D, true, true),
    row<PreviousSessionLook>(D, true, true),
    row<PreviousFrame>(D, true, true),
    row<GoToStart>(D, true, true),
    row<ToggleLoop>(D, true, true),
    row<Minimize>(P, false, false),
    row<About>(A, false, false),
    row<shortcuts::DismissShortcutSheet>(S, false, false),
    row<TapTempo>(D, true, true),
    row<RestartBar>(D, true, true),
    row<TogglePlay>(D, true, true),
    row<NextFrame>(D, true, true),
    row<Zoom>(P, false, false),
    row<OpenReferenceGuide>(A, false, false),
    row<ShowKeyboardShortcuts>(D, true, true),
    row<ShowKeyboardShortcutsFromKey>(D, false, false),
    row<ShowSetupWindow>(A, false, false),
    row<ShowDeck>(A, false, false),
    row<BringAllToFront>(P, false, false),
    row<OpenWorkflowGuide>(A, false, false),
    row<OpenAcknowledgements>(P, false, false),
    row<CloseViewer>(D, false, false),
    row<ExportImage>(D, true, true),
    row<ToggleFinish>(D, true, true),
    row<OpenRecentSession>(D, true, true, "File › Open Recent Session › <file name>."),
    row<TriggerSessionLook>(D, true, true,
                            "Perform › <session look> (`1`–`9`): the first nine session looks, by position."),
    row<ShowAll>(P, false, false),
    row<Quit>(A, false, false),
    row<TogglePalette>(D, true, true),
    row<sheet::DismissSheet>(S, false, false),
    row<CheckForUpdates>(A, false, false),
    row<OpenSetup>(A, false, false),
    row<Hide>(P, false, false),
    row<HideOthers>(P, false, false),
}};
// clang-format on

const std::array<CommandInfo, 78> kInfos = [] {
  // command_set() returns a span, which needs the descriptions side by side in memory; inside
  // kRows an adder lies between each two.
  std::array<CommandInfo, 78> infos;
  for (std::size_t i = 0; i < kRows.size(); ++i) infos[i] = kRows[i].info;
  return infos;
}();

ov_core::Err<std::string> no_json_form(std::string_view name) {
  return ov_core::err(std::string(name) + " cannot be built from JSON");
}

}  // namespace

// Splits by text alone, without asking the file system. "/a//b/./c/" gives "/", "a", "b", "c":
// empty parts and inner dots fall away, and the leading slash is a part of its own. ".." is kept,
// so "a/../b" is not reduced to "b". The parts are views into `path` and must not outlive it.
std::vector<std::string_view> detail::path_components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.push_back("/");
  while (!path.empty()) {
    const auto slash = path.find('/');
    const auto part = path.substr(0, slash);
    // A dot is kept only as the very first part: "./a" gives "." and "a", whereas "a/./b" gives
    // "a" and "b".
    if (!part.empty() && (part != "." || parts.empty())) parts.push_back(part);
    // The last part has no slash after it. Without this stop, npos + 1 would wrap to 0, nothing
    // would be removed and the loop would never end.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

bool operator==(const OpenRecentSession& a, const OpenRecentSession& b) {
  // "/s//x" equals "/s/x", so a doubled or trailing slash does not make another session; the
  // relative "s/x" stays different from both.
  return detail::path_components(a.path) == detail::path_components(b.path);
}

// Fails for every input, with the command's name in the error, so no command without a path can
// come from JSON.
ov_core::Result<OpenRecentSession, std::string> OpenRecentSession::from_json(const nlohmann::json&) {
  return no_json_form(kName);
}

ov_core::Result<TriggerSessionLook, std::string> TriggerSessionLook::from_json(const nlohmann::json&) {
  return no_json_form(kName);
}

std::span<const CommandInfo> command_set() { return kInfos; }

// Null for an unknown name. A pointer it returns leads into the static table and stays good while
// the program runs.
const CommandInfo* command_info(std::string_view name) {
  for (const auto& info : kInfos)
    if (info.name == name) return &info;
  return nullptr;
}

ov_core::Result<void, std::string> register_commands(ov_ui::ActionRegistry& registry) {
  // Stops at the first row that fails and returns its error; the rows before it stay registered.
  for (const auto& row : kRows)
    if (auto added = row.add(registry); !added) return added;
  return {};
}

}  // namespace ov_views::shell::menus
