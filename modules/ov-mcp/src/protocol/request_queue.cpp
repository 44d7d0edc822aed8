/*
 * Passes requests from senders to a receiver through one shared state guarded by a mutex. A send
 * queues the request and then calls the notify callback; the receiver takes requests out in order
 * without blocking. Closing the receiver makes later sends return false and destroys what still
 * waits.
 */
#include <deque>
#include <mutex>

#include "ov_mcp/request.h"

namespace ov_mcp {
namespace detail {

struct RequestQueueState {
  std::mutex mutex;
  std::deque<Request> requests;
  std::function<void()> notify;
  bool closed = false;
};

}  // namespace detail

bool RequestSender::send(Request request) const {
  if (!state_) return false;
  // Copied under the lock because on_arrival or close may replace it meanwhile; a copy already
  // taken can therefore still run after close.
  std::function<void()> notify;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return false;
    state_->requests.push_back(std::move(request));
    notify = state_->notify;
  }
  // Outside the lock: the notification may post to another thread's queue.
  if (notify) notify();
  return true;
}

RequestReceiver& RequestReceiver::operator=(RequestReceiver&& other) noexcept {
  if (this != &other) {
    // The queue held so far must be closed, or its senders would go on filling it.
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

RequestReceiver::~RequestReceiver() { close(); }

void RequestReceiver::close() {
  if (!state_) return;
  std::deque<Request> abandoned;
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->notify = nullptr;
    abandoned.swap(state_->requests);
  }
  state_.reset();
  // The replies close here, outside the lock.
}

std::optional<Request> RequestReceiver::try_receive() {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  if (state_->requests.empty()) return std::nullopt;
  Request request = std::move(state_->requests.front());
  state_->requests.pop_front();
  return request;
}

// Requests already queued do not trigger the callback; drain them with try_receive.
void RequestReceiver::on_arrival(std::function<void()> notify) {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->notify = std::move(notify);
}

std::pair<RequestSender, RequestReceiver> request_queue() {
  auto state = std::make_shared<detail::RequestQueueState>();
  return {RequestSender(state), RequestReceiver(state)};
}

}  // namespace ov_mcp
