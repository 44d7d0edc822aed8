// The application takes its locale from the environment; tests that hold
// numbers to a point switch the C library's numeric locale to one that
// writes a decimal comma, where such a locale is installed.
#pragma once

#include <string>

namespace ov_ui_testing {

class DecimalCommaLocale {
 public:
  DecimalCommaLocale();
  ~DecimalCommaLocale();
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // The locale in force, or null where none with a comma is installed.
  const char* name() const { return name_; }
  // Puts the numeric locale back before the object goes.
  void restore();

 private:
  std::string before_;
  const char* name_ = nullptr;
};

}  // namespace ov_ui_testing
