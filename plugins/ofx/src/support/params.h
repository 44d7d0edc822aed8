// Host parameters: their definitions while an effect is described, and the
// instance's parameters with their values and keyframes.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "properties.h"

namespace orvelune::ofx {

// A parameter being defined. Labels always carry one text three times.
// Only the default and a choice's options are essential: a host that refuses
// any other property leaves the parameter defined without it. A parameter
// the host would not define at all (no properties) takes every call and does
// nothing.
class ParamDefinition {
 public:
  ParamDefinition(std::string name, PropertySet props) : name_(std::move(name)), props_(props) {}
  const std::string& name() const { return name_; }
  PropertySet& properties() { return props_; }
  bool defined() const { return static_cast<bool>(props_); }

  ParamDefinition& labels(std::string_view label);
  ParamDefinition& hint(std::string_view text);
  ParamDefinition& scriptName(std::string_view name);
  ParamDefinition& parent(std::string_view group);
  ParamDefinition& animates(bool on);
  ParamDefinition& evaluateOnChange(bool on);
  ParamDefinition& persistent(bool on);
  ParamDefinition& secret(bool on);
  ParamDefinition& open(bool on);  // groups
  // Numbers.
  ParamDefinition& defaultValue(double value);
  ParamDefinition& defaultInt(int value);
  ParamDefinition& defaultString(std::string_view value);
  ParamDefinition& range(double minimum, double maximum);
  ParamDefinition& displayRange(double minimum, double maximum);
  ParamDefinition& intRange(int minimum, int maximum);
  ParamDefinition& intDisplayRange(int minimum, int maximum);
  ParamDefinition& increment(double step);
  ParamDefinition& digits(int count);
  ParamDefinition& plainDouble();
  ParamDefinition& stringMode(const char* mode);
  ParamDefinition& filePathExists(bool on);
  // Choices: an option with an optional label. Labelled options are listed
  // under the hint, one line each, after a blank line.
  ParamDefinition& option(std::string_view text, std::string_view label = {});

 private:
  void writeHint();

  std::string name_;
  PropertySet props_;
  std::string hint_;
  int options_ = 0;
  std::vector<std::string> labelled_;
};

// The one page every definition is added to, in definition order; nothing
// for hosts without pages.
class PageDefinition {
 public:
  explicit PageDefinition(PropertySet props) : props_(props) {}
  void add(std::string_view child);

 private:
  PropertySet props_;
  int children_ = 0;
};

// An instance's parameter, fetched by name. Hosts differ in which values
// they give and take: a read the host refuses gives none, for the caller to
// read the parameter as it would start; a write the host refuses is noted
// for the log (refusals.h) and dropped. Neither ends the action.
class Param {
 public:
  Param(std::string name, OfxParamHandle handle, PropertySet props)
      : name_(std::move(name)), handle_(handle), props_(props) {}
  virtual ~Param() = default;
  const std::string& name() const { return name_; }
  OfxParamHandle handle() const { return handle_; }
  PropertySet& properties() { return props_; }

  void setEnabled(bool on);
  bool isEnabled() const;
  void setLabels(std::string_view label);
  void setHint(std::string_view hint);
  unsigned keyCount() const;
  std::optional<double> keyTime(unsigned index) const;
  bool hasKeys() const { return keyCount() > 0; }
  void deleteAllKeys();

 protected:
  // Notes `call` when the host refused it.
  static void wrote(OfxStatus status, const char* call);

 private:
  std::string name_;
  OfxParamHandle handle_;
  PropertySet props_;
};

// Boolean, integer and choice parameters carry an int.
class IntParam : public Param {
 public:
  using Param::Param;
  std::optional<int> read() const;
  std::optional<int> readAt(double time) const;
  void setValue(int value);
  void setValueAt(double time, int value);
};
using BooleanParam = IntParam;
using ChoiceParam = IntParam;

class DoubleParam : public Param {
 public:
  using Param::Param;
  std::optional<double> read() const;
  std::optional<double> readAt(double time) const;
  void setValue(double value);
  void setValueAt(double time, double value);
};

class StringParam : public Param {
 public:
  using Param::Param;
  std::optional<std::string> read() const;
  void setValue(std::string_view value);
};

// What `param` holds (at `time`), or `fallback` when the host left it out
// or will not say.
template <class P, class T>
T valueOr(const std::unique_ptr<P>& param, T fallback) {
  if (!param) return fallback;
  const auto value = param->read();
  return value ? static_cast<T>(*value) : fallback;
}
template <class P, class T>
T valueAtOr(const std::unique_ptr<P>& param, double time, T fallback) {
  if (!param) return fallback;
  const auto value = param->readAt(time);
  return value ? static_cast<T>(*value) : fallback;
}

using PushButtonParam = Param;
using GroupParam = Param;

// The parameter set of an effect (descriptor or instance).
class ParamSet {
 public:
  explicit ParamSet(OfxParamSetHandle handle = nullptr) : handle_(handle) {}
  OfxParamSetHandle handle() const { return handle_; }

  // Defines a parameter; one of a type the host lacks is left out: the
  // definition is empty and the name is kept in absent().
  ParamDefinition define(const char* type, std::string_view name);
  PageDefinition definePage(std::string_view name);

  // An instance's parameter, or none when it was left out or the host does
  // not know it.
  template <class P>
  std::unique_ptr<P> find(std::string_view name) const {
    OfxParamHandle param = nullptr;
    PropertySet props;
    if (!findHandle(name, param, props)) return nullptr;
    return std::make_unique<P>(std::string(name), param, props);
  }

  // The parameters left out while describing, or, for an instance, those of
  // its description; an instance never asks the host for them.
  const std::set<std::string, std::less<>>& absent() const { return absent_; }
  void setAbsent(std::set<std::string, std::less<>> names) { absent_ = std::move(names); }

  void beginEditBlock(std::string_view name);
  void endEditBlock();

 private:
  bool findHandle(std::string_view name, OfxParamHandle& param, PropertySet& props) const;
  // The properties of a new parameter, or none when the host lacks its type.
  PropertySet defineHandle(const char* type, std::string_view name);

  OfxParamSetHandle handle_;
  std::set<std::string, std::less<>> absent_;
};

}  // namespace orvelune::ofx
