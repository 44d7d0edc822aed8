// A fake Final Cut: every host service the effect asks for, over one table
// of parameters in creation order. Values do not vary over time; keyframes
// are a count per parameter. Switches withhold services or refuse a
// parameter, a text or the look menu.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "orvelune/fxplug/host_api.h"

namespace orvelune::fxplug::testing {

struct FakeParam {
  enum Kind { Popup, IntSlider, FloatSlider, Toggle, PushButton, String, Group };
  Kind kind = Group;
  std::string name;
  ParameterId id = 0;
  std::uint32_t flags = 0;
  std::vector<std::string> entries;  // popups
  double minimum = 0, maximum = 0, delta = 0;
  std::string selector;  // push buttons
  int integer = 0;       // popups, integer sliders
  double number = 0;     // float sliders
  bool flag = false;     // toggles
  std::optional<std::string> text;
  std::uint32_t keyframes = 0;
};

class FakeHost final : public ApiManager,
                       public ParameterCreationApi,
                       public ParameterRetrievalApi,
                       public ParameterSettingApiV6,
                       public KeyframeApi,
                       public DynamicParameterApi,
                       public CustomParameterActionApi,
                       public TimingApi {
 public:
  // The table, and "start <name>" / "end" for groups, in creation order.
  std::vector<FakeParam> params;
  std::vector<std::string> groups;
  FakeParam& param(ParameterId id);
  bool has(ParameterId id) const;

  // Services the host offers.
  std::set<std::string> missing;  // "creation", "retrieval", "setting", "setting6", "keyframes", "dynamic", "action", "timing"
  ParameterId refuseId = 0;       // creation of this identifier fails
  std::set<ParameterId> refuseText;
  std::optional<std::string> popupError;
  std::uint32_t fpsNumerator = 24;
  std::uint32_t fpsDenominator = 1;
  HostTime now;
  std::vector<std::string> actions;
  int writes = 0;  // values set through the setting API

  // ApiManager
  ParameterCreationApi* parameterCreationApi() override;
  ParameterRetrievalApi* parameterRetrievalApi() override;
  ParameterSettingApi* parameterSettingApi() override;
  ParameterSettingApiV6* parameterSettingApiV6() override;
  KeyframeApi* keyframeApi() override;
  DynamicParameterApi* dynamicParameterApi() override;
  CustomParameterActionApi* customParameterActionApi() override;
  TimingApi* timingApi() override;

  // ParameterCreationApi
  bool addPopupMenu(const std::string& name, ParameterId id, std::uint32_t defaultValue,
                    const std::vector<std::string>& entries, std::uint32_t flags) override;
  bool addIntSlider(const std::string& name, ParameterId id, int defaultValue, int parameterMin, int parameterMax,
                    int sliderMin, int sliderMax, int delta, std::uint32_t flags) override;
  bool addFloatSlider(const std::string& name, ParameterId id, double defaultValue, double parameterMin,
                      double parameterMax, double sliderMin, double sliderMax, double delta,
                      std::uint32_t flags) override;
  bool addToggleButton(const std::string& name, ParameterId id, bool defaultValue, std::uint32_t flags) override;
  bool addPushButton(const std::string& name, ParameterId id, const std::string& selector,
                     std::uint32_t flags) override;
  bool addStringParameter(const std::string& name, ParameterId id, const std::string& defaultValue,
                          std::uint32_t flags) override;
  bool startParameterSubGroup(const std::string& name, ParameterId id, std::uint32_t flags) override;
  bool endParameterSubGroup() override;

  // ParameterRetrievalApi
  bool getBoolValue(bool* value, ParameterId id, HostTime time) override;
  bool getIntValue(int* value, ParameterId id, HostTime time) override;
  bool getFloatValue(double* value, ParameterId id, HostTime time) override;
  bool getStringParameterValue(std::optional<std::string>* value, ParameterId id) override;

  // ParameterSettingApiV6
  bool setBoolValue(bool value, ParameterId id, HostTime time) override;
  bool setIntValue(int value, ParameterId id, HostTime time) override;
  bool setFloatValue(double value, ParameterId id, HostTime time) override;
  bool setStringParameterValue(const std::string& value, ParameterId id) override;
  bool addFlags(std::uint32_t flags, ParameterId id) override;
  bool removeFlags(std::uint32_t flags, ParameterId id) override;

  // KeyframeApi
  std::optional<std::string> keyframeCount(std::uint32_t* count, ParameterId id, std::uint32_t channel) override;

  // DynamicParameterApi
  std::uint32_t parameterCount() override;
  ParameterId parameterIdAtIndex(std::uint32_t index) override;
  std::optional<std::string> setPopupMenuParameter(ParameterId id, const std::vector<std::string>& entries,
                                                   std::uint32_t defaultValue) override;

  // CustomParameterActionApi
  void startAction(const void* plugIn) override;
  HostTime currentTime() override;
  void endAction(const void* plugIn) override;

  // TimingApi
  std::uint32_t timelineFpsNumeratorForEffect(const void* plugIn) override;
  std::uint32_t timelineFpsDenominatorForEffect(const void* plugIn) override;

 private:
  bool offers(const char* service) const { return !missing.count(service); }
  bool add(FakeParam param);
};

}  // namespace orvelune::fxplug::testing
