/*
 * Turns pointer and key input on a control surface into lists of events. A pointer gesture goes
 * through press, change for each move, and finish, with `phase` going from Idle to Pressed or
 * Dragging and back; adjust and set_x make a whole gesture in one call. None of these methods
 * writes `x` or `y`: a drag carries its running value in `drag_value`, and the new value leaves in
 * the change event. Apart from settle, the methods that make events return them, and send delivers
 * a list to the callback.
 */
#include "ov_ui/surface/surface_motion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace ov_ui::surface {
namespace {

constexpr double kFineGain = 0.1;
constexpr double kKeyStep = 0.01;
constexpr double kFineKeyStep = 0.001;
// Turning round the centre is meaningless within this many pixels of it.
constexpr double kAngleDeadZone = 8;
// One key step of an angle surface turns one degree.
constexpr double kDegreesPerStep = 100;
constexpr double kUnchanged = 1e-7;

double degrees_round_centre(const NormalPoint& point) {
  return std::atan2(point.y - 0.5, point.x - 0.5) * 180.0 / std::numbers::pi;
}

void append_fixed2(std::string& text, double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  text.append(buffer, result.ptr);
}

}  // namespace

NormalPoint normalised(double px, double py, const SurfaceBounds& bounds, double inset) {
  // The inset narrows the x range only, and y is flipped so that the bottom is 0 and the top 1.
  // With width 120 and inset 10, a pointer 60 pixels from the left gives 50 / 100 = 0.5. Points
  // outside give values beyond 0 to 1, and the floor of 1 avoids dividing by zero.
  return {(px - bounds.left - inset) / std::max(bounds.width - 2 * inset, 1.0),
          1 - (py - bounds.top) / std::max<double>(bounds.height, 1)};
}

// The result lies above -180 and up to 180: 350 becomes -10, and -180 becomes 180.
double wrap_degrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped <= -180) wrapped += 360;
  if (wrapped > 180) wrapped -= 360;
  return wrapped;
}

std::optional<std::pair<double, double>> key_step(std::string_view key, bool fine, SurfaceMode mode) {
  const double step = fine ? kFineKeyStep : kKeyStep;
  const bool pad = mode == SurfaceMode::Pad;
  if (key == "right") return std::pair{step, 0.0};
  if (key == "left") return std::pair{-step, 0.0};
  // Only a pad has a vertical axis; in the other modes up and down act as right and left.
  if (key == "up") return pad ? std::pair{0.0, step} : std::pair{step, 0.0};
  if (key == "down") return pad ? std::pair{0.0, -step} : std::pair{-step, 0.0};
  return std::nullopt;
}

std::string value_text(double x, double y) {
  std::string text;
  append_fixed2(text, x);
  text += ", ";
  append_fixed2(text, y);
  return text;
}

SurfaceEvents State::press(int click_count, bool fine, double px, double py) {
  if (disabled) return {};
  const NormalPoint at = normalised(px, py, bounds, inset);
  if (click_count == 2) {
    // The second click ends any gesture still open and starts none, so `pressed` stays false until
    // the next press.
    SurfaceEvents events = finish();
    events.push_back(SurfaceEvent::double_click(at.x, at.y));
    return events;
  }
  if (pressed) return {};
  pressed = true;
  SurfaceEvents events{SurfaceEvent::press(at.x, at.y)};
  const SurfaceEvents moved = change(fine, px, py);
  events.insert(events.end(), moved.begin(), moved.end());
  return events;
}

// Call it only while the pointer is down: `pressed` is not checked, and from Idle the call counts
// as first contact.
SurfaceEvents State::change(bool fine, double px, double py) {
  if (disabled) return {};
  const NormalPoint at = normalised(px, py, bounds, inset);
  const double gain = fine ? kFineGain : 1;
  const bool angle = mode == SurfaceMode::Angle;
  // With a width of 80 the zone has a radius of 0.1. Nothing is stored here, so a drag crossing
  // the centre resumes from its last angle outside, and a press inside leaves the phase Idle until
  // the pointer gets out.
  if (angle && std::hypot(at.x - 0.5, at.y - 0.5) <= kAngleDeadZone / std::max<double>(bounds.width, 1)) return {};

  NormalPoint candidate;
  NormalPoint reference;
  if (phase == SurfacePhase::Pressed || phase == SurfacePhase::Dragging) {
    // The threshold is in pixels, hence the factor of width. `last_point` stays at the press
    // meanwhile, so the first move past the threshold counts the whole distance.
    if (phase == SurfacePhase::Pressed &&
        std::hypot(at.x - press_point.x, at.y - press_point.y) * bounds.width < threshold) {
      return {};
    }
    if (angle) {
      // Wrapping takes the short way round: from 179 to -179 degrees is -358, which becomes a turn
      // of 2.
      const double turned = wrap_degrees(degrees_round_centre(at) - degrees_round_centre(last_point));
      candidate = {wrap_degrees(drag_value.x + gain * turned), 0};
    } else {
      // Each move adds its own step to the running value, so switching fine on or off in mid-drag
      // causes no jump.
      candidate = {drag_value.x + gain * (at.x - last_point.x), drag_value.y + gain * (at.y - last_point.y)};
    }
    reference = drag_value;
  } else {
    // The press itself jumps to the pointer, unless fine or endless.
    if (!fine && mode != SurfaceMode::Endless) candidate = angle ? NormalPoint{wrap_degrees(degrees_round_centre(at)), 0} : at;
    else candidate = {x, y};
    reference = {x, y};
  }

  NormalPoint value = candidate;
  switch (mode) {
    case SurfaceMode::Strip:
      value = {std::clamp(candidate.x, 0.0, 1.0), 0};
      break;
    case SurfaceMode::Pad:
      value = {std::clamp(candidate.x, 0.0, 1.0), std::clamp(candidate.y, 0.0, 1.0)};
      break;
    case SurfaceMode::Endless:
      value = {candidate.x, 0};
      break;
    case SurfaceMode::Angle:
      break;
  }
  const bool changed = std::max(std::abs(value.x - reference.x), std::abs(value.y - reference.y)) > kUnchanged;

  const SurfacePhase was = phase;
  last_point = at;
  if (was == SurfacePhase::Idle) press_point = at;
  // The limited value is kept, not the candidate, so after overshooting an end the drag responds
  // as soon as it turns back.
  drag_value = value;
  // Dragging lasts until finish, so begin is sent once per gesture. A press that jumps the value
  // goes straight to Dragging and skips the threshold.
  phase = was == SurfacePhase::Dragging || changed ? SurfacePhase::Dragging : SurfacePhase::Pressed;

  SurfaceEvents events;
  if (!changed) return events;
  if (was != SurfacePhase::Dragging) events.push_back(SurfaceEvent::begin());
  events.push_back(SurfaceEvent::change(value.x, value.y, value.x - reference.x, value.y - reference.y));
  return events;
}

SurfaceEvents State::finish() {
  // Both fields are reset as they are read, so a second call returns nothing. `disabled` is not
  // consulted: a gesture under way can still be closed.
  const bool was_pressed = std::exchange(pressed, false);
  const SurfacePhase was = std::exchange(phase, SurfacePhase::Idle);
  SurfaceEvents events;
  if (was == SurfacePhase::Dragging) events.push_back(SurfaceEvent::end());
  if (was_pressed) events.push_back(SurfaceEvent::release());
  return events;
}

SurfaceEvents State::adjust(double dx, double dy) {
  if (disabled) return {};
  double next_x = x + dx;
  double next_y = y + dy;
  switch (mode) {
    case SurfaceMode::Angle: {
      // A key step of 0.01 turns one degree. From 180 that gives 181, which the lines below bring
      // to -179.
      next_x = std::fmod(x + kDegreesPerStep * dx, 360.0);
      if (next_x < 0) next_x += 360;
      if (next_x > 180) next_x -= 360;
      next_y = 0;
      break;
    }
    case SurfaceMode::Endless:
      break;
    case SurfaceMode::Strip:
    case SurfaceMode::Pad:
      next_x = std::clamp(next_x, 0.0, 1.0);
      next_y = std::clamp(next_y, 0.0, 1.0);
      break;
  }
  // A step against a limit changes nothing and so sends no empty gesture.
  if (next_x == x && next_y == y) return {};
  return {SurfaceEvent::begin(), SurfaceEvent::change(next_x, next_y, next_x - x, next_y - y), SurfaceEvent::end()};
}

SurfaceEvents State::set_x(double target) {
  // NaN would pass through the clamp and differ from any value, and so be sent as a change.
  if (std::isnan(target)) return {};
  // The division undoes adjust's factor for angles: from 10 to 40 degrees passes 0.3, which turns
  // 30.
  return adjust(mode == SurfaceMode::Angle ? (target - x) / kDegreesPerStep : target - x, 0);
}

bool State::settle() {
  send(finish());
  return true;
}

void State::send(const SurfaceEvents& events) {
  if (events.empty()) return;
  // The callback may release this object or replace `on_change`. The local copies last through the
  // loop, so the whole list goes to the callback it started with.
  const auto keep_alive = weak_from_this().lock();
  const auto callback = on_change;
  if (!callback || !*callback) return;
  for (const auto& event : events) (*callback)(event);
}

}  // namespace ov_ui::surface
