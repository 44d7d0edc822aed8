// A knob's arithmetic, apart from any window: values and positions, how far
// each gesture turns it, the events a turn produces, and the state that
// outlasts a render (carry, held ticks, the scroll latch, the drag's
// mailbox). The knob widget feeds it input and sends what it answers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ov_platform/services.h"

namespace ov_ui::deck {

// What a knob tells its owner. Tick and Limit follow the Change that caused
// them, and reach the owner only at its next render, once its value shows
// that it took that Change.
struct KnobEvent {
  enum class Kind : std::uint8_t { Begin = 0, Change = 1, End = 2, Tick = 3, Limit = 4, Reset = 5 };
  Kind kind = Kind::Begin;
  double value = 0;  // the new value, for Change

  static KnobEvent begin() { return {Kind::Begin}; }
  static KnobEvent change(double value) { return {Kind::Change, value}; }
  static KnobEvent end() { return {Kind::End}; }
  static KnobEvent tick() { return {Kind::Tick}; }
  static KnobEvent limit() { return {Kind::Limit}; }
  static KnobEvent reset() { return {Kind::Reset}; }

  friend bool operator==(const KnobEvent&, const KnobEvent&) = default;
};
using KnobEvents = std::vector<KnobEvent>;
using KnobCallback = std::function<void(const KnobEvent&)>;

// What the owner's render says about the range; `min` <= `max`, neither NaN.
struct KnobSpec {
  std::optional<std::uint32_t> steps;  // positions of a stepped knob
  double min = 0;
  double max = 1;
  double default_value = 0;  // the value at which the parameter has no effect
  bool disabled = false;
};

// The place of `value` in the range: 0 at `min`, 1 at `max`, 0 whenever
// `min` >= `max`.
double knob_position(double value, double min, double max);

struct KnobMotion {
  // A stepped knob's unrounded position between gesture steps, so that slow
  // drags and fine scrolls add up.
  std::optional<double> carry;
  double value = 0;

  // Turns by `delta` positions (a stepped knob by 1.6 times as far).
  KnobEvents adjust(const KnobSpec& spec, double delta);
  // One step of a stepped knob, up for a positive `direction` (and +0).
  KnobEvents step_option(const KnobSpec& spec, double direction);
  // Straight to `target`, kept in the range (a stepped knob to the nearest
  // step); the events a turn there would give.
  KnobEvents move_to(const KnobSpec& spec, double target);
};

// How far gestures turn, in positions. A drag sweeps the range over 220
// points to the right or upwards; Alt gives a tenth of every amount.
inline constexpr double kKnobDragPoints = 220;
inline constexpr double kKnobFine = 0.1;
double drag_turn(ov_platform::Delta delta, bool fine);
// One twentieth of the range per arrow key.
double key_turn(int direction, bool fine);
// A wheel notch (one line) turns by 0.02, 330 pixels by the whole range.
double scroll_turn(ov_platform::ScrollDelta delta, bool fine, bool inverted);
// A scroll turns a knob only once the pointer has rested on it this long.
inline constexpr double kScrollRestSeconds = 0.35;

// Movement reported by the pointer lock during one drag, waiting for the
// window's next pointer event. A new one is made for every drag.
struct Mailbox {
  std::vector<std::pair<ov_platform::Delta, ov_platform::Modifiers>> deltas;
  std::optional<ov_platform::LockEnd> end;
};

// What of a knob outlasts a render, kept per element id. UI thread only.
class KnobState : public std::enable_shared_from_this<KnobState> {
 public:
  KnobMotion motion;
  std::optional<double> hover_since;  // when the pointer came to rest on the knob
  bool scroll_latched = false;        // the current scroll gesture turns this knob
  std::optional<ov_platform::LockGuard> lock;
  std::vector<std::pair<double, KnobEvent>> held;  // Tick and Limit, with their Change's value
  KnobSpec spec;
  std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
  std::shared_ptr<KnobCallback> on_change;
  std::function<void()> notify;  // redraws the knob
  bool dragging = false;
  bool focus_shown = false;

  // The render: adopts `spec` and the owner's `value`, and answers the held
  // events whose Change the owner took; the others are dropped. A disabled
  // render ends a drag.
  KnobEvents sync(const KnobSpec& spec, double value);

  // Ends the pointer lock, if one is held; the platform reports the end.
  void release_lock();
  // Empties the current mailbox into the motion.
  KnobEvents drain_pending();
  // Drains `from` and sends, when it is still the current drag's mailbox.
  void drain(const std::shared_ptr<Mailbox>& from);
  // The current mailbox while a lock is held.
  std::shared_ptr<Mailbox> active_mailbox() const { return lock ? mailbox : nullptr; }
  // Ends a drag in progress for an edit group; always settled.
  bool settle();

  // Holds back Tick and Limit behind the Change they follow; drops those
  // that follow none.
  KnobEvents route(const KnobEvents& events);

  // Gestures between renders: each updates the state, redraws and answers
  // its routed events for send().
  // A wheel event: nothing (it goes on to the page) unless it turns the
  // knob; then the routed events, possibly none.
  std::optional<KnobEvents> scroll(const ov_platform::ScrollInfo& info, ov_platform::ScrollDelta delta, bool fine);
  KnobEvents adjust_by_key(int direction, bool fine);
  // An accessibility increment or decrement.
  KnobEvents adjust_by_detent(int direction);
  // A value set through the accessibility bridge.
  KnobEvents set_value(double target);
  KnobEvents reset();

  // Calls on_change with each event, in order.
  void send(const KnobEvents& events);
};

}  // namespace ov_ui::deck
