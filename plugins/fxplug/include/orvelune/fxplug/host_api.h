// What the Final Cut service expects of its host, as C++ interfaces that
// mirror the host's protocols: parameter creation, retrieval and setting,
// keyframes, dynamic parameters, custom actions and timing, reached through
// an API manager, and the tiled images a render receives. A host service the
// manager does not offer is null. The images' surfaces stand for the host's
// shared GPU surfaces: pictures in host memory with the host's four-character
// pixel format.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvelune::fxplug {

using ParameterId = std::uint32_t;

// Parameter flags as the host numbers them.
enum ParameterFlags : std::uint32_t {
  kFlagNone = 0,
  kFlagNotAnimatable = 1,
  kFlagHidden = 2,
  kFlagDisabled = 4,
  kFlagCollapsed = 8,
};

// A media time: value / timescale seconds.
struct HostTime {
  std::int64_t value = 0;
  std::int32_t timescale = 1;
  double seconds() const { return timescale == 0 ? 0.0 : static_cast<double>(value) / timescale; }
};

class ParameterCreationApi {
 public:
  virtual ~ParameterCreationApi() = default;
  virtual bool addPopupMenu(const std::string& name, ParameterId id, std::uint32_t defaultValue,
                            const std::vector<std::string>& entries, std::uint32_t flags) = 0;
  virtual bool addIntSlider(const std::string& name, ParameterId id, int defaultValue, int parameterMin,
                            int parameterMax, int sliderMin, int sliderMax, int delta, std::uint32_t flags) = 0;
  virtual bool addFloatSlider(const std::string& name, ParameterId id, double defaultValue, double parameterMin,
                              double parameterMax, double sliderMin, double sliderMax, double delta,
                              std::uint32_t flags) = 0;
  virtual bool addToggleButton(const std::string& name, ParameterId id, bool defaultValue, std::uint32_t flags) = 0;
  // `selector` names the plug-in's action the button runs.
  virtual bool addPushButton(const std::string& name, ParameterId id, const std::string& selector,
                             std::uint32_t flags) = 0;
  virtual bool addStringParameter(const std::string& name, ParameterId id, const std::string& defaultValue,
                                  std::uint32_t flags) = 0;
  virtual bool startParameterSubGroup(const std::string& name, ParameterId id, std::uint32_t flags) = 0;
  virtual bool endParameterSubGroup() = 0;
};

class ParameterRetrievalApi {
 public:
  virtual ~ParameterRetrievalApi() = default;
  virtual bool getBoolValue(bool* value, ParameterId id, HostTime time) = 0;
  virtual bool getIntValue(int* value, ParameterId id, HostTime time) = 0;
  virtual bool getFloatValue(double* value, ParameterId id, HostTime time) = 0;
  // Null when the parameter holds no text.
  virtual bool getStringParameterValue(std::optional<std::string>* value, ParameterId id) = 0;
};

class ParameterSettingApi {
 public:
  virtual ~ParameterSettingApi() = default;
  virtual bool setBoolValue(bool value, ParameterId id, HostTime time) = 0;
  virtual bool setIntValue(int value, ParameterId id, HostTime time) = 0;
  virtual bool setFloatValue(double value, ParameterId id, HostTime time) = 0;
  // Whether the host took the text.
  virtual bool setStringParameterValue(const std::string& value, ParameterId id) = 0;
};

// The setting protocol's later version, which also changes flags.
class ParameterSettingApiV6 : public ParameterSettingApi {
 public:
  virtual bool addFlags(std::uint32_t flags, ParameterId id) = 0;
  virtual bool removeFlags(std::uint32_t flags, ParameterId id) = 0;
};

class KeyframeApi {
 public:
  virtual ~KeyframeApi() = default;
  // An error's description, or none with `count` filled.
  virtual std::optional<std::string> keyframeCount(std::uint32_t* count, ParameterId id, std::uint32_t channel) = 0;
};

class DynamicParameterApi {
 public:
  virtual ~DynamicParameterApi() = default;
  virtual std::uint32_t parameterCount() = 0;
  virtual ParameterId parameterIdAtIndex(std::uint32_t index) = 0;
  // An error's description, or none.
  virtual std::optional<std::string> setPopupMenuParameter(ParameterId id, const std::vector<std::string>& entries,
                                                           std::uint32_t defaultValue) = 0;
};

class CustomParameterActionApi {
 public:
  virtual ~CustomParameterActionApi() = default;
  virtual void startAction(const void* plugIn) = 0;
  virtual HostTime currentTime() = 0;
  virtual void endAction(const void* plugIn) = 0;
};

class TimingApi {
 public:
  virtual ~TimingApi() = default;
  virtual std::uint32_t timelineFpsNumeratorForEffect(const void* plugIn) = 0;
  virtual std::uint32_t timelineFpsDenominatorForEffect(const void* plugIn) = 0;
};

// Hands out the host's services; null for one the host does not offer.
class ApiManager {
 public:
  virtual ~ApiManager() = default;
  virtual ParameterCreationApi* parameterCreationApi() = 0;
  virtual ParameterRetrievalApi* parameterRetrievalApi() = 0;
  virtual ParameterSettingApi* parameterSettingApi() = 0;
  virtual ParameterSettingApiV6* parameterSettingApiV6() = 0;
  virtual KeyframeApi* keyframeApi() = 0;
  virtual DynamicParameterApi* dynamicParameterApi() = 0;
  virtual CustomParameterActionApi* customParameterActionApi() = 0;
  virtual TimingApi* timingApi() = 0;
};

// A shared picture surface: rows of pixels in host memory.
struct Surface {
  std::uint32_t pixelFormat = 0;  // 'BGRA', 'RGhA' (half floats) or 'RGfA' (floats), first character high
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t bytesPerRow = 0;
  void* data = nullptr;
};

struct PixelBounds {
  std::int32_t left = 0;
  std::int32_t bottom = 0;
  std::int32_t right = 0;
  std::int32_t top = 0;
};

// One image of a tile render: the whole image's bounds, the tile's, and the
// tile's pixels in a surface.
struct ImageTile {
  PixelBounds imagePixelBounds;
  PixelBounds tilePixelBounds;
  std::uint64_t imageOrigin = 0;  // 0: rows run bottom-up
  Surface* ioSurface = nullptr;
  std::uint64_t deviceRegistryID = 0;
  std::optional<std::string> colorSpace;                     // the colour space's name
  std::optional<std::array<std::array<double, 4>, 4>> pixelTransform;  // its matrix
  bool requestError = false;
};

// What an input request asks of the host.
struct ImageTileRequest {
  int source = 1;  // the effect's input
  HostTime time;
  bool includeFilters = true;
  ParameterId parameterId = 0;
};

}  // namespace orvelune::fxplug
