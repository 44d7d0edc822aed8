/*
 * Switches the process-wide numeric locale to the first listed one that is installed, and back on
 * destruction.
 */
#include "ov_ui_testing/decimal_comma.h"

#include <clocale>

namespace ov_ui_testing {

// Copied into a string, since a later setlocale call may overwrite the returned buffer.
DecimalCommaLocale::DecimalCommaLocale() : before_(std::setlocale(LC_NUMERIC, nullptr)) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "it_IT.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      name_ = name;
      return;
    }
}

DecimalCommaLocale::~DecimalCommaLocale() { restore(); }

void DecimalCommaLocale::restore() { std::setlocale(LC_NUMERIC, before_.c_str()); }

}  // namespace ov_ui_testing
