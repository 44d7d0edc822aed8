// The engine's diagnostics: one formatted line per call to the system log,
// under the bundle identifier and a category ("engine", "preview", "output",
// "live", "audio", "export", "ofx", "ae").
#pragma once

#include <string_view>

namespace orvelune::log {

enum class Level : int {
  Debug = 0,
  Info = 1,
  Default = 2,  // degraded but continuing work
  Error = 3,
};

// Formats with printf rules into 1,024 bytes (longer messages are cut to
// 1,023) and emits it; levels outside 0…3 are dropped.
void write(Level level, const char* category, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Receives entries instead of the system log while installed (tests, hosts
// that collect diagnostics). The sink must outlive its installation.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void entry(Level level, std::string_view category, std::string_view message) = 0;
};

// Installs `sink` (nullptr restores the system log); returns the previous one.
Sink* setSink(Sink* sink);

}  // namespace orvelune::log
