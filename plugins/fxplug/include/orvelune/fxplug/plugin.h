// The Final Cut service's effect, ORVELUNE TOVI with the Halden controls:
// one object per effect instance, driven by the host through the calls of
// its tileable-effect protocol. All control values live in the host's
// parameters; the object keeps only the host's API manager.
//
// The host reaches this object through a shell that cannot be built here:
// the service executable's main, which starts the plug-in principal, and the
// Objective-C class that adopts the tileable-effect protocol over the
// plug-in system's XPC connection both need FxPlug 4 and PluginManager,
// which exist only on macOS. That shell forwards each call to the methods
// below unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "orvelune/fxplug/host_api.h"
#include "orvelune/look.h"
#include "orvelune/plugin/halden.h"

namespace orvelune::fxplug {

// The error object handed to the host.
struct FxError {
  std::string domain;
  std::int64_t code = 0;
  std::string localizedDescription;
};

// Logs "ORVELUNE TOVI: <message>" and makes the host's error for it.
FxError failure(const std::string& message);

// One host identifier per Halden slot, in slot order; topic ends have 0.
std::span<const ParameterId> haldenParameterIds();

// The plug-in state: 3592 bytes the host keeps between the state call and
// the renders.
inline constexpr std::size_t kPluginStateBytes = 3592;

struct PluginState {
  CRTParameters look;
  std::int64_t rateNumerator = 24;
  std::int64_t rateDenominator = 1;
  double frameRate = 24.0;
  std::int64_t frameIndex = 0;
  double seconds = 0.0;
};

std::vector<std::uint8_t> writeState(const PluginState& state);

using PropertyValue = std::variant<bool, std::int64_t>;

class OrveluneToviPlugIn {
 public:
  explicit OrveluneToviPlugIn(ApiManager* apiManager) : apiManager_(apiManager) {}

  ApiManager* apiManager() const { return apiManager_; }
  void setApiManager(ApiManager* apiManager) { apiManager_ = apiManager; }

  // Parameters.
  static bool properties(std::map<std::string, PropertyValue>* properties, FxError* error);
  bool addParameters(FxError* error);
  bool addSetting(ParamId param, const std::string& label, double start, ParameterId id, std::uint32_t flags,
                  ParameterCreationApi& api);
  static std::vector<std::string> lookMenuEntries();
  bool addLookSnapshot(ParameterCreationApi& api, std::size_t slot);

  // The controls over the host's parameters at a time.
  double settingValue(std::size_t slot, HostTime time, ParameterRetrievalApi& api);
  HaldenControls controlsAtTime(HostTime time, ParameterRetrievalApi& api);
  bool hasKeyframes(std::size_t slot);
  void putSetting(std::size_t slot, double value, HostTime time, ParameterSettingApi& api);
  void putGroupHome(HaldenGroup group, HostTime time);
  bool isCustom(HaldenGroup group, HostTime time);
  void saveGroup(HaldenGroup group, HostTime time);
  void restoreGroup(HaldenGroup group, HostTime time);
  void putKnobsHome(HostTime time);
  void enableControls(HostTime time);
  void reconcileLook(HostTime time);
  void pickLook(HostTime time);
  void prepareLookControls();
  void pluginInstanceAddedToDocument();
  bool parameterChanged(ParameterId id, HostTime time, FxError* error);
  void resetKnobs();
  // Frames per second of the host's timeline as (numerator, denominator).
  std::pair<std::int64_t, std::int64_t> timelineRate();

  // State and tile rendering.
  bool pluginState(std::vector<std::uint8_t>* state, HostTime time, std::uint32_t quality, FxError* error);
  static bool readState(std::span<const std::uint8_t> state, PluginState* into);
  bool scheduleInputs(std::vector<ImageTileRequest>* requests, std::span<const std::uint8_t> state, HostTime time,
                      FxError* error);
  bool destinationImageRect(PixelBounds* rect, const std::vector<ImageTile>& sources, const ImageTile& destination,
                            std::span<const std::uint8_t> state, HostTime time, FxError* error);
  bool sourceTileRect(PixelBounds* rect, std::size_t sourceIndex, const std::vector<ImageTile>& sources,
                      const PixelBounds& destinationTile, const ImageTile& destination,
                      std::span<const std::uint8_t> state, HostTime time, FxError* error);
  bool renderDestinationImage(ImageTile& destination, const std::vector<ImageTile>& sources,
                              std::span<const std::uint8_t> state, HostTime time, FxError* error);

 private:
  void nonCustomGroupsHome(HostTime time);

  ApiManager* apiManager_ = nullptr;  // the host's, not owned
};

}  // namespace orvelune::fxplug
