// SIGTERM (a logout, the service manager) and SIGINT (an interrupt at the
// terminal) reach the event loop as a call on the UI thread. The handler
// only writes the signal's number to a pipe the loop watches: nothing else
// is safe inside it. One instance at a time.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace ov_app {

class TerminationSignals {
 public:
  // `received` runs on the UI thread, once for each signal that arrives.
  explicit TerminationSignals(std::function<void(int signal)> received);
  // The dispositions in force before go back.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the pipe could not be made; the signals then keep their
  // default effect.
  bool installed() const { return notifier_ != nullptr; }

  // Set as the first signal arrives, in the handler itself, before the loop
  // hears of it.
  static const std::atomic<bool>& arrived();

 private:
  void take();

  std::function<void(int)> received_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction before_[2] = {};
};

}  // namespace ov_app
