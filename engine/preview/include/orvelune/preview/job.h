// A piece of background work that says how far it got and can be asked to
// stop: the handle of a thumbnail job. Any thread may read it or cancel it;
// the work looks at the flag between its steps.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvelune::preview {

class Job {
 public:
  explicit Job(std::int64_t totalUnitCount) : total_(totalUnitCount) {}
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  std::int64_t totalUnitCount() const { return total_; }
  std::int64_t completedUnitCount() const { return completed_.load(); }
  void setCompletedUnitCount(std::int64_t count) { completed_.store(count); }

  void cancel() { cancelled_.store(true); }
  bool isCancelled() const { return cancelled_.load(); }

 private:
  const std::int64_t total_;
  std::atomic<std::int64_t> completed_{0};
  std::atomic<bool> cancelled_{false};
};

}  // namespace orvelune::preview
