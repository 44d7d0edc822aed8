/*
 * Wraps the host's property suite for one handle in three styles of access. The set and get forms
 * pass the status to check() and throw; the try forms return false and note the property name; the
 * find forms return none and note nothing. The try and find forms also accept an empty set, giving
 * up before the suite is touched. On a set with a handle, all of them throw when the host has no
 * property suite.
 */
#include "properties.h"

#include "host.h"
#include "refusals.h"

namespace orvelune::ofx {

namespace {
const OfxPropertySuiteV1& propertySuite() {
  if (!suites().property) throw StatusError(kOfxStatErrMissingHostFeature);
  return *suites().property;
}

// Treats any status but OK as a refusal, whatever its cause, and records the property name, not
// the value or index.
bool taken(OfxStatus status, const char* name) {
  if (status == kOfxStatOK) return true;
  noteRefused(name);
  return false;
}
}  // namespace

void PropertySet::setString(const char* name, std::string_view value, int index) {
  // The copy supplies the terminating null that a string_view may lack.
  const std::string text(value);
  check(propertySuite().propSetString(handle_, name, index, text.c_str()));
}

void PropertySet::setStrings(const char* name, const std::vector<std::string>& values) {
  // Element i goes to index i; a failure throws midway and leaves the earlier elements written.
  for (std::size_t i = 0; i < values.size(); ++i) setString(name, values[i], static_cast<int>(i));
}

void PropertySet::setInt(const char* name, int value, int index) {
  check(propertySuite().propSetInt(handle_, name, index, value));
}

void PropertySet::setDouble(const char* name, double value, int index) {
  check(propertySuite().propSetDouble(handle_, name, index, value));
}

void PropertySet::setPointer(const char* name, void* value, int index) {
  check(propertySuite().propSetPointer(handle_, name, index, value));
}

bool PropertySet::trySetString(const char* name, std::string_view value, int index) {
  // An empty set is not a refusal by the host, so nothing is noted.
  if (!handle_) return false;
  const std::string text(value);
  return taken(propertySuite().propSetString(handle_, name, index, text.c_str()), name);
}

bool PropertySet::trySetStrings(const char* name, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Stops at the first refusal, with the elements before it already written. An empty list makes
    // no host call and returns true.
    if (!trySetString(name, values[i], static_cast<int>(i))) return false;
  }
  return true;
}

bool PropertySet::trySetInt(const char* name, int value, int index) {
  if (!handle_) return false;
  return taken(propertySuite().propSetInt(handle_, name, index, value), name);
}

bool PropertySet::trySetDouble(const char* name, double value, int index) {
  if (!handle_) return false;
  return taken(propertySuite().propSetDouble(handle_, name, index, value), name);
}

std::string PropertySet::getString(const char* name, int index) const {
  char* value = nullptr;
  check(propertySuite().propGetString(handle_, name, index, &value));
  // A null pointer from the host becomes an empty string, since building a std::string from null
  // is undefined.
  return value ? std::string(value) : std::string();
}

int PropertySet::getInt(const char* name, int index) const {
  int value = 0;
  check(propertySuite().propGetInt(handle_, name, index, &value));
  return value;
}

double PropertySet::getDouble(const char* name, int index) const {
  double value = 0.0;
  check(propertySuite().propGetDouble(handle_, name, index, &value));
  return value;
}

void* PropertySet::getPointer(const char* name, int index) const {
  void* value = nullptr;
  check(propertySuite().propGetPointer(handle_, name, index, &value));
  return value;
}

int PropertySet::dimension(const char* name) const {
  int count = 0;
  check(propertySuite().propGetDimension(handle_, name, &count));
  return count;
}

std::optional<std::string> PropertySet::findString(const char* name, int index) const {
  char* value = nullptr;
  // The handle test comes first, so an empty set gives none even when there is no property suite
  // to ask.
  if (!handle_ || propertySuite().propGetString(handle_, name, index, &value) != kOfxStatOK) return std::nullopt;
  return value ? std::string(value) : std::string();
}

std::optional<int> PropertySet::findInt(const char* name, int index) const {
  int value = 0;
  if (!handle_ || propertySuite().propGetInt(handle_, name, index, &value) != kOfxStatOK) return std::nullopt;
  return value;
}

std::optional<double> PropertySet::findDouble(const char* name, int index) const {
  double value = 0.0;
  if (!handle_ || propertySuite().propGetDouble(handle_, name, index, &value) != kOfxStatOK) return std::nullopt;
  return value;
}

std::optional<void*> PropertySet::findPointer(const char* name, int index) const {
  void* value = nullptr;
  // The optional tells a refusal from a stored null: a null pointer the host really holds comes
  // back as a value.
  if (!handle_ || propertySuite().propGetPointer(handle_, name, index, &value) != kOfxStatOK) return std::nullopt;
  return value;
}

}  // namespace orvelune::ofx
