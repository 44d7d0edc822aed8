#include "ov_app/monotonic_clock.h"

namespace ov_app {

// CLOCK_MONOTONIC stands still while the computer sleeps.
MonotonicClock::MonotonicClock() { clock_gettime(CLOCK_MONOTONIC, &start_); }

double MonotonicClock::now() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double seconds = static_cast<double>(now.tv_sec - start_.tv_sec) +
                         static_cast<double>(now.tv_nsec - start_.tv_nsec) / 1e9;
  return seconds > 0 ? seconds : 0;
}

}  // namespace ov_app
