// The update scope. Work done for one input (an event, a timer, a key
// binding) runs inside an update; what it emits or defers is queued and runs,
// in order, when the outermost update returns. A subscriber therefore never
// runs in the middle of the code that emitted, which may still hold state of
// its own. UI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace ov_ui {

class UpdateQueue {
 public:
  UpdateQueue() = default;
  UpdateQueue(const UpdateQueue&) = delete;
  UpdateQueue& operator=(const UpdateQueue&) = delete;

  // Runs `fn` as an update and returns its result; when this is the
  // outermost update, the queued effects run before the result is returned.
  template <class F>
  decltype(auto) run(F&& fn) {
    Depth depth(*this);
    return std::forward<F>(fn)();
  }

  // Appends `effect` to the queue; outside any update it runs at once (as an
  // update of its own).
  void defer(std::function<void()> effect);

  bool updating() const { return depth_ > 0; }

  // Runs what is queued although an update is still open. Only for an
  // event loop nested inside an update (a modal dialog), which would
  // otherwise hold every effect until it returns.
  void drain();

 private:
  struct Depth {
    explicit Depth(UpdateQueue& queue) : queue(queue) { ++queue.depth_; }
    ~Depth() {
      if (--queue.depth_ == 0) queue.drain();
    }
    UpdateQueue& queue;
  };

  int depth_ = 0;
  bool draining_ = false;
  std::deque<std::function<void()>> effects_;
};

// The UI thread's queue.
UpdateQueue& updates();

template <class F>
decltype(auto) update(F&& fn) {
  return updates().run(std::forward<F>(fn));
}

// "Defer to the end of the current update".
inline void defer(std::function<void()> effect) { updates().defer(std::move(effect)); }

// Ends a subscription, a listener or a task when dropped.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  // Keeps the listener for as long as what it listens to exists.
  void detach() { cancel_ = nullptr; }

 private:
  std::function<void()> cancel_;
};

// Events of one source. send() queues the delivery on the update queue;
// delivery reaches the subscribers present at that time, in subscription
// order. Arguments are copied into the queue.
template <class... Args>
class EventEmitter {
 public:
  using Handler = std::function<void(const Args&...)>;

  explicit EventEmitter(UpdateQueue& queue = updates()) : queue_(&queue), state_(std::make_shared<State>()) {}
  EventEmitter(const EventEmitter&) = delete;
  EventEmitter& operator=(const EventEmitter&) = delete;

  Subscription subscribe(Handler handler) {
    auto entry = std::make_shared<Entry>(Entry{std::move(handler), true});
    state_->entries.push_back(entry);
    return Subscription([weak_state = std::weak_ptr<State>(state_), weak_entry = std::weak_ptr<Entry>(entry)] {
      auto entry = weak_entry.lock();
      if (!entry) return;
      entry->live = false;
      if (auto state = weak_state.lock()) std::erase(state->entries, entry);
    });
  }

  void send(Args... args) {
    queue_->defer([weak = std::weak_ptr<State>(state_), args = std::make_tuple(std::move(args)...)] {
      auto state = weak.lock();
      if (!state) return;
      const auto entries = state->entries;
      for (const auto& entry : entries) {
        if (entry->live) std::apply(entry->handler, args);
      }
    });
  }

  bool has_subscribers() const { return !state_->entries.empty(); }

 private:
  struct Entry {
    Handler handler;
    bool live;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
  };

  UpdateQueue* queue_;
  std::shared_ptr<State> state_;
};

// A view's re-render, requested any number of times in an update and run
// once, at the end of it.
class RenderRequest {
 public:
  explicit RenderRequest(std::function<void()> render, UpdateQueue& queue = updates())
      : queue_(&queue), state_(std::make_shared<State>(State{std::move(render), false})) {}

  void request() {
    if (state_->queued) return;
    state_->queued = true;
    queue_->defer([weak = std::weak_ptr<State>(state_)] {
      auto state = weak.lock();
      if (!state) return;
      state->queued = false;
      state->render();
    });
  }

 private:
  struct State {
    std::function<void()> render;
    bool queued;
  };
  UpdateQueue* queue_;
  std::shared_ptr<State> state_;
};

}  // namespace ov_ui
