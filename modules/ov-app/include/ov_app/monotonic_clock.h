// The runtime's clock: seconds since it was made, not counting sleep.
#pragma once

#include <ctime>

#include "ov_host/clock.h"

namespace ov_app {

class MonotonicClock final : public ov_host::Clock {
 public:
  MonotonicClock();
  double now() const override;

 private:
  timespec start_{};
};

}  // namespace ov_app
