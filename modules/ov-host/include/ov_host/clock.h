// The application's monotonic clock.
#pragma once

namespace ov_host {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary start; never goes back.
  virtual double now() const = 0;
};

}  // namespace ov_host
