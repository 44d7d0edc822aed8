/*
 * Backs the host interfaces with one table of records: creation calls append to it, typed getters
 * and setters find a record by identifier, and tests edit the same records directly. The accessors
 * return this object or null according to the names in `missing`, looked up at each call, so a
 * test can withdraw a service midway. Getters and setters ask has() before param(), since param()
 * throws on an unknown identifier while the interfaces report failure through their results. Menu
 * changes and action brackets share the `actions` log, which keeps their relative order.
 */
#include "fake_host.h"

#include <algorithm>
#include <stdexcept>

namespace orvelune::fxplug::testing {

// The reference points into `params`, so creating another parameter may invalidate it. If two
// records share an identifier, the earlier one is found.
FakeParam& FakeHost::param(ParameterId id) {
  for (FakeParam& p : params) {
    if (p.id == id && p.kind != FakeParam::Group) return p;
  }
  throw std::out_of_range("no parameter " + std::to_string(id));
}

// Matches just as param() does, so after a true result param() cannot throw for that identifier.
bool FakeHost::has(ParameterId id) const {
  return std::any_of(params.begin(), params.end(),
                     [&](const FakeParam& p) { return p.id == id && p.kind != FakeParam::Group; });
}

ParameterCreationApi* FakeHost::parameterCreationApi() { return offers("creation") ? this : nullptr; }
ParameterRetrievalApi* FakeHost::parameterRetrievalApi() { return offers("retrieval") ? this : nullptr; }
ParameterSettingApi* FakeHost::parameterSettingApi() { return offers("setting") ? this : nullptr; }
// Withholding "setting" takes this interface away too; withholding only "setting6" leaves the
// plain setting interface available.
ParameterSettingApiV6* FakeHost::parameterSettingApiV6() {
  return offers("setting") && offers("setting6") ? this : nullptr;
}
KeyframeApi* FakeHost::keyframeApi() { return offers("keyframes") ? this : nullptr; }
DynamicParameterApi* FakeHost::dynamicParameterApi() { return offers("dynamic") ? this : nullptr; }
CustomParameterActionApi* FakeHost::customParameterActionApi() { return offers("action") ? this : nullptr; }
TimingApi* FakeHost::timingApi() { return offers("timing") ? this : nullptr; }

// Duplicate identifiers are accepted. `refuseId` starts at 0, so an item with identifier 0 is
// refused by default, groups included.
bool FakeHost::add(FakeParam param) {
  if (param.id == refuseId) return false;
  params.push_back(std::move(param));
  return true;
}

namespace {

// Fields not set here keep their FakeParam defaults, so a parameter that isn't a string has no
// text.
FakeParam made(FakeParam::Kind kind, const std::string& name, ParameterId id, std::uint32_t flags) {
  FakeParam p;
  p.kind = kind;
  p.name = name;
  p.id = id;
  p.flags = flags;
  return p;
}

}  // namespace

bool FakeHost::addPopupMenu(const std::string& name, ParameterId id, std::uint32_t defaultValue,
                            const std::vector<std::string>& entries, std::uint32_t flags) {
  FakeParam p = made(FakeParam::Popup, name, id, flags);
  p.entries = entries;
  // The selection shares `integer` with the integer sliders, so getIntValue() and setIntValue()
  // serve both kinds.
  p.integer = static_cast<int>(defaultValue);
  return add(std::move(p));
}

// The two unnamed arguments are the slider's range, which is dropped. The parameter's range is
// recorded but not enforced: setIntValue() stores values outside it unchanged.
bool FakeHost::addIntSlider(const std::string& name, ParameterId id, int defaultValue, int parameterMin,
                            int parameterMax, int, int, int delta, std::uint32_t flags) {
  FakeParam p = made(FakeParam::IntSlider, name, id, flags);
  p.integer = defaultValue;
  p.minimum = parameterMin;
  p.maximum = parameterMax;
  p.delta = delta;
  return add(std::move(p));
}

bool FakeHost::addFloatSlider(const std::string& name, ParameterId id, double defaultValue, double parameterMin,
                              double parameterMax, double, double, double delta, std::uint32_t flags) {
  FakeParam p = made(FakeParam::FloatSlider, name, id, flags);
  p.number = defaultValue;
  p.minimum = parameterMin;
  p.maximum = parameterMax;
  p.delta = delta;
  return add(std::move(p));
}

bool FakeHost::addToggleButton(const std::string& name, ParameterId id, bool defaultValue, std::uint32_t flags) {
  FakeParam p = made(FakeParam::Toggle, name, id, flags);
  p.flag = defaultValue;
  return add(std::move(p));
}

bool FakeHost::addPushButton(const std::string& name, ParameterId id, const std::string& selector,
                             std::uint32_t flags) {
  FakeParam p = made(FakeParam::PushButton, name, id, flags);
  p.selector = selector;
  return add(std::move(p));
}

bool FakeHost::addStringParameter(const std::string& name, ParameterId id, const std::string& defaultValue,
                                  std::uint32_t flags) {
  FakeParam p = made(FakeParam::String, name, id, flags);
  p.text = defaultValue;
  return add(std::move(p));
}

bool FakeHost::startParameterSubGroup(const std::string& name, ParameterId id, std::uint32_t flags) {
  // A refused group leaves no trace in `groups`, as the log entry follows the successful add.
  if (!add(made(FakeParam::Group, name, id, flags))) return false;
  groups.push_back("start " + name);
  return true;
}

bool FakeHost::endParameterSubGroup() {
  groups.emplace_back("end");
  return true;
}

// The kind isn't checked: reading a slider here succeeds and gives its `flag`, false unless
// something set it. On failure `*value` is left untouched.
bool FakeHost::getBoolValue(bool* value, ParameterId id, HostTime) {
  if (!has(id)) return false;
  *value = param(id).flag;
  return true;
}

bool FakeHost::getIntValue(int* value, ParameterId id, HostTime) {
  if (!has(id)) return false;
  *value = param(id).integer;
  return true;
}

bool FakeHost::getFloatValue(double* value, ParameterId id, HostTime) {
  if (!has(id)) return false;
  *value = param(id).number;
  return true;
}

bool FakeHost::getStringParameterValue(std::optional<std::string>* value, ParameterId id) {
  if (!has(id)) return false;
  *value = param(id).text;
  return true;
}

bool FakeHost::setBoolValue(bool value, ParameterId id, HostTime) {
  if (!has(id)) return false;
  // Counted after the check, so a refused write doesn't show in `writes`.
  ++writes;
  param(id).flag = value;
  return true;
}

bool FakeHost::setIntValue(int value, ParameterId id, HostTime) {
  if (!has(id)) return false;
  ++writes;
  param(id).integer = value;
  return true;
}

bool FakeHost::setFloatValue(double value, ParameterId id, HostTime) {
  if (!has(id)) return false;
  ++writes;
  param(id).number = value;
  return true;
}

bool FakeHost::setStringParameterValue(const std::string& value, ParameterId id) {
  // `refuseText` blocks writing only; the old text stays and can still be read.
  if (!has(id) || refuseText.count(id)) return false;
  ++writes;
  param(id).text = value;
  return true;
}

bool FakeHost::addFlags(std::uint32_t flags, ParameterId id) {
  if (!has(id)) return false;
  param(id).flags |= flags;
  return true;
}

bool FakeHost::removeFlags(std::uint32_t flags, ParameterId id) {
  if (!has(id)) return false;
  // Clears just the given bits: removing 2 from flags 6 leaves 4.
  param(id).flags &= ~flags;
  return true;
}

// Success is the empty optional, and a text is the error. Channel 0 is the only one accepted.
std::optional<std::string> FakeHost::keyframeCount(std::uint32_t* count, ParameterId id, std::uint32_t channel) {
  if (!has(id) || channel != 0) return "no such channel";
  *count = param(id).keyframes;
  return std::nullopt;
}

std::uint32_t FakeHost::parameterCount() {
  return static_cast<std::uint32_t>(
      std::count_if(params.begin(), params.end(), [](const FakeParam& p) { return p.kind != FakeParam::Group; }));
}

ParameterId FakeHost::parameterIdAtIndex(std::uint32_t index) {
  for (const FakeParam& p : params) {
    if (p.kind == FakeParam::Group) continue;
    // Compares before decrementing, and groups are skipped without using up an index. With
    // parameter 1, a group and parameter 9, index 1 gives 9; an index past the end gives 0.
    if (index-- == 0) return p.id;
  }
  return 0;
}

std::optional<std::string> FakeHost::setPopupMenuParameter(ParameterId id, const std::vector<std::string>& entries,
                                                           std::uint32_t defaultValue) {
  // Checked first, so the set error is returned even for an unknown identifier, and the entries
  // and the log stay as they were.
  if (popupError) return popupError;
  if (!has(id)) return "no such parameter";
  param(id).entries = entries;
  // The default goes to the log alone; the record's current selection is not changed.
  actions.push_back("menu default " + std::to_string(defaultValue));
  return std::nullopt;
}

void FakeHost::startAction(const void*) { actions.emplace_back("start"); }
HostTime FakeHost::currentTime() { return now; }
void FakeHost::endAction(const void*) { actions.emplace_back("end"); }

// Both values are returned raw, zeros included, so a test can present a rate such as 25/0 that the
// effect has to replace.
std::uint32_t FakeHost::timelineFpsNumeratorForEffect(const void*) { return fpsNumerator; }
std::uint32_t FakeHost::timelineFpsDenominatorForEffect(const void*) { return fpsDenominator; }

}  // namespace orvelune::fxplug::testing
