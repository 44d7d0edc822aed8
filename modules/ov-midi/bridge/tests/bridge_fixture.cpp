/*
 * Plays the host in memory for the bridge tests. An intent passes the shutdown and modal checks,
 * then apply changes the plain fields and adds one text to the log that tests read. Observers and
 * timer tasks are kept as weak pointers, so each lives only as long as the registration handed
 * back for it. Timers run inside advance, on the caller's thread, which makes their order
 * repeatable.
 */
#include "bridge_fixture.h"

#include <algorithm>
#include <sstream>

namespace ov_midi::testing {
namespace {

namespace general = ov_model::intent::general;
namespace pi = ov_model::perform_controller::intent;

// Default stream output keeps six significant digits and drops trailing zeros, so 3.0 becomes "3"
// and 0.5 stays "0.5". Expected log texts depend on this.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Holds the lasting strong reference to a callback. Destroying it makes the host's weak pointer
// expire, which is how an observer is dropped or a timer cancelled.
class Handle final : public bridge::Registration {
 public:
  explicit Handle(std::shared_ptr<std::function<void()>> observer) : observer_(std::move(observer)) {}

 private:
  std::shared_ptr<std::function<void()>> observer_;
};

// The intents the host lets through while a modal dialog is up.
bool harmless(const ov_model::Intent& intent) {
  if (const auto* services = std::get_if<ov_model::intent::Services>(&intent.value))
    return std::holds_alternative<ov_model::intent::services::MidiClock>(services->intent);
  if (const auto* g = std::get_if<ov_model::intent::General>(&intent.value)) {
    const auto* hold = std::get_if<general::SetGlitchHold>(&g->intent);
    // Letting go of a hold passes, starting one does not.
    return hold && !hold->on;
  }
  return false;
}

}  // namespace

binding::Binding make_binding(int number, binding::Control control, binding::Target target,
                              encoding::Encoding encoding) {
  binding::Uuid id{};
  // Only the last byte varies, so numbers must stay within 0 to 255 to give distinct ids: 257
  // would repeat the id of 1.
  id[15] = static_cast<std::uint8_t>(number);
  return {id, control, std::move(target), encoding};
}

ov_core::Result<void, bridge::ExternalDispatchError> FakeHost::dispatch_external(ov_model::Intent intent) {
  // Shutdown is tested first and wins when both flags are set. A refused intent changes no state
  // and leaves no log text.
  if (shut_down) return ov_core::err(bridge::ExternalDispatchError::ShuttingDown);
  if (modal && !harmless(intent)) return ov_core::err(bridge::ExternalDispatchError::Busy);
  apply(std::move(intent));
  return {};
}

std::unique_ptr<bridge::Registration> FakeHost::subscribe(std::function<void()> observer) {
  auto held = std::make_shared<std::function<void()>>(std::move(observer));
  subscribers_.push_back(held);
  return std::make_unique<Handle>(held);
}

std::unique_ptr<bridge::Registration> FakeHost::after(std::chrono::nanoseconds delay, std::function<void()> task) {
  auto held = std::make_shared<std::function<void()>>(std::move(task));
  // The due time is in seconds: a delay of 250 ms at time 1000 is due at 1000.25.
  timers_.push_back({fake_clock.time + std::chrono::duration<double>(delay).count(), held});
  return std::make_unique<Handle>(held);
}

// With timers due at 1000.5 and 1003, advancing by 2 from 1000 runs the first at 1000.5, leaves
// the second waiting and ends at 1002.
void FakeHost::advance(double seconds) {
  const double until = fake_clock.time + seconds;
  while (true) {
    // Repeated each round because a task may cancel or add timers. Without it, lock could return
    // null for a cancelled one.
    std::erase_if(timers_, [](const Timer& t) { return t.task.expired(); });
    const auto next = std::min_element(timers_.begin(), timers_.end(),
                                       [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (next == timers_.end() || next->due > until) break;
    // An overdue timer runs at the current time instead of turning the clock back.
    fake_clock.time = std::max(fake_clock.time, next->due);
    // A one-shot timer: taken out before it runs, kept alive while it runs.
    const auto task = next->task.lock();
    timers_.erase(next);
    (*task)();
  }
  fake_clock.time = until;
}

void FakeHost::emit() {
  // Works on a copy, since an observer may subscribe during the loop and invalidate its iterators.
  const auto current = subscribers_;
  for (const auto& subscriber : current) {
    if (const auto live = subscriber.lock()) (*live)();
  }
}

void FakeHost::apply(ov_model::Intent intent) {
  std::string text = "other";
  if (auto* set = std::get_if<ov_model::intent::SetBaseParameter>(&intent.value)) {
    const auto& desc = fake_core.descriptor(set->param);
    // The stored value is clamped but the text keeps the requested one. A macro amount of 2 is
    // likewise stored as 1 and logged as 2.
    base[set->param.value()] = std::clamp(set->value, desc.minimum, desc.maximum);
    text = "set " + std::string(set->param.key()) + " " + number(set->value);
  } else if (auto* macro = std::get_if<ov_model::intent::SetMacro>(&intent.value)) {
    macros.at(macro->index) = std::clamp(macro->value, -1.0, 1.0);
    text = "macro " + std::to_string(macro->index) + " " + number(macro->value);
  } else if (auto* look_choice = std::get_if<ov_model::intent::ChooseLook>(&intent.value)) {
    text = "look " + look_choice->name;
  } else if (auto* g = std::get_if<ov_model::intent::General>(&intent.value)) {
    if (auto* fire = std::get_if<general::Fire>(&g->intent)) text = "fire " + std::string(fire->param.key());
    if (auto* hold = std::get_if<general::SetGlitchHold>(&g->intent)) text = hold->on ? "glitch on" : "glitch off";
    if (auto* learn = std::get_if<general::SetMidiLearn>(&g->intent)) {
      learning = learn->on;
      text = learn->on ? "learn on" : "learn off";
    }
  } else if (auto* services = std::get_if<ov_model::intent::Services>(&intent.value)) {
    if (auto* clock = std::get_if<ov_model::intent::services::MidiClock>(&services->intent))
      text = "clock " + number(clock->bpm) + " " + number(clock->beat) + (clock->running ? " running" : " stopped");
  } else if (auto* performance = std::get_if<ov_model::intent::Perform>(&intent.value)) {
    auto& value = performance->intent.value;
    if (auto* action = std::get_if<pi::PerformAction>(&value)) text = "perform " + action->action;
    if (auto* glide = std::get_if<pi::SetGlideBeats>(&value)) {
      perform.glide_beats = glide->beats;
      text = "glide " + number(glide->beats);
    }
    if (auto* sensitivity = std::get_if<pi::SetHitSensitivity>(&value)) {
      perform.hit_sensitivity = sensitivity->value;
      text = "sensitivity " + number(sensitivity->value);
    }
    if (auto* gap = std::get_if<pi::SetHitGap>(&value)) {
      perform.hit_gap = gap->seconds;
      text = "gap " + number(gap->seconds);
    }
  }
  log.push_back(std::move(text));
}

}  // namespace ov_midi::testing
