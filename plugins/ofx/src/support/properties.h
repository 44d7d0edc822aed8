// A host property set. Reads and writes that fail throw StatusError, except
// the "try" and "find" forms, for properties a host may not know: a write the
// host refuses is noted for the log (refusals.h) and the caller goes on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/ofx/api.h"

namespace orvelune::ofx {

class PropertySet {
 public:
  PropertySet() = default;
  explicit PropertySet(OfxPropertySetHandle handle) : handle_(handle) {}
  OfxPropertySetHandle handle() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  void setString(const char* name, std::string_view value, int index = 0);
  void setStrings(const char* name, const std::vector<std::string>& values);
  void setInt(const char* name, int value, int index = 0);
  void setDouble(const char* name, double value, int index = 0);
  void setPointer(const char* name, void* value, int index = 0);
  bool trySetString(const char* name, std::string_view value, int index = 0);
  bool trySetStrings(const char* name, const std::vector<std::string>& values);
  bool trySetInt(const char* name, int value, int index = 0);
  bool trySetDouble(const char* name, double value, int index = 0);

  std::string getString(const char* name, int index = 0) const;
  int getInt(const char* name, int index = 0) const;
  double getDouble(const char* name, int index = 0) const;
  void* getPointer(const char* name, int index = 0) const;
  int dimension(const char* name) const;

  std::optional<std::string> findString(const char* name, int index = 0) const;
  std::optional<int> findInt(const char* name, int index = 0) const;
  std::optional<double> findDouble(const char* name, int index = 0) const;
  std::optional<void*> findPointer(const char* name, int index = 0) const;

 private:
  OfxPropertySetHandle handle_ = nullptr;
};

}  // namespace orvelune::ofx
