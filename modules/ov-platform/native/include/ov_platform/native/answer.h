// The answer of a native dialog: sent once on the UI thread, taken by the
// caller when it comes, so that no caller waits for the user. An answer
// whose receiver is gone is dropped. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ov_platform::native {

namespace detail {
template <class T>
struct AnswerState {
  std::optional<T> value;
  std::function<void(T)> consumer;
  bool sent = false;
  bool receiver_gone = false;
};
}  // namespace detail

template <class T>
class AnswerReceiver;

template <class T>
class AnswerSender {
 public:
  AnswerSender() = default;
  AnswerSender(AnswerSender&&) noexcept = default;
  AnswerSender& operator=(AnswerSender&&) noexcept = default;
  AnswerSender(const AnswerSender&) = delete;
  AnswerSender& operator=(const AnswerSender&) = delete;

  // The first answer counts; later ones, and one nobody waits for, are
  // dropped.
  void send(T value) {
    auto state = std::exchange(state_, {});
    if (!state || state->sent || state->receiver_gone) return;
    state->sent = true;
    if (state->consumer) {
      auto consumer = std::move(state->consumer);
      consumer(std::move(value));
    } else {
      state->value = std::move(value);
    }
  }
  bool open() const { return state_ && !state_->sent && !state_->receiver_gone; }

 private:
  template <class U>
  friend std::pair<AnswerSender<U>, AnswerReceiver<U>> answer_channel();
  explicit AnswerSender(std::shared_ptr<detail::AnswerState<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::AnswerState<T>> state_;
};

template <class T>
class AnswerReceiver {
 public:
  AnswerReceiver() = default;
  AnswerReceiver(AnswerReceiver&&) noexcept = default;
  AnswerReceiver& operator=(AnswerReceiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~AnswerReceiver() { release(); }

  // The answer when it came and was not taken yet.
  std::optional<T> try_take() {
    if (!state_) return std::nullopt;
    return std::exchange(state_->value, std::nullopt);
  }
  // `consumer` gets the answer when it comes, at once when it is here.
  void then(std::function<void(T)> consumer) {
    if (!state_) return;
    if (state_->value) {
      T value = std::move(*state_->value);
      state_->value.reset();
      consumer(std::move(value));
      return;
    }
    if (!state_->sent) state_->consumer = std::move(consumer);
  }
  bool answered() const { return state_ && state_->sent; }

 private:
  template <class U>
  friend std::pair<AnswerSender<U>, AnswerReceiver<U>> answer_channel();
  explicit AnswerReceiver(std::shared_ptr<detail::AnswerState<T>> state) : state_(std::move(state)) {}
  void release() {
    if (auto state = std::exchange(state_, {})) {
      state->receiver_gone = true;
      state->consumer = nullptr;
      state->value.reset();
    }
  }
  std::shared_ptr<detail::AnswerState<T>> state_;
};

template <class T>
std::pair<AnswerSender<T>, AnswerReceiver<T>> answer_channel() {
  auto state = std::make_shared<detail::AnswerState<T>>();
  return {AnswerSender<T>(state), AnswerReceiver<T>(state)};
}

}  // namespace ov_platform::native
