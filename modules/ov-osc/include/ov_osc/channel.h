// An unbounded channel between threads: any number of senders, one
// receiver. Sending never blocks. The receiver learns when every sender is
// gone; senders learn when the receiver is gone. A wake function, called
// after each send and when the last sender goes, lets the receiving side
// sleep in its own event loop.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ov_osc {

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mutex;
  std::deque<T> items;
  std::size_t senders = 0;
  bool receiver_gone = false;
  std::function<void()> wake;
};
}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { detach(); }

  // False when the receiver is gone; the value is dropped then.
  bool send(T value) const {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->receiver_gone) return false;
      state_->items.push_back(std::move(value));
    }
    if (state_->wake) state_->wake();
    return true;
  }

  bool is_closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->receiver_gone;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> unbounded_channel(std::function<void()> wake);
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) { attach(); }

  void attach() {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  void detach() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last && state_->wake) state_->wake();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  // What a receive found.
  enum class Status { Item, Empty, Closed };

  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // The oldest item; Closed once it is empty and every sender is gone.
  Status try_receive(std::optional<T>& item) {
    std::lock_guard lock(state_->mutex);
    if (state_->items.empty()) return state_->senders == 0 ? Status::Closed : Status::Empty;
    item.emplace(std::move(state_->items.front()));
    state_->items.pop_front();
    return Status::Item;
  }

  // Everything queued, in the order it was sent.
  std::vector<T> drain() {
    std::deque<T> taken;
    {
      std::lock_guard lock(state_->mutex);
      taken.swap(state_->items);
    }
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
  }

  bool senders_gone() const {
    std::lock_guard lock(state_->mutex);
    return state_->senders == 0;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> unbounded_channel(std::function<void()> wake);
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  void close() {
    if (!state_) return;
    std::deque<T> dropped;
    std::lock_guard lock(state_->mutex);
    state_->receiver_gone = true;
    dropped.swap(state_->items);
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// `wake` runs on the sending thread, outside the channel's lock.
template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel(std::function<void()> wake = {}) {
  auto state = std::make_shared<detail::ChannelState<T>>();
  state->wake = std::move(wake);
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace ov_osc
