/*
 * Carries a signal out of its handler and into the Qt event loop through a non-blocking pipe.
 * on_signal leaves a byte, the notifier wakes take(), and take() passes each number to the
 * callback. The handler has no object to reach, so the pipe's write end and the arrival flag are
 * file-level atomics.
 */
#include "termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace ov_app {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

std::atomic<int> write_end{-1};
std::atomic<bool> any_arrived{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set inside a signal handler");

extern "C" void on_signal(int number) {
  // write() may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  any_arrived.store(true, std::memory_order_relaxed);
  const unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe drops the byte: the ones already in it say the same.
  if (const int fd = write_end.load(std::memory_order_relaxed); fd >= 0) (void)!::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> received) : received_(std::move(received)) {
  // Non-blocking at both ends: the handler cannot stall on a full pipe, and take() stops once it
  // is empty.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { take(); });
  // Set before the handlers go in, so the first signal already finds the pipe.
  write_end.store(pipe_[1]);
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &before_[i]);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  // Handlers go back before the descriptors close, or a late signal could write to a reused
  // number.
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &before_[i], nullptr);
  write_end.store(-1);
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

const std::atomic<bool>& TerminationSignals::arrived() { return any_arrived; }

void TerminationSignals::take() {
  unsigned char bytes[16];
  for (;;) {
    const ssize_t got = ::read(pipe_[0], bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) received_(bytes[i]);
  }
}

}  // namespace ov_app
