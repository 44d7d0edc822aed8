// What each MIDI message does: program changes pick looks, learn mode binds
// the moved control, and bound notes and controllers drive their targets.
#include <algorithm>
#include <cmath>

#include "ov_midi_bridge/midi_controller.h"
#include "ov_midi_bridge/performer.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/parameter_scale.h"

namespace ov_midi::bridge {
namespace {

namespace general = ov_model::intent::general;
namespace pi = ov_model::perform_controller::intent;
using binding::Binding;
using ov_host::core::ParamDesc;
using ov_host::core::ParamKind;
using ov_schema::ParamId;

// A toggle note on a number goes to the maximum and back to the look's own value.
constexpr double kSameValue = 1e-6;

// The perform settings a controller turns, and the range it spans.
struct SettingRange {
  std::string_view action;
  double minimum;
  double span;
};
// A position p from 0 to 1 stands for minimum + span * p, so glide runs from 0.25 to 4 beats and
// the gap from 0.03 to 9.65. For glide, p = 0.2 gives 0.25 + 3.75 * 0.2 = 1.
constexpr SettingRange kGlide{"glide", 0.25, 3.75};
constexpr SettingRange kSensitivity{"sensitivity", 0.25, 3.75};
constexpr SettingRange kGap{"gap", 0.03, 9.62};

ov_model::Intent set_parameter(ParamId id, double value) {
  return ov_model::intent::SetBaseParameter{id, value, std::nullopt};
}
ov_model::Intent general_intent(ov_model::ExtensionIntent intent) {
  return ov_model::intent::General{std::move(intent)};
}
ov_model::Intent perform_intent(ov_model::perform_controller::IntentVariant intent) {
  return ov_model::intent::Perform{ov_model::perform_controller::Intent(std::move(intent))};
}

// Together with value_at this converts both ways on the parameter's own scale: the controller
// reckons in positions, while the intents carry values.
double position(const ParamDesc& desc, double value) {
  return ov_model::parameter_scale::normalized({desc.key, desc.minimum, desc.maximum}, value);
}
double value_at(const ParamDesc& desc, double p) {
  return ov_model::parameter_scale::denormalized({desc.key, desc.minimum, desc.maximum}, p);
}

// One matched binding acting on one message.
class Action {
 public:
  Action(controller::Controller& controller, ModelHostPort& host, UiExecutor& executor)
      : controller_(controller), host_(host), performer_(host), executor_(executor) {}

  // A note acts when it goes down; its release matters to a glitch hold alone, which has to end
  // with the key. That is why the hold is handled before the early return for releases.
  void note(const Binding& b, bool on) {
    using namespace binding::target;
    if (b.target.get_if<GlitchHold>()) {
      executor_.dispatch(general_intent(general::SetGlitchHold{on}));
      return;
    }
    if (!on) return;
    if (const auto* p = b.target.get_if<Parameter>()) {
      note_on_parameter(p->key);
    } else if (const auto* m = b.target.get_if<Macro>()) {
      if (const auto index = performer_.macro_index(m->key)) {
        // The note flips the macro between nothing and full: an amount of 0 becomes 1, and another
        // amount, such as 0.4 or -1, becomes 0.
        const double amount = host_.macro_amount(*index) == 0.0 ? 1.0 : 0.0;
        executor_.dispatch(ov_model::intent::SetMacro{static_cast<std::uint32_t>(*index), amount, std::nullopt});
      }
    } else if (const auto* t = b.target.get_if<Trigger>()) {
      fire(t->key);
    } else {
      executor_.dispatch(perform_intent(pi::PerformAction{std::get<Perform>(b.target.value).action}));
    }
  }

  void control_change(const Binding& b, std::uint8_t v) {
    const auto previous = controller_.last_values.find(b.id);
    // Must be read before the new value is stored below. A binding with no earlier value counts as
    // low, so a first message of 64 or more is already a press.
    const bool was_low = previous == controller_.last_values.end() || previous->second < 64;
    controller_.last_values[b.id] = v;
    // May change the encoding of the controller's own binding, but b is the copy that handle made,
    // so this message is still read the old way.
    detect_encoding(b, v);

    // The message is read with the encoding the binding had when it came.
    const bool absolute = b.encoding == encoding::Encoding::Absolute;
    const std::int32_t delta = encoding::step(b.encoding, v);
    // An absolute control presses only when it crosses from below 64: the values 30, 80, 100, 10,
    // 70 press twice, at 80 and at 70. A relative one has no low side to return to, so each
    // message with a positive step is a press.
    const bool press = absolute ? v >= 64 && was_low : delta >= 1;

    using namespace binding::target;
    if (const auto* p = b.target.get_if<Parameter>()) {
      parameter_change(b, p->key, absolute, v, delta, press);
    } else if (const auto* m = b.target.get_if<Macro>()) {
      const auto index = performer_.macro_index(m->key);
      if (!index) return;
      // Macro amounts run from -1 to 1 and positions from 0 to 1: an amount of -0.5 is position
      // 0.25, and -1 + 2 * 0.25 leads back to -0.5.
      const double current = (host_.macro_amount(*index) + 1) * 0.5;
      if (const auto next = controller_.next(b, absolute, v, delta, current)) {
        executor_.dispatch(
            ov_model::intent::SetMacro{static_cast<std::uint32_t>(*index), -1 + 2 * *next, std::nullopt});
        // Read back from the host after the dispatch instead of taken from next: if the intent was
        // refused, the expected position stays where the macro really is.
        controller_.takeover[b.id].expected = (host_.macro_amount(*index) + 1) * 0.5;
      }
    } else if (const auto* t = b.target.get_if<Trigger>()) {
      if (press) fire(t->key);
    } else if (b.target.get_if<GlitchHold>()) {
      // An absolute control holds from 64 up and releases below. A relative one holds on a
      // positive step and releases on a negative one; a step of 0 leaves the hold as it is.
      if (absolute) executor_.dispatch(general_intent(general::SetGlitchHold{v >= 64}));
      else if (delta != 0) executor_.dispatch(general_intent(general::SetGlitchHold{delta >= 1}));
    } else {
      perform_change(b, std::get<Perform>(b.target.value).action, absolute, v, delta, press);
    }
  }

 private:
  void fire(const std::string& key) {
    if (const auto id = ParamId::from_key(key)) executor_.dispatch(general_intent(general::Fire{*id}));
  }

  // A note switches between two states. A toggle flips; a number or choice goes to its maximum if
  // it stands at the look's own value, and otherwise back to that value. With an own value of 0.3
  // and a maximum of 1, a working value of 0.3 goes to 1, while 1 or 0.6 goes to 0.3.
  void note_on_parameter(const std::string& key) {
    const auto desc = performer_.descriptor(key);
    const auto id = ParamId::from_key(key);
    // A binding may name a key that the core or the schema doesn't know; such a note does nothing.
    if (!desc || !id) return;
    const double working = performer_.base_value(key);
    switch (desc->kind) {
      case ParamKind::Toggle: executor_.dispatch(set_parameter(*id, working == 0.0 ? 1.0 : 0.0)); break;
      case ParamKind::Number:
      case ParamKind::Choice: {
        const double own = host_.look_value(*id);
        executor_.dispatch(set_parameter(*id, std::abs(working - own) <= kSameValue ? desc->maximum : own));
        break;
      }
      case ParamKind::TriggerTime: executor_.dispatch(general_intent(general::Fire{*id})); break;
    }
  }

  // Collects the first values of a binding that has an entry in detection, and once
  // kDetectionSamples have come, classifies them together. A binding without an entry keeps its
  // encoding.
  void detect_encoding(const Binding& b, std::uint8_t v) {
    const auto samples = controller_.detection.find(b.id);
    if (samples == controller_.detection.end()) return;
    samples->second.push_back(v);
    if (samples->second.size() < controller::kDetectionSamples) return;
    std::array<std::uint8_t, controller::kDetectionSamples> six{};
    std::copy_n(samples->second.begin(), six.size(), six.begin());
    // The entry goes away before the result is applied, so the classification happens once per
    // entry; samples is invalid from here on.
    controller_.detection.erase(samples);
    const auto detected = encoding::classify(six);
    // Setting the encoding only on a difference leaves the binding list equal to the copy taken in
    // receive, which then has nothing to save.
    if (detected != b.encoding) controller_.set_encoding(b.id, detected);
  }

  void parameter_change(const Binding& b, const std::string& key, bool absolute, std::uint8_t v, std::int32_t delta,
                        bool press) {
    const auto desc = performer_.descriptor(key);
    const auto id = ParamId::from_key(key);
    if (!desc || !id) return;
    // To be called after the dispatch, since it records the position the model has then. The next
    // message is compared with that, even where the model adjusted or the host refused the value.
    const auto record_expected = [&] {
      controller_.takeover[b.id].expected = position(*desc, performer_.base_value(key));
    };
    switch (desc->kind) {
      case ParamKind::Toggle:
        // Sends the state itself, not a flip, so repeated messages on the same side of 64 ask for
        // the same value again.
        if (absolute) executor_.dispatch(set_parameter(*id, v >= 64 ? 1.0 : 0.0));
        else if (delta != 0) executor_.dispatch(set_parameter(*id, delta >= 1 ? 1.0 : 0.0));
        break;
      case ParamKind::Number:
        // The controller may answer with no position, and then the parameter is left alone.
        if (const auto p = controller_.next(b, absolute, v, delta, position(*desc, performer_.base_value(key)))) {
          executor_.dispatch(set_parameter(*id, value_at(*desc, *p)));
          record_expected();
        }
        break;
      case ParamKind::Choice:
        if (absolute) {
          if (const auto p = controller_.next(b, true, v, 0, position(*desc, performer_.base_value(key)))) {
            // Options are whole numbers: a position that converts to 2.4 selects option 2.
            executor_.dispatch(set_parameter(*id, std::round(value_at(*desc, *p))));
            record_expected();
          }
        } else {
          // Each detent steps to the next option; the model keeps it in range.
          if (delta != 0) executor_.dispatch(set_parameter(*id, performer_.base_value(key) + (delta >= 1 ? 1 : -1)));
          // The step above is one option whatever the size of delta: a delta of 3 and one of 1
          // both move one on. The position is recorded even for a delta of 0.
          record_expected();
        }
        break;
      case ParamKind::TriggerTime:
        if (press) executor_.dispatch(general_intent(general::Fire{*id}));
        break;
    }
  }

  // Three action names are settings that the control turns continuously; another name is an action
  // that is performed once per press.
  void perform_change(const Binding& b, const std::string& action, bool absolute, std::uint8_t v, std::int32_t delta,
                      bool press) {
    const PerformSettings settings = host_.perform_settings();
    // Converts the setting to a position, lets the controller move it, and converts it back. A
    // glide of 1 is (1 - 0.25) / 3.75 = 0.2; if next answers 0.5, the intent carries 0.25 + 3.75 *
    // 0.5 = 2.125.
    const auto turn = [&](const SettingRange& range, double value, auto make) {
      const auto p = controller_.next(b, absolute, v, delta, (value - range.minimum) / range.span);
      // The finite check has to stand beside the clamp, because std::clamp hands a NaN through
      // unchanged.
      if (p && std::isfinite(*p))
        executor_.dispatch(perform_intent(make(range.minimum + range.span * std::clamp(*p, 0.0, 1.0))));
    };
    if (action == kGlide.action) {
      turn(kGlide, settings.glide_beats, [](double x) { return pi::SetGlideBeats{x}; });
    } else if (action == kSensitivity.action) {
      turn(kSensitivity, settings.hit_sensitivity, [](double x) { return pi::SetHitSensitivity{x}; });
    } else if (action == kGap.action) {
      turn(kGap, settings.hit_gap, [](double x) { return pi::SetHitGap{x}; });
    } else if (press) {
      executor_.dispatch(perform_intent(pi::PerformAction{action}));
    }
  }

  controller::Controller& controller_;
  ModelHostPort& host_;
  model::Performer performer_;
  UiExecutor& executor_;
};

}  // namespace

// An event is a new source list, an input error or a batch of messages and clock ticks. The first
// two tell the observers at once, while a batch leaves that to the clock task.
void MidiController::receive(input::Event event) {
  if (auto* listed = std::get_if<input::event::Sources>(&event.value)) {
    // The identities are copied out first, as the list itself is moved into the state below.
    std::vector<std::int32_t> identities;
    for (const auto& source : listed->sources) identities.push_back(source.identity);
    state_->controller.clock.update_sources(identities);
    state_->sources = std::move(listed->sources);
    push_clock();
    notify();
    return;
  }
  if (auto* error = std::get_if<input::event::Error>(&event.value)) {
    state_->status = std::move(error->text);
    notify();
    return;
  }
  const input::ParseResult& batch = std::get<input::event::Messages>(event.value).result;
  controller::Controller& controller = state_->controller;
  // The whole list is kept for comparison because a message can change it in two ways, by learning
  // a binding or by detecting an encoding. Comparing once after the loop writes the preferences at
  // most once per batch.
  const std::vector<Binding> before = controller.bindings;
  for (const auto& message : batch.messages) handle(message);
  // While the stored document is unreadable, changes made by messages stay in memory only; a
  // successful edit clears the flag and lets them be written again.
  if (controller.bindings != before && !keep_stored_document_) {
    // Learned or detected here: a failed write leaves the change in memory.
    if (auto saved = save(*prefs_, controller.bindings); !saved) state_->status = saved.error().text();
    else state_->bindings_problem.reset();
  }
  // All ticks of the batch go into the clock before one push, so the model gets the latest reading
  // and not one per tick.
  for (const auto& tick : batch.clock) controller.clock.receive(tick, batch.source);
  if (!batch.clock.empty()) push_clock();
  // The clock task tells the observers within 100 ms.
}

void MidiController::handle(const message::Message& message) {
  controller::Controller& controller = state_->controller;
  controller.last_message = message.describe();
  activity_pending_ = true;
  // Lives for this message only, but writes through a reference to glitch_held_, so shutdown still
  // knows of an accepted hold.
  UiExecutor executor(host_, glitch_held_);

  if (const auto* program = message.get_if<message::ProgramChange>()) {
    if (!controller.program_change) return;
    const std::vector<std::string> looks = host_.look_names();
    // Programs beyond the last look wrap around: with four looks, program 10 picks index 2. The
    // check for an empty list also prevents a modulo by zero.
    if (!looks.empty()) executor.dispatch(ov_model::intent::ChooseLook{looks[program->program % looks.size()]});
    return;
  }
  // Dereferenced without a check, so a message that gets this far must name a control; program
  // changes have returned above.
  const binding::Control control = *message.control();
  // With a target armed, messages bind and drive nothing. A note-off is swallowed without binding,
  // so letting go of a key can't become the learned control. In learn mode without a target, the
  // bindings below still work.
  if (controller.learning && controller.learn_target) {
    if (!message.get_if<message::NoteOff>()) controller.learn(control, *controller.learn_target, message);
    return;
  }
  // Several bindings may share one control, and each acts. They are copied because control_change
  // can alter the controller's list while this loop runs.
  std::vector<Binding> matched;
  std::copy_if(controller.bindings.begin(), controller.bindings.end(), std::back_inserter(matched),
               [&](const Binding& b) { return b.control == control; });
  Action action(controller, host_, executor);
  for (const Binding& b : matched) {
    if (const auto* cc = message.get_if<message::ControlChange>()) action.control_change(b, cc->value);
    else action.note(b, message.get_if<message::NoteOn>() != nullptr);
  }
}

}  // namespace ov_midi::bridge
