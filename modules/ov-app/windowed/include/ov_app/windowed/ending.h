// How the windowed run's tasks end the application: a failure prints one
// line and exits with status 2; a finished timed run quits the event loop.
// Tests put recorders in their place.
#pragma once

#include <functional>
#include <string>

namespace ov_app {

struct Ending {
  // Never returns in the real program.
  std::function<void(const std::string& message)> fail;
  std::function<void()> quit;

  // fail() and QCoreApplication::exit(0).
  static Ending process();
};

}  // namespace ov_app
