// One-shot reply channels: a requester waits for exactly one answer. Sending
// never blocks, and an answer whose receiver has gone is dropped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace ov_model::oneshot {

namespace detail {
template <class T>
struct Cell {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<T> value;
  bool sender_gone = false;
};
}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender() = default;
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    close();
    cell_ = std::move(other.cell_);
    return *this;
  }
  ~Sender() { close(); }

  // Answers once; later calls and a gone receiver are ignored.
  void send(T value) {
    auto cell = std::exchange(cell_, {});
    if (!cell) return;
    {
      std::lock_guard lock(cell->mutex);
      cell->value = std::move(value);
      cell->sender_gone = true;
    }
    cell->ready.notify_all();
  }

  // A receiver could still take an answer.
  bool open() const { return cell_ && cell_.use_count() > 1; }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Sender(std::shared_ptr<detail::Cell<T>> cell) : cell_(std::move(cell)) {}

  void close() {
    auto cell = std::exchange(cell_, {});
    if (!cell) return;
    {
      std::lock_guard lock(cell->mutex);
      cell->sender_gone = true;
    }
    cell->ready.notify_all();
  }

  std::shared_ptr<detail::Cell<T>> cell_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;

  // The answer, or none when the sender went away without one.
  std::optional<T> wait() {
    if (!cell_) return std::nullopt;
    std::unique_lock lock(cell_->mutex);
    cell_->ready.wait(lock, [&] { return cell_->sender_gone; });
    return std::move(cell_->value);
  }

  // Like wait, but gives up at the deadline: the outer none means that
  // neither an answer nor the sender's end came in time.
  std::optional<std::optional<T>> wait_until(std::chrono::steady_clock::time_point deadline) {
    if (!cell_) return std::optional<T>();
    std::unique_lock lock(cell_->mutex);
    if (!cell_->ready.wait_until(lock, deadline, [&] { return cell_->sender_gone; })) return std::nullopt;
    return std::move(cell_->value);
  }

  // The answer if it has arrived.
  std::optional<T> try_take() {
    if (!cell_) return std::nullopt;
    std::lock_guard lock(cell_->mutex);
    return std::exchange(cell_->value, std::nullopt);
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Receiver(std::shared_ptr<detail::Cell<T>> cell) : cell_(std::move(cell)) {}

  std::shared_ptr<detail::Cell<T>> cell_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto cell = std::make_shared<detail::Cell<T>>();
  return {Sender<T>(cell), Receiver<T>(cell)};
}

}  // namespace ov_model::oneshot
