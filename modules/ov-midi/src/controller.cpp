/*
 * Keeps the list of MIDI bindings and works out what a bound control does to its target. learn
 * adds a binding, and next turns an incoming value into the target's new position, or none. Pickup
 * state is kept by binding identity beside the list and carries over from one call of next to
 * another.
 */
#include "ov_midi/controller.h"

#include <algorithm>
#include <cmath>

namespace ov_midi::controller {

void Controller::learn(const binding::Control& control, const binding::Target& target,
                       const message::Message& message) {
  // Drops up to two bindings, so that neither the control nor the target ends up bound twice.
  std::erase_if(bindings, [&](const binding::Binding& b) { return b.control == control || b.target == target; });
  binding::Binding made{binding::random_uuid(), control, target, encoding::Encoding::Absolute};
  if (const auto* cc = message.get_if<message::ControlChange>()) detection[made.id] = {cc->value};
  takeover[made.id] = {};
  bindings.push_back(std::move(made));
  learn_target.reset();
}

void Controller::remove(const binding::Uuid& id) {
  std::erase_if(bindings, [&](const binding::Binding& b) { return b.id == id; });
}

void Controller::set_encoding(const binding::Uuid& id, encoding::Encoding value) {
  const auto found =
      std::find_if(bindings.begin(), bindings.end(), [&](const binding::Binding& b) { return b.id == id; });
  if (found == bindings.end()) return;
  found->encoding = value;
  detection.erase(id);
  takeover[id] = {};
}

std::optional<double> Controller::next(const binding::Binding& binding, bool absolute, std::uint8_t value,
                                       std::int32_t step, double current) {
  if (!absolute) {
    // Each step moves the target from where it is: no pickup needed.
    if (step == 0) return std::nullopt;
    return std::clamp(current + step / kRelativeSteps, 0.0, 1.0);
  }
  const double position = value / kAbsoluteSteps;
  takeover::SoftTakeover& state = takeover[binding.id];
  // A picked control loses its hold once the target stands more than kDrift from expected, which
  // this method reads but does not write.
  if (state.picked && !(state.expected && std::abs(current - *state.expected) > kDrift)) {
    state.last = position;
    return position;
  }
  // Outside kPickup the signs decide: with the target at 0.5, a move from 0.4 to 0.6 gives 0.1 *
  // -0.1, below 0, and picks up; from 0.3 to 0.4 the product is positive and nothing is sent.
  if (std::abs(position - current) <= kPickup) {
    state.picked = true;
  } else {
    // Passing across the target's value since the previous position picks it up too.
    state.picked = state.last && (position - current) * (*state.last - current) <= 0;
  }
  state.last = position;
  if (!state.picked) return std::nullopt;
  return position;
}

}  // namespace ov_midi::controller
