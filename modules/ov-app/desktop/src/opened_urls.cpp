/*
 * Carries batches of URLs from a sender to a receiver through one queue behind a mutex. Both
 * handles share ownership of the state, so it outlives whichever goes first, and each leaves a
 * flag when it goes. Sending and closing call the wake, after which the consumer takes batches
 * until none is left.
 */
#include "ov_app/desktop/opened_urls.h"

#include <deque>
#include <mutex>

namespace ov_app::desktop {

namespace detail {
struct UrlQueueState {
  std::mutex mutex;
  std::deque<UrlBatch> batches;
  std::function<void()> wake;
  bool sender_gone = false;
  bool receiver_gone = false;
};
}  // namespace detail

namespace {

// The wake runs outside the lock: it may post to another thread that takes
// from the queue at once.
void ring(std::unique_lock<std::mutex>& lock, const std::function<void()>& wake) {
  // Copied while the lock is held, since the receiver may replace or clear the callback as soon as
  // it is released.
  std::function<void()> copy = wake;
  lock.unlock();
  if (copy) copy();
}

}  // namespace

UrlSender& UrlSender::operator=(UrlSender&& other) noexcept {
  if (this != &other) {
    // The queue held so far is closed first, or its receiver would never see an end.
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

UrlSender::~UrlSender() { close(); }

bool UrlSender::send(UrlBatch batch) {
  if (!state_) return false;
  std::unique_lock lock(state_->mutex);
  if (state_->receiver_gone) return false;
  state_->batches.push_back(std::move(batch));
  ring(lock, state_->wake);
  return true;
}

void UrlSender::close() {
  // Emptying the member first makes a second close do nothing, and the local pointer keeps the
  // mutex alive until the wake has run.
  auto state = std::exchange(state_, {});
  if (!state) return;
  std::unique_lock lock(state->mutex);
  state->sender_gone = true;
  ring(lock, state->wake);
}

UrlReceiver& UrlReceiver::operator=(UrlReceiver&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

UrlReceiver::~UrlReceiver() { release(); }

void UrlReceiver::release() {
  auto state = std::exchange(state_, {});
  if (!state) return;
  std::lock_guard lock(state->mutex);
  state->receiver_gone = true;
  state->batches.clear();
  state->wake = nullptr;
}

std::optional<UrlBatch> UrlReceiver::try_next() {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  if (state_->batches.empty()) return std::nullopt;
  UrlBatch batch = std::move(state_->batches.front());
  state_->batches.pop_front();
  return batch;
}

bool UrlReceiver::ended() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->sender_gone && state_->batches.empty();
}

void UrlReceiver::on_wake(std::function<void()> wake) {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  state_->wake = std::move(wake);
  // Batches or a close from before the callback was set would otherwise go unannounced. One call
  // stands for all that wait.
  if (!state_->batches.empty() || state_->sender_gone) ring(lock, state_->wake);
}

std::pair<UrlSender, UrlReceiver> opened_url_queue() {
  auto state = std::make_shared<detail::UrlQueueState>();
  return {UrlSender(state), UrlReceiver(state)};
}

}  // namespace ov_app::desktop
