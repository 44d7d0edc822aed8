// Ctrl+C (SIGINT) and SIGTERM during a run without a window. The handler
// only notes which signal came, so that the run can stop its export, take
// away what the export left and end with the status a shell gives a run
// ended by that signal. A second signal while it cleans up ends the process
// at once. One instance at a time.
#pragma once

#include <signal.h>

namespace ov_app {

class Interruption {
 public:
  Interruption();
  // The dispositions in force before go back.
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // The signal that came; 0 while none has.
  int signal() const;
  // 128 + the signal: 130 for SIGINT, 143 for SIGTERM.
  int status() const { return 128 + signal(); }

 private:
  struct sigaction before_[2] = {};
};

}  // namespace ov_app
