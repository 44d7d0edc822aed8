/*
 * Stops the program with a message when a required global is not installed.
 */
#include "ov_ui/global.h"

#include <cstdio>
#include <cstdlib>

namespace ov_ui {

void missing_global(const char* type_name) {
  std::fprintf(stderr, "orvelune: ui: no global of type %s is installed\n", type_name);
  std::abort();
}

}  // namespace ov_ui
