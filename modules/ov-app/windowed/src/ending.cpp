#include "ov_app/windowed/ending.h"

#include <QCoreApplication>

#include "ov_app/program_start.h"

namespace ov_app {

Ending Ending::process() {
  return {[](const std::string& message) { ::ov_app::fail(message); }, [] { QCoreApplication::quit(); }};
}

}  // namespace ov_app
