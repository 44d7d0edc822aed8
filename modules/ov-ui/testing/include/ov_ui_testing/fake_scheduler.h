// A scheduler whose clock moves only when the test says so.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "ov_ui/tasks.h"

namespace ov_ui_testing {

class FakeScheduler final : public ov_ui::Scheduler {
 public:
  // The clock starts at `start` seconds.
  explicit FakeScheduler(double start = 1000.0);

  double now() const override;
  Id start(ov_ui::Duration delay, std::optional<ov_ui::Duration> repeat, std::function<void()> fn) override;
  void cancel(Id id) override;
  bool pending(Id id) const override;
  void post(std::function<void()> fn) override;
  double busy_seconds() const override { return std::chrono::duration<double>(held_).count(); }

  // Moves the clock forward, running every timer that falls due on the way
  // in deadline order (then in start order), and what was posted.
  void advance(ov_ui::Duration by);
  // Runs what was posted and what is due now.
  void run_ready() { advance(ov_ui::Duration::zero()); }
  // The thread is busy elsewhere: the clock moves forward and nothing runs;
  // what fell due meanwhile runs late, at the next advance.
  void hold(ov_ui::Duration by) {
    now_ += by;
    held_ += by;
  }

 private:
  struct Entry {
    ov_ui::Duration deadline;
    std::optional<ov_ui::Duration> repeat;
    std::shared_ptr<std::function<void()>> fn;
  };
  void run_posted();

  ov_ui::Duration start_;
  ov_ui::Duration now_{};
  ov_ui::Duration held_{};
  Id next_id_ = 1;
  std::map<Id, Entry> entries_;
  std::mutex posted_mutex_;
  std::vector<std::function<void()>> posted_;
};

// Installs a fake scheduler for the life of the object.
class ScopedFakeScheduler {
 public:
  ScopedFakeScheduler();
  ~ScopedFakeScheduler();
  FakeScheduler& operator*() { return *scheduler_; }
  FakeScheduler* operator->() { return scheduler_.get(); }

 private:
  std::shared_ptr<FakeScheduler> scheduler_;
};

}  // namespace ov_ui_testing
