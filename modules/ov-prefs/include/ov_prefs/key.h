// The application's whole preference vocabulary: every key with its stored
// name and value type. No other list of preference names exists.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ov_prefs {

enum class PrefType { Bool, Integer, Double, String, Data, StringArray, IntegerMap };

// Exactly the type's name: "Bool", "Integer" …
std::string_view text(PrefType type);

// In stored order; maps keyed by Key iterate in it.
enum class Key {
  AppleInterfaceStyle,
  audioInputUID,
  audioSource,
  betaUpdates,
  cameraInstalled,
  cameraOut,
  cameraOutFit,
  comfortableControls,
  detachedPanels,
  displayOut,
  displayOutFit,
  displayOutScreen,
  windowsDisplayOutScreen,
  drawerTab,
  exportCodec,
  favouriteLooks,
  finish,
  inspectorCategoryOrder,
  inspectorCollapsedFamilies,
  inspectorOpenSections,
  inspectorWidth,
  libraryWidth,
  liveOrientation,
  mcpEnabled,
  mcpPort,
  menuBarEnabled,
  midiBindings,
  midiClockSource,
  midiProgramChange,
  settingsMigration,
  modulationDrawerHeight,
  ndiName,
  ndiOut,
  openPanelWindows,
  oscEnabled,
  oscFeedback,
  oscFeedbackPort,
  oscPort,
  outputHeight,
  panelWindowFrames,
  performEditorTab,
  pinnedControls,
  recentLooks,
  recentSessions,
  showsLibrary,
  showsModulationDrawer,
  sidebarTab,
  songInRender,
  soundEnabled,
  SUEnableAutomaticChecks,
  syphonOutput,
  uiMode,
  viewerBackgroundRGB,
  viewerCaptureCompatibility,
};

inline constexpr std::size_t kKeyCount = 54;

// The stored name (ASCII, case-sensitive): "oscPort", "detachedPanels.v1" …
std::string_view name(Key key);
PrefType pref_type(Key key);
// The key with this exact stored name.
std::optional<Key> key_named(std::string_view stored_name);

// The words of `uiMode`; any other value is the simple mode.
inline constexpr std::string_view kSimpleInterfaceMode = "simple";
inline constexpr std::string_view kFullInterfaceMode = "full";

}  // namespace ov_prefs
