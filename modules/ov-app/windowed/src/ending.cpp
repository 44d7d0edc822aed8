#include "ov_app/windowed/ending.h"

#include <QCoreApplication>

#include "ov_app/program_start.h"

namespace ov_app {

Ending Ending::process() {
  // exit() rather than quit(): quit() first asks the windows to close, and
  // the main window hands that to the quit flow, which may keep it open.
  return {[](const std::string& message) { ::ov_app::fail(message); }, [] { QCoreApplication::exit(0); }};
}

}  // namespace ov_app
