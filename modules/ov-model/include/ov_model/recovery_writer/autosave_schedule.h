// When the next recovery copy is due: two seconds after the latest change,
// and at least every thirty seconds while changes keep coming. Times are the
// model clock's monotonic seconds, passed in so that tests can drive it.
#pragma once

#include <optional>

namespace ov_model::recovery_writer {

inline constexpr double kAutosaveDelay = 2.0;
inline constexpr double kRecoveryInterval = 30.0;

class AutosaveSchedule {
 public:
  explicit AutosaveSchedule(double created_at) : recovery_due_at_(created_at + kRecoveryInterval) {}

  // A change at `now` pushes the deadline to `now` + kAutosaveDelay.
  void schedule(double now) {
    autosave_at_ = now + kAutosaveDelay;
    pending_ = true;
  }
  // Drops the deadline (a save, an open or a flush made it moot).
  void cancel() { pending_ = false; }

  // The due test of the service tick. A due copy clears the deadline; the
  // thirty-second limit restarts only when it is what made the copy due.
  bool take_due(double now) {
    if (now >= recovery_due_at_) {
      recovery_due_at_ = now + kRecoveryInterval;
    } else if (!pending_ || now < autosave_at_) {
      return false;
    }
    pending_ = false;
    return true;
  }

  std::optional<double> autosave_at() const { return pending_ ? std::optional(autosave_at_) : std::nullopt; }
  double recovery_due_at() const { return recovery_due_at_; }

 private:
  bool pending_ = false;
  double autosave_at_ = 0;
  double recovery_due_at_;
};

}  // namespace ov_model::recovery_writer
