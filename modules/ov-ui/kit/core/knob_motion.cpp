#include "ov_ui/deck/knob_motion.h"

#include <algorithm>
#include <cmath>

namespace ov_ui::deck {
namespace {

using ov_platform::MomentumPhase;
using ov_platform::ScrollPhase;

// A stepped knob travels further per gesture, so that a step comes sooner.
constexpr double kSteppedTravel = 1.6;
constexpr double kKeySteps = 20;
constexpr double kScrollPixels = 330;
constexpr double kScrollLine = 0.02;

// Limit when the turn put the knob on an end of its range, else Tick when it
// moved to another step or crossed a twentieth of the range.
std::optional<KnobEvent> detent(double from, double to, bool stepped) {
  if (to != from && (to == 0 || to == 1)) return KnobEvent::limit();
  if (stepped || std::floor(from * kKeySteps) != std::floor(to * kKeySteps)) return KnobEvent::tick();
  return std::nullopt;
}

void append(KnobEvents& events, const KnobEvents& more) { events.insert(events.end(), more.begin(), more.end()); }

}  // namespace

double knob_position(double value, double min, double max) {
  if (!(min < max)) return 0;
  return (value - min) / (max - min);
}

KnobEvents KnobMotion::adjust(const KnobSpec& spec, double delta) {
  if (spec.disabled) return {};
  const bool stepped = spec.steps.has_value();
  if (stepped) delta *= kSteppedTravel;
  const double start = carry ? *carry : knob_position(value, spec.min, spec.max);
  const double position = std::clamp(start + delta, 0.0, 1.0);
  if (stepped) carry = position;
  double next = spec.min + position * (spec.max - spec.min);
  if (stepped) next = std::round(next);
  if (next == value) return {};
  const double from = knob_position(value, spec.min, spec.max);
  const double to = knob_position(next, spec.min, spec.max);
  value = next;
  KnobEvents events{KnobEvent::change(next)};
  if (const auto after = detent(from, to, stepped)) events.push_back(*after);
  return events;
}

KnobEvents KnobMotion::step_option(const KnobSpec& spec, double direction) {
  if (!spec.steps || spec.disabled) return {};
  carry.reset();
  const double next = std::clamp(std::round(value) + (std::signbit(direction) ? -1.0 : 1.0), spec.min, spec.max);
  if (next == value) return {};
  const double from = knob_position(value, spec.min, spec.max);
  const double to = knob_position(next, spec.min, spec.max);
  value = next;
  return {KnobEvent::change(next), *detent(from, to, true)};
}

KnobEvents KnobMotion::move_to(const KnobSpec& spec, double target) {
  if (spec.disabled || std::isnan(target) || !(spec.min <= spec.max)) return {};
  carry.reset();
  double next = std::clamp(target, spec.min, spec.max);
  if (spec.steps) next = std::round(next);
  if (next == value) return {};
  const double from = knob_position(value, spec.min, spec.max);
  const double to = knob_position(next, spec.min, spec.max);
  value = next;
  KnobEvents events{KnobEvent::change(next)};
  if (const auto after = detent(from, to, spec.steps.has_value())) events.push_back(*after);
  return events;
}

double drag_turn(ov_platform::Delta delta, bool fine) {
  // Up turns like right, so a diagonal counts both ways.
  return (delta.x - delta.y) / kKnobDragPoints * (fine ? kKnobFine : 1);
}

double key_turn(int direction, bool fine) { return direction / kKeySteps * (fine ? kKnobFine : 1); }

double scroll_turn(ov_platform::ScrollDelta delta, bool fine, bool inverted) {
  // With Alt held, X11 turns a vertical wheel into a horizontal one.
  const double vertical = fine && delta.y == 0 ? delta.x : delta.y;
  double turn = delta.kind == ov_platform::ScrollDelta::Kind::Pixels ? vertical / kScrollPixels : vertical * kScrollLine;
  if (fine) turn *= kKnobFine;
  return inverted ? -turn : turn;
}

KnobEvents KnobState::sync(const KnobSpec& next, double value) {
  spec = next;
  KnobEvents confirmed;
  for (const auto& [changed_to, event] : std::exchange(held, {})) {
    if (changed_to == value) confirmed.push_back(event);
  }
  if (value != motion.value) {
    // The owner moved the knob, or did not take its last change: a carry
    // that no longer stands for the shown value would make the next step
    // jump.
    if (motion.carry) {
      double stands_for = spec.min + *motion.carry * (spec.max - spec.min);
      if (spec.steps) stands_for = std::round(stands_for);
      if (stands_for != value) motion.carry.reset();
    }
    motion.value = value;
  }
  if (spec.disabled) release_lock();
  return confirmed;
}

void KnobState::release_lock() {
  if (!lock) return;
  ov_platform::LockGuard guard = std::move(*lock);
  lock.reset();
  guard.release();
}

KnobEvents KnobState::drain_pending() {
  const auto deltas = std::exchange(mailbox->deltas, {});
  const auto end = std::exchange(mailbox->end, std::nullopt);
  KnobEvents events;
  for (const auto& [delta, modifiers] : deltas) append(events, motion.adjust(spec, drag_turn(delta, modifiers.alt)));
  if (end && dragging) {
    dragging = false;
    motion.carry.reset();
    release_lock();
    events.push_back(KnobEvent::end());
    if (notify) notify();
  } else if (!events.empty() && notify) {
    notify();
  }
  return route(events);
}

void KnobState::drain(const std::shared_ptr<Mailbox>& from) {
  if (from != mailbox) return;
  send(drain_pending());
}

bool KnobState::settle() {
  release_lock();
  send(drain_pending());
  return true;
}

KnobEvents KnobState::route(const KnobEvents& events) {
  KnobEvents passed;
  std::optional<double> last_change;
  for (const auto& event : events) {
    switch (event.kind) {
      case KnobEvent::Kind::Change:
        last_change = event.value;
        passed.push_back(event);
        break;
      case KnobEvent::Kind::Tick:
      case KnobEvent::Kind::Limit:
        if (last_change) held.emplace_back(*last_change, event);
        break;
      default:
        passed.push_back(event);
        break;
    }
  }
  return passed;
}

std::optional<KnobEvents> KnobState::scroll(const ov_platform::ScrollInfo& info, ov_platform::ScrollDelta delta,
                                            bool fine) {
  if (spec.disabled) return std::nullopt;
  bool turn = false;
  if (info.momentum != MomentumPhase::None) {
    // Momentum after the fingers lift never turns a knob.
  } else if (info.phase == ScrollPhase::None || info.phase == ScrollPhase::MayBegin ||
             info.phase == ScrollPhase::Began) {
    const bool rested = hover_since && info.timestamp - *hover_since >= kScrollRestSeconds;
    scroll_latched = rested || fine;
    turn = scroll_latched;
  } else {
    turn = scroll_latched;
    if (info.phase == ScrollPhase::Ended || info.phase == ScrollPhase::Cancelled) scroll_latched = false;
  }
  if (!turn) {
    // A page scrolled across the knob: the pointer has not rested on it.
    if (hover_since) hover_since = info.timestamp;
    return std::nullopt;
  }
  const auto events = motion.adjust(spec, scroll_turn(delta, fine, info.inverted));
  if (notify) notify();
  return route(events);
}

KnobEvents KnobState::adjust_by_key(int direction, bool fine) {
  const auto events =
      spec.steps ? motion.step_option(spec, direction) : motion.adjust(spec, key_turn(direction, fine));
  if (notify) notify();
  return route(events);
}

KnobEvents KnobState::adjust_by_detent(int direction) {
  // One detent is one step of a stepped knob, as its accessible step says;
  // with the drag's longer travel a three-step knob would skip its middle.
  const auto events = spec.steps ? motion.step_option(spec, direction) : motion.adjust(spec, key_turn(direction, false));
  if (notify) notify();
  return route(events);
}

KnobEvents KnobState::set_value(double target) {
  const auto events = motion.move_to(spec, target);
  if (notify) notify();
  return route(events);
}

KnobEvents KnobState::reset() {
  KnobEvents events;
  if (!spec.disabled) {
    motion.carry.reset();
    if (spec.default_value != motion.value) {
      motion.value = spec.default_value;
      events.push_back(KnobEvent::reset());
    }
  }
  if (notify) notify();
  return route(events);
}

void KnobState::send(const KnobEvents& events) {
  if (events.empty()) return;
  // The owner's handler may render (replacing on_change) or stop rendering
  // the knob (releasing this state) while the events go out.
  const auto keep_alive = weak_from_this().lock();
  const auto callback = on_change;
  if (!callback || !*callback) return;
  for (const auto& event : events) (*callback)(event);
}

}  // namespace ov_ui::deck
