// The three native services of the control kit. UI thread only: every
// implementation stops the program with "ov-platform runs on the UI thread"
// when called from another thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace ov_platform {

// A pointer movement in logical pixels: x grows to the right, y downwards.
struct Delta {
  double x = 0;
  double y = 0;
};

// Keyboard modifiers of a pointer event. `platform` is the Super key.
struct Modifiers {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool platform = false;
  bool function = false;
};

enum class LockEnd : std::uint8_t {
  Released = 0,     // the left button went up
  Ended = 1,        // a newer lock began, or the guard was released
  Interrupted = 2,  // the application or the window lost activation, or the window closes
};

// Returned by PointerLock::begin. Releasing it (or destroying it) ends a lock
// that has not ended yet with LockEnd::Ended; later releases do nothing.
class LockGuard {
 public:
  LockGuard() = default;
  explicit LockGuard(std::function<void()> end) : end_(std::move(end)) {}
  LockGuard(LockGuard&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  LockGuard& operator=(LockGuard&& other) noexcept {
    if (this != &other) {
      release();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
  ~LockGuard() { release(); }

  void release() {
    if (auto end = std::exchange(end_, nullptr)) end();
  }

 private:
  std::function<void()> end_;
};

class PointerLock {
 public:
  using MoveCallback = std::function<void(Delta, Modifiers)>;
  using EndCallback = std::function<void(LockEnd)>;

  virtual ~PointerLock() = default;

  // Starts a pointer-locked drag in `window` (a top-level widget, or null).
  // A lock in progress ends first with LockEnd::Ended. The end callback runs
  // exactly once, synchronously, when the lock ends for any reason.
  virtual LockGuard begin(QWidget* window, MoveCallback on_move, EndCallback on_end) = 0;
};

enum class ScrollPhase : std::uint8_t { None = 0, MayBegin = 1, Began = 2, Changed = 3, Ended = 4, Cancelled = 5 };
enum class MomentumPhase : std::uint8_t { None = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4 };

// The delta of the wheel event being handled, as the widget saw it.
struct ScrollDelta {
  enum class Kind : std::uint8_t { Pixels, Lines };
  Kind kind = Kind::Lines;
  float x = 0;
  float y = 0;
};

struct ScrollInfo {
  double timestamp = 0;  // seconds on the monotonic clock
  ScrollPhase phase = ScrollPhase::None;
  MomentumPhase momentum = MomentumPhase::None;
  bool inverted = false;  // natural scrolling
};

class ScrollPhases {
 public:
  virtual ~ScrollPhases() = default;

  // Phases of the wheel event being dispatched when its deltas and precision
  // match `delta`; otherwise {now(), None, Changed, false}, so that an event
  // that cannot be matched counts as momentum.
  virtual ScrollInfo scroll_info(ScrollDelta delta) const = 0;
  // Seconds on the clock of ScrollInfo::timestamp.
  virtual double now() const = 0;
};

// Rectangles in logical pixels, origin at the top-left of the primary screen.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The floating window that shows hint cards: never takes focus, never takes
// input, and hides on any click, key or scroll in the application.
class HintPanelPlatform {
 public:
  virtual ~HintPanelPlatform() = default;

  // Turns `host` (the top-level widget that draws the hint card) into the
  // hint panel and hides it.
  virtual void configure(QWidget* host) = 0;
  // `rect` in `window`'s coordinates → (the rectangle on screen, the
  // available geometry of the window's screen); nothing without a screen.
  virtual std::optional<std::pair<Rect, Rect>> anchor_on_screen(QWidget* window, Rect rect) const = 0;
  virtual void show(Rect frame) = 0;
  virtual void hide() = 0;
  virtual bool is_visible() const = 0;
};

}  // namespace ov_platform
