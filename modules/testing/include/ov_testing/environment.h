// One environment variable, set for a test and restored afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace ov_testing {

// Saves the variable's value on construction and puts it back, or unsets it, on destruction.
class Environment {
 public:
  explicit Environment(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~Environment() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  void set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }

 private:
  // The pointer is kept, not a copy, so the name must outlive this object; a string literal does.
  const char* name_;
  std::optional<std::string> saved_;
};

}  // namespace ov_testing
