/*
 * Answers questions about a preference key from one constant table: its stored name, its value
 * type and, in the other direction, the key behind a stored name. A key's numeric value is its row
 * in the table, so most lookups are plain indexing, while a search by name walks the rows.
 * Defaults sit apart in a switch, and resolving a value asks the store first and then falls back
 * to that switch. Nothing changes at run time, so there is no set-up and no order of calls to
 * keep.
 */
#include <array>

#include "ov_prefs/key.h"
#include "ov_prefs/prefs.h"

namespace ov_prefs {
namespace {

// The name is what the preference file holds, so changing it in a row cuts the key off from values
// already saved.
struct KeyInfo {
  std::string_view name;
  PrefType type;
};

// Indexed by Key.
constexpr std::array<KeyInfo, kKeyCount> kKeys{{
    {"AppleInterfaceStyle", PrefType::String},
    {"audioInputUID", PrefType::String},
    {"audioSource", PrefType::String},
    {"betaUpdates", PrefType::Bool},
    {"cameraInstalled", PrefType::Bool},
    {"cameraOut", PrefType::Bool},
    {"cameraOutFit", PrefType::Integer},
    {"comfortableControls", PrefType::Bool},
    {"detachedPanels.v1", PrefType::StringArray},
    {"displayOut", PrefType::Bool},
    {"displayOutFit", PrefType::Integer},
    {"displayOutScreen", PrefType::Integer},
    {"windowsDisplayOutScreen", PrefType::String},
    {"drawerTab", PrefType::String},
    {"exportCodec", PrefType::Integer},
    {"favouriteLooks", PrefType::StringArray},
    {"finish", PrefType::String},
    {"inspectorCategoryOrder.v1", PrefType::StringArray},
    {"inspectorCollapsedFamilies.v1", PrefType::StringArray},
    {"inspectorOpenSections.v1", PrefType::StringArray},
    {"inspectorWidth", PrefType::Double},
    {"libraryWidth", PrefType::Double},
    {"liveOrientation", PrefType::IntegerMap},
    {"mcpEnabled", PrefType::Bool},
    {"mcpPort", PrefType::Integer},
    {"menuBarEnabled", PrefType::Bool},
    {"midiBindings", PrefType::Data},
    {"midiClockSource", PrefType::Integer},
    {"midiProgramChange", PrefType::Bool},
    {"settingsMigration.v1", PrefType::Bool},
    {"modulationDrawerHeight", PrefType::Double},
    {"ndiName", PrefType::String},
    {"ndiOut", PrefType::Bool},
    {"openPanelWindows.v1", PrefType::StringArray},
    {"oscEnabled", PrefType::Bool},
    {"oscFeedback", PrefType::Bool},
    {"oscFeedbackPort", PrefType::Integer},
    {"oscPort", PrefType::Integer},
    {"outputHeight", PrefType::Integer},
    {"panelWindowFrames.v1", PrefType::StringArray},
    {"performEditorTab", PrefType::String},
    {"pinnedControls", PrefType::StringArray},
    {"recentLooks", PrefType::StringArray},
    {"recentSessions.v1", PrefType::StringArray},
    {"showsLibrary", PrefType::Bool},
    {"showsModulationDrawer", PrefType::Bool},
    {"sidebarTab", PrefType::String},
    {"songInRender", PrefType::Bool},
    {"soundEnabled", PrefType::Bool},
    {"SUEnableAutomaticChecks", PrefType::Bool},
    {"syphonOutput", PrefType::Bool},
    {"uiMode", PrefType::String},
    {"viewerBackgroundRGB", PrefType::Integer},
    {"viewerCaptureCompatibility", PrefType::Bool},
}};

// Ties the count to the last enumerator. Too many rows fail to compile by themselves; too few
// would leave empty names at the end, and two swapped rows only show when the key test compares
// names.
static_assert(static_cast<std::size_t>(Key::viewerCaptureCompatibility) + 1 == kKeyCount);

// There is no range check, so the key must be one of the enumerators.
const KeyInfo& info(Key key) { return kKeys[static_cast<std::size_t>(key)]; }

}  // namespace

std::string_view text(PrefType type) {
  switch (type) {
    case PrefType::Bool: return "Bool";
    case PrefType::Integer: return "Integer";
    case PrefType::Double: return "Double";
    case PrefType::String: return "String";
    case PrefType::Data: return "Data";
    case PrefType::StringArray: return "StringArray";
    case PrefType::IntegerMap: return "IntegerMap";
  }
  // Reached only by a number cast to PrefType that matches no enumerator.
  return "";
}

std::string_view name(Key key) { return info(key).name; }
PrefType pref_type(Key key) { return info(key).type; }

// The comparison is exact: "oscport" finds nothing, and neither does "detachedPanels", because
// that row holds "detachedPanels.v1".
std::optional<Key> key_named(std::string_view stored_name) {
  for (std::size_t i = 0; i < kKeys.size(); ++i)
    if (kKeys[i].name == stored_name) return static_cast<Key>(i);
  return std::nullopt;
}

// Each default has the type its key has in the table, since callers use it in place of a stored
// value: mcpPort is an Integer key, so 8765 goes through of_integer. A key added without a case
// here has no default.
std::optional<PrefValue> default_value(Key key) {
  switch (key) {
    case Key::comfortableControls:
    case Key::showsLibrary:
    case Key::soundEnabled:
      return PrefValue::of_bool(true);
    case Key::mcpEnabled:
    case Key::showsModulationDrawer:
      return PrefValue::of_bool(false);
    case Key::detachedPanels:
    case Key::favouriteLooks:
    case Key::inspectorCategoryOrder:
    case Key::inspectorOpenSections:
    case Key::openPanelWindows:
    case Key::panelWindowFrames:
    case Key::pinnedControls:
    case Key::recentLooks:
    case Key::recentSessions:
      return PrefValue::of_string_array({});
    case Key::drawerTab:
    case Key::performEditorTab:
      return PrefValue::of_string("live");
    case Key::sidebarTab: return PrefValue::of_string("library");
    case Key::uiMode: return PrefValue::of_string(std::string(kSimpleInterfaceMode));
    case Key::inspectorWidth: return PrefValue::of_double(460.0);
    case Key::libraryWidth: return PrefValue::of_double(236.0);
    case Key::modulationDrawerHeight: return PrefValue::of_double(300.0);
    case Key::mcpPort: return PrefValue::of_integer(8765);
    case Key::oscFeedbackPort: return PrefValue::of_integer(9000);
    case Key::oscPort: return PrefValue::of_integer(8000);
    case Key::viewerBackgroundRGB: return PrefValue::of_integer(0);
    default: return std::nullopt;
  }
}

// The result has two layers: a failed read, and a successful read that found nothing. Both lead to
// the default, and the error itself is dropped, so a caller who must report it has to call get
// directly.
std::optional<PrefValue> value_or_default(Prefs& prefs, Key key) {
  auto stored = prefs.get(key);
  if (stored && *stored) return std::move(**stored);
  return default_value(key);
}

}  // namespace ov_prefs
