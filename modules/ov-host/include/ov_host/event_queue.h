// An unbounded queue between threads: any number of senders, one receiver.
// Sending never blocks; once the receiver is gone, whatever is sent is
// dropped.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ov_host {

namespace detail {
template <class T>
struct Channel {
  std::mutex mutex;
  std::deque<T> items;
  bool receiver_gone = false;
  std::function<void()> wake;
};
}  // namespace detail

template <class T>
class Sender;
template <class T>
class Receiver;

// `wake`, when given, is called on the sending thread after a send that
// found the queue empty, outside the queue's lock: the receiver drains
// everything at each wake, so one wake per batch is enough. It must not
// block.
template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel(std::function<void()> wake = {});

// Copies send into the same queue.
template <class T>
class Sender {
 public:
  // False when the receiver is gone and the value was dropped.
  bool send(T value) const {
    bool first = false;
    {
      std::lock_guard lock(channel_->mutex);
      if (channel_->receiver_gone) return false;
      first = channel_->items.empty();
      channel_->items.push_back(std::move(value));
    }
    if (first && channel_->wake) channel_->wake();
    return true;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> unbounded_channel(std::function<void()>);
  explicit Sender(std::shared_ptr<detail::Channel<T>> channel) : channel_(std::move(channel)) {}
  std::shared_ptr<detail::Channel<T>> channel_;
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      channel_ = std::move(other.channel_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  std::optional<T> try_receive() {
    std::lock_guard lock(channel_->mutex);
    if (channel_->items.empty()) return std::nullopt;
    T value = std::move(channel_->items.front());
    channel_->items.pop_front();
    return value;
  }

  // Everything queued, in the order it was sent.
  std::vector<T> drain() {
    std::deque<T> taken;
    {
      std::lock_guard lock(channel_->mutex);
      taken.swap(channel_->items);
    }
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> unbounded_channel(std::function<void()>);
  explicit Receiver(std::shared_ptr<detail::Channel<T>> channel) : channel_(std::move(channel)) {}

  void close() {
    if (!channel_) return;
    std::lock_guard lock(channel_->mutex);
    channel_->receiver_gone = true;
    channel_->items.clear();
  }

  std::shared_ptr<detail::Channel<T>> channel_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel(std::function<void()> wake) {
  auto channel = std::make_shared<detail::Channel<T>>();
  channel->wake = std::move(wake);
  return {Sender<T>(channel), Receiver<T>(channel)};
}

}  // namespace ov_host
