/*
 * Defines parameters on a descriptor and reads or writes them on an instance, passing the calls on
 * to the host's property and parameter suites. ParamSet asks the host for handles and wraps them:
 * define() yields a ParamDefinition whose chained calls fill in properties, while find() relies on
 * findHandle() to build a Param. Names the host would not define collect in absent_, which
 * findHandle() consults before asking the host. Refused optional properties and value writes go to
 * the refusal record of the running action, whereas a refused default or choice option throws.
 */
#include "params.h"

#include "host.h"
#include "refusals.h"

namespace orvelune::ofx {

namespace {
const OfxParameterSuiteV1& parameterSuite() {
  // Throws here rather than returning null, so callers can use the reference at once; the error
  // becomes the status of the action.
  if (!suites().parameter) throw StatusError(kOfxStatErrMissingHostFeature);
  return *suites().parameter;
}

// The value the host gives through `get` (the suite's getter with its
// arguments bound), or none when it refuses.
template <class T, class Get>
std::optional<T> asked(Get get) {
  // The suite's value getters take variadic arguments, so the compiler cannot check the pointer
  // type; T has to match what the parameter stores, int for choices and booleans, double for
  // doubles, char* for strings.
  T value{};
  if (get(&value) != kOfxStatOK) return std::nullopt;
  return value;
}
}  // namespace

ParamDefinition& ParamDefinition::labels(std::string_view label) {
  props_.trySetString(kOfxPropLabel, label);
  props_.trySetString(kOfxPropShortLabel, label);
  props_.trySetString(kOfxPropLongLabel, label);
  return *this;
}

ParamDefinition& ParamDefinition::hint(std::string_view text) {
  hint_ = text;
  writeHint();
  return *this;
}

void ParamDefinition::writeHint() {
  // Skips building the text when there is no property set to write it to.
  if (!defined()) return;
  // Rebuilt in full from hint_ and labelled_ each time, so hint() and option() may come in either
  // order. Hint "Mode" with options "a" labelled "Fast" and "b" labelled "Slow" gives "Mode", an
  // empty line, then "a: Fast" and "b: Slow" on lines of their own.
  std::string text = hint_;
  if (!labelled_.empty()) {
    text += "\n\n";
    for (std::size_t i = 0; i < labelled_.size(); ++i) {
      if (i) text += "\n";
      text += labelled_[i];
    }
  }
  props_.trySetString(kOfxParamPropHint, text);
}

ParamDefinition& ParamDefinition::scriptName(std::string_view name) {
  props_.trySetString(kOfxParamPropScriptName, name);
  return *this;
}

ParamDefinition& ParamDefinition::parent(std::string_view group) {
  props_.trySetString(kOfxParamPropParent, group);
  return *this;
}

ParamDefinition& ParamDefinition::animates(bool on) {
  props_.trySetInt(kOfxParamPropAnimates, on);
  return *this;
}

ParamDefinition& ParamDefinition::evaluateOnChange(bool on) {
  props_.trySetInt(kOfxParamPropEvaluateOnChange, on);
  return *this;
}

ParamDefinition& ParamDefinition::persistent(bool on) {
  props_.trySetInt(kOfxParamPropPersistant, on);
  return *this;
}

ParamDefinition& ParamDefinition::secret(bool on) {
  props_.trySetInt(kOfxParamPropSecret, on);
  return *this;
}

ParamDefinition& ParamDefinition::open(bool on) {
  props_.trySetInt(kOfxParamPropGroupOpen, on);
  return *this;
}

ParamDefinition& ParamDefinition::defaultValue(double value) {
  // setDouble() throws on failure and does not test for a null handle, unlike the try forms, so an
  // undefined parameter has to be turned away here. The same guard stands in the other default
  // setters and in option().
  if (!defined()) return *this;
  props_.setDouble(kOfxParamPropDefault, value);
  return *this;
}

ParamDefinition& ParamDefinition::defaultInt(int value) {
  if (!defined()) return *this;
  props_.setInt(kOfxParamPropDefault, value);
  return *this;
}

ParamDefinition& ParamDefinition::defaultString(std::string_view value) {
  if (!defined()) return *this;
  props_.setString(kOfxParamPropDefault, value);
  return *this;
}

ParamDefinition& ParamDefinition::range(double minimum, double maximum) {
  // The two bounds are written independently: a host may take one and refuse the other, and the
  // refused one is noted.
  props_.trySetDouble(kOfxParamPropMin, minimum);
  props_.trySetDouble(kOfxParamPropMax, maximum);
  return *this;
}

ParamDefinition& ParamDefinition::displayRange(double minimum, double maximum) {
  props_.trySetDouble(kOfxParamPropDisplayMin, minimum);
  props_.trySetDouble(kOfxParamPropDisplayMax, maximum);
  return *this;
}

ParamDefinition& ParamDefinition::intRange(int minimum, int maximum) {
  props_.trySetInt(kOfxParamPropMin, minimum);
  props_.trySetInt(kOfxParamPropMax, maximum);
  return *this;
}

ParamDefinition& ParamDefinition::intDisplayRange(int minimum, int maximum) {
  props_.trySetInt(kOfxParamPropDisplayMin, minimum);
  props_.trySetInt(kOfxParamPropDisplayMax, maximum);
  return *this;
}

ParamDefinition& ParamDefinition::increment(double step) {
  props_.trySetDouble(kOfxParamPropIncrement, step);
  return *this;
}

ParamDefinition& ParamDefinition::digits(int count) {
  props_.trySetInt(kOfxParamPropDigits, count);
  return *this;
}

ParamDefinition& ParamDefinition::plainDouble() {
  props_.trySetString(kOfxParamPropDoubleType, kOfxParamDoubleTypePlain);
  return *this;
}

ParamDefinition& ParamDefinition::stringMode(const char* mode) {
  props_.trySetString(kOfxParamPropStringMode, mode);
  return *this;
}

ParamDefinition& ParamDefinition::filePathExists(bool on) {
  props_.trySetInt(kOfxParamPropStringFilePathExists, on);
  return *this;
}

ParamDefinition& ParamDefinition::option(std::string_view text, std::string_view label) {
  if (!defined()) return *this;
  // Options are numbered from 0 in call order, and that position is the int a ChoiceParam later
  // reads and writes, so reordering the calls changes what a stored value means.
  props_.setString(kOfxParamPropChoiceOption, text, options_++);
  if (!label.empty()) {
    std::string line(text);
    line.append(": ").append(label);
    labelled_.push_back(std::move(line));
    // Written again after each labelled option, so the hint is complete whichever option turns out
    // to be the last.
    writeHint();
  }
  return *this;
}

void PageDefinition::add(std::string_view child) {
  // The index moves on only when the host took the child, which keeps the list free of gaps: if
  // the second of three children is refused, the third is written at index 1.
  if (props_.trySetString(kOfxParamPropPageChild, child, children_)) ++children_;
}

void Param::setEnabled(bool on) { props_.trySetInt(kOfxParamPropEnabled, on); }

// A host that does not answer counts as enabled.
bool Param::isEnabled() const { return props_.findInt(kOfxParamPropEnabled).value_or(1) != 0; }

void Param::setLabels(std::string_view label) {
  props_.trySetString(kOfxPropLabel, label);
  props_.trySetString(kOfxPropShortLabel, label);
  props_.trySetString(kOfxPropLongLabel, label);
}

void Param::setHint(std::string_view hint) { props_.trySetString(kOfxParamPropHint, hint); }

unsigned Param::keyCount() const {
  // Parameters that cannot animate may refuse the question: no keys.
  unsigned count = 0;
  return parameterSuite().paramGetNumKeys(handle_, &count) == kOfxStatOK ? count : 0;
}

std::optional<double> Param::keyTime(unsigned index) const {
  double time = 0.0;
  // A refusal, for instance of an index the host does not accept, gives none instead of ending the
  // action.
  if (parameterSuite().paramGetKeyTime(handle_, index, &time) != kOfxStatOK) return std::nullopt;
  return time;
}

void Param::deleteAllKeys() { wrote(parameterSuite().paramDeleteAllKeys(handle()), "paramDeleteAllKeys"); }

void Param::wrote(OfxStatus status, const char* call) {
  // The note finds its record through the thread's running action, which is why this can be static
  // and needs no link to the effect.
  if (status != kOfxStatOK) noteRefused(call);
}

std::optional<int> IntParam::read() const {
  return asked<int>([&](int* v) { return parameterSuite().paramGetValue(handle(), v); });
}

std::optional<int> IntParam::readAt(double time) const {
  return asked<int>([&](int* v) { return parameterSuite().paramGetValueAtTime(handle(), time, v); });
}

void IntParam::setValue(int value) { wrote(parameterSuite().paramSetValue(handle(), value), "paramSetValue"); }

void IntParam::setValueAt(double time, int value) {
  wrote(parameterSuite().paramSetValueAtTime(handle(), time, value), "paramSetValueAtTime");
}

std::optional<double> DoubleParam::read() const {
  return asked<double>([&](double* v) { return parameterSuite().paramGetValue(handle(), v); });
}

std::optional<double> DoubleParam::readAt(double time) const {
  return asked<double>([&](double* v) { return parameterSuite().paramGetValueAtTime(handle(), time, v); });
}

void DoubleParam::setValue(double value) { wrote(parameterSuite().paramSetValue(handle(), value), "paramSetValue"); }

void DoubleParam::setValueAt(double time, double value) {
  wrote(parameterSuite().paramSetValueAtTime(handle(), time, value), "paramSetValueAtTime");
}

std::optional<std::string> StringParam::read() const {
  // The host hands out a pointer to its own text, so it is copied into a std::string straight
  // away. A null pointer with a good status reads as an empty string; only a refusal gives none.
  const std::optional<char*> text =
      asked<char*>([&](char** v) { return parameterSuite().paramGetValue(handle(), v); });
  if (!text) return std::nullopt;
  return *text ? std::string(*text) : std::string();
}

void StringParam::setValue(std::string_view value) {
  // A string_view need not end in a null character, and the suite expects a C string.
  const std::string text(value);
  wrote(parameterSuite().paramSetValue(handle(), text.c_str()), "paramSetValue");
}

PropertySet ParamSet::defineHandle(const char* type, std::string_view name) {
  const std::string text(name);
  OfxPropertySetHandle props = nullptr;
  const OfxStatus status = parameterSuite().paramDefine(handle_, type, text.c_str(), &props);
  if (status == kOfxStatOK && props) return PropertySet(props);
  // A type the host does not know or support; anything else is a fault.
  if (status != kOfxStatErrUnknown && status != kOfxStatErrUnsupported && status != kOfxStatErrMissingHostFeature) {
    // An OK status without a property set is treated as a bad handle and throws; any other status
    // that reaches this point throws as itself.
    check(status == kOfxStatOK ? kOfxStatErrBadHandle : status);
  }
  // The type is what gets noted, so several parameters of one missing type make a single log
  // entry, while absent_ keeps each parameter's own name.
  noteRefused(type);
  absent_.insert(text);
  return PropertySet();
}

ParamDefinition ParamSet::define(const char* type, std::string_view name) {
  // With empty properties the definition is still returned, so a chain of calls needs no test for
  // a missing type.
  return ParamDefinition(std::string(name), defineHandle(type, name));
}

PageDefinition ParamSet::definePage(std::string_view name) { return PageDefinition(defineHandle(kOfxParamTypePage, name)); }

bool ParamSet::findHandle(std::string_view name, OfxParamHandle& param, PropertySet& props) const {
  // Names left out of the description are answered without a host call. The outputs are meaningful
  // only when the result is true.
  if (absent_.find(name) != absent_.end()) return false;
  const std::string text(name);
  OfxPropertySetHandle handle = nullptr;
  const OfxStatus status = parameterSuite().paramGetHandle(handle_, text.c_str(), &param, &handle);
  // A host that described the effect earlier, in another process, and left
  // the parameter out then.
  if (status == kOfxStatErrUnknown) return false;
  // Other failures are not taken for a missing parameter; they throw and end the action.
  check(status);
  props = PropertySet(handle);
  return true;
}

void ParamSet::beginEditBlock(std::string_view name) {
  const std::string text(name);
  // The status is dropped, so a host that refuses edit blocks does not stop the edits themselves.
  // A matching endEditBlock() closes the block.
  parameterSuite().paramEditBegin(handle_, text.c_str());
}

void ParamSet::endEditBlock() { parameterSuite().paramEditEnd(handle_); }

}  // namespace orvelune::ofx
