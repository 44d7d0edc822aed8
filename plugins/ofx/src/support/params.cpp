#include "params.h"

#include "host.h"

namespace orvelune::ofx {

namespace {
const OfxParameterSuiteV1& parameterSuite() {
  if (!suites().parameter) throw StatusError(kOfxStatErrMissingHostFeature);
  return *suites().parameter;
}
}  // namespace

ParamDefinition& ParamDefinition::labels(std::string_view label) {
  props_.setString(kOfxPropLabel, label);
  props_.setString(kOfxPropShortLabel, label);
  props_.setString(kOfxPropLongLabel, label);
  return *this;
}

ParamDefinition& ParamDefinition::hint(std::string_view text) {
  hint_ = text;
  writeHint();
  return *this;
}

void ParamDefinition::writeHint() {
  std::string text = hint_;
  if (!labelled_.empty()) {
    text += "\n\n";
    for (std::size_t i = 0; i < labelled_.size(); ++i) {
      if (i) text += "\n";
      text += labelled_[i];
    }
  }
  props_.setString(kOfxParamPropHint, text);
}

ParamDefinition& ParamDefinition::scriptName(std::string_view name) {
  props_.setString(kOfxParamPropScriptName, name);
  return *this;
}

ParamDefinition& ParamDefinition::parent(std::string_view group) {
  props_.setString(kOfxParamPropParent, group);
  return *this;
}

ParamDefinition& ParamDefinition::animates(bool on) {
  props_.setInt(kOfxParamPropAnimates, on);
  return *this;
}

ParamDefinition& ParamDefinition::evaluateOnChange(bool on) {
  props_.setInt(kOfxParamPropEvaluateOnChange, on);
  return *this;
}

ParamDefinition& ParamDefinition::persistent(bool on) {
  props_.setInt(kOfxParamPropPersistant, on);
  return *this;
}

ParamDefinition& ParamDefinition::secret(bool on) {
  props_.setInt(kOfxParamPropSecret, on);
  return *this;
}

ParamDefinition& ParamDefinition::open(bool on) {
  props_.setInt(kOfxParamPropGroupOpen, on);
  return *this;
}

ParamDefinition& ParamDefinition::defaultValue(double value) {
  props_.setDouble(kOfxParamPropDefault, value);
  return *this;
}

ParamDefinition& ParamDefinition::defaultInt(int value) {
  props_.setInt(kOfxParamPropDefault, value);
  return *this;
}

ParamDefinition& ParamDefinition::defaultString(std::string_view value) {
  props_.setString(kOfxParamPropDefault, value);
  return *this;
}

ParamDefinition& ParamDefinition::range(double minimum, double maximum) {
  props_.setDouble(kOfxParamPropMin, minimum);
  props_.setDouble(kOfxParamPropMax, maximum);
  return *this;
}

ParamDefinition& ParamDefinition::displayRange(double minimum, double maximum) {
  props_.setDouble(kOfxParamPropDisplayMin, minimum);
  props_.setDouble(kOfxParamPropDisplayMax, maximum);
  return *this;
}

ParamDefinition& ParamDefinition::intRange(int minimum, int maximum) {
  props_.setInt(kOfxParamPropMin, minimum);
  props_.setInt(kOfxParamPropMax, maximum);
  return *this;
}

ParamDefinition& ParamDefinition::intDisplayRange(int minimum, int maximum) {
  props_.setInt(kOfxParamPropDisplayMin, minimum);
  props_.setInt(kOfxParamPropDisplayMax, maximum);
  return *this;
}

ParamDefinition& ParamDefinition::increment(double step) {
  props_.setDouble(kOfxParamPropIncrement, step);
  return *this;
}

ParamDefinition& ParamDefinition::digits(int count) {
  props_.setInt(kOfxParamPropDigits, count);
  return *this;
}

ParamDefinition& ParamDefinition::plainDouble() {
  props_.setString(kOfxParamPropDoubleType, kOfxParamDoubleTypePlain);
  return *this;
}

ParamDefinition& ParamDefinition::stringMode(const char* mode) {
  props_.setString(kOfxParamPropStringMode, mode);
  return *this;
}

ParamDefinition& ParamDefinition::filePathExists(bool on) {
  props_.setInt(kOfxParamPropStringFilePathExists, on);
  return *this;
}

ParamDefinition& ParamDefinition::option(std::string_view text, std::string_view label) {
  props_.setString(kOfxParamPropChoiceOption, text, options_++);
  if (!label.empty()) {
    std::string line(text);
    line.append(": ").append(label);
    labelled_.push_back(std::move(line));
    writeHint();
  }
  return *this;
}

void PageDefinition::add(std::string_view child) { props_.setString(kOfxParamPropPageChild, child, children_++); }

void Param::setEnabled(bool on) { props_.setInt(kOfxParamPropEnabled, on); }

bool Param::isEnabled() const { return props_.getInt(kOfxParamPropEnabled) != 0; }

void Param::setLabels(std::string_view label) {
  props_.setString(kOfxPropLabel, label);
  props_.setString(kOfxPropShortLabel, label);
  props_.setString(kOfxPropLongLabel, label);
}

void Param::setHint(std::string_view hint) { props_.setString(kOfxParamPropHint, hint); }

unsigned Param::keyCount() const {
  // Parameters that cannot animate may refuse the question: no keys.
  unsigned count = 0;
  return parameterSuite().paramGetNumKeys(handle_, &count) == kOfxStatOK ? count : 0;
}

double Param::keyTime(unsigned index) const {
  double time = 0.0;
  check(parameterSuite().paramGetKeyTime(handle_, index, &time));
  return time;
}

void Param::deleteAllKeys() { check(parameterSuite().paramDeleteAllKeys(handle())); }

int IntParam::value() const {
  int v = 0;
  check(parameterSuite().paramGetValue(handle(), &v));
  return v;
}

int IntParam::valueAt(double time) const {
  int v = 0;
  check(parameterSuite().paramGetValueAtTime(handle(), time, &v));
  return v;
}

void IntParam::setValue(int value) { check(parameterSuite().paramSetValue(handle(), value)); }

void IntParam::setValueAt(double time, int value) { check(parameterSuite().paramSetValueAtTime(handle(), time, value)); }

double DoubleParam::value() const {
  double v = 0.0;
  check(parameterSuite().paramGetValue(handle(), &v));
  return v;
}

double DoubleParam::valueAt(double time) const {
  double v = 0.0;
  check(parameterSuite().paramGetValueAtTime(handle(), time, &v));
  return v;
}

void DoubleParam::setValue(double value) { check(parameterSuite().paramSetValue(handle(), value)); }

void DoubleParam::setValueAt(double time, double value) { check(parameterSuite().paramSetValueAtTime(handle(), time, value)); }

std::string StringParam::value() const {
  char* v = nullptr;
  check(parameterSuite().paramGetValue(handle(), &v));
  return v ? std::string(v) : std::string();
}

void StringParam::setValue(std::string_view value) {
  const std::string text(value);
  check(parameterSuite().paramSetValue(handle(), text.c_str()));
}

ParamDefinition ParamSet::define(const char* type, std::string_view name) {
  const std::string text(name);
  OfxPropertySetHandle props = nullptr;
  check(parameterSuite().paramDefine(handle_, type, text.c_str(), &props));
  return ParamDefinition(text, PropertySet(props));
}

PageDefinition ParamSet::definePage(std::string_view name) {
  const std::string text(name);
  OfxPropertySetHandle props = nullptr;
  check(parameterSuite().paramDefine(handle_, kOfxParamTypePage, text.c_str(), &props));
  return PageDefinition(PropertySet(props));
}

PropertySet ParamSet::fetchHandle(std::string_view name, OfxParamHandle& param) const {
  const std::string text(name);
  OfxPropertySetHandle props = nullptr;
  check(parameterSuite().paramGetHandle(handle_, text.c_str(), &param, &props));
  return PropertySet(props);
}

void ParamSet::beginEditBlock(std::string_view name) {
  const std::string text(name);
  parameterSuite().paramEditBegin(handle_, text.c_str());
}

void ParamSet::endEditBlock() { parameterSuite().paramEditEnd(handle_); }

}  // namespace orvelune::ofx
