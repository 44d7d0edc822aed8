/*
 * Builds the full set of feedback values and avoids doing so when nothing changed. Inputs::of
 * copies what the values depend on out of the model and the outputs, build turns that copy into
 * addressed values, and Cache keeps the last pair. The cache compares Inputs alone, so any further
 * model state that build comes to need must pass through Inputs, or clients would keep getting the
 * old value.
 */
#include "ov_osc/feedback_cache.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ov_model/model/model.h"
#include "ov_model/model/parameter_scale.h"
#include "ov_osc/saved_look_control.h"

namespace ov_osc::feedback_cache {
namespace {

using ov_model::ParamId;
using ov_model::ParamKind;
using ov_model::session::Id;

// Values out of range stop at the nearest limit instead of wrapping to the other sign.
std::int32_t clamp_to_int32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Rounds down, where plain division rounds toward zero: -1 by 4 gives quotient 0 and remainder -1,
// so the result is -1, while -4 by 4 divides evenly and stays -1. The divisor must be positive.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

std::int32_t flag(bool on) { return on ? 1 : 0; }

std::string_view driver_word(ov_model::perform_controller::AdvanceDriver driver) {
  switch (driver) {
    case ov_model::perform_controller::AdvanceDriver::Hits:
      return "hits";
    case ov_model::perform_controller::AdvanceDriver::Beats:
      return "beats";
    default:
      return "hand";
  }
}

}  // namespace

Inputs Inputs::of(const ov_model::model::Model& model, const ov_host::OutputState& outputs, bool live_recording) {
  Inputs in;
  in.values = model.values;
  in.macros = model.macros;
  // An index past the end, as with an empty list, leaves the position unset, which build reports
  // as 0.
  if (model.look_index < model.looks.size()) {
    const auto& look = model.looks[model.look_index];
    in.look_id = model.current_look().id;
    in.look_name = model.current_look().name;
    // Looks up the id instead of using the index, so if two looks share an id both report the
    // position of the first.
    const auto first = std::find_if(model.looks.begin(), model.looks.end(),
                                    [&](const auto& candidate) { return candidate.id == look.id; });
    // Counted from 1, which leaves 0 free to mean no look.
    in.look_position = static_cast<std::size_t>(first - model.looks.begin()) + 1;
  }
  in.look_count = model.looks.size();
  in.syphon = outputs.frame_share.enabled;
  in.display = outputs.display.enabled;
  in.ndi = outputs.ndi.enabled;
  in.camera = outputs.camera.enabled;
  in.live_recording = live_recording;
  in.arrange = model.workspace() == ov_model::model::Workspace::Arrange;
  const auto& perform = model.perform;
  in.driver = perform.driver;
  in.tempo = perform.bpm;
  in.beat = perform.beat_index;
  in.hit_sensitivity = perform.hit_sensitivity;
  in.hit_gap = perform.hit_gap;
  in.hit_count = perform.hit_count;
  in.held = perform.program_held;
  in.take_recording = perform.recording;
  in.on_air = model.state.session.selected_cue_id;
  if (perform.pending_launch) in.queued = perform.pending_launch->cue;
  if (const auto& cues = model.state.session.cues)
    for (const auto& cue : *cues) in.session_looks.emplace_back(cue.id, cue.name);
  return in;
}

// The cast on each value picks the OSC type that is sent: int32 for switches and positions, float
// for continuous values. Changing a cast changes what clients receive.
feedback::Snapshot build(const Inputs& in, const ov_model::Core& core) {
  feedback::Snapshot s;
  for (const ParamId id : ParamId::all()) {
    const auto& desc = core.descriptor(id);
    // Trigger times get neither a plain nor a normalized address.
    if (desc.kind == ParamKind::TriggerTime) continue;
    const double value = in.values[id.value()];
    const std::string key(id.key());
    s.emplace("/orvelune/param/" + key, static_cast<float>(value));
    // The same parameter again, scaled by its minimum and maximum.
    s.emplace("/orvelune/norm/" + key, static_cast<float>(ov_model::parameter_scale::normalized(
                                           {desc.key, desc.minimum, desc.maximum}, value)));
  }
  std::size_t position = 0;
  for (const auto& macro : core.schema().shape_macros())
    s.emplace("/orvelune/macro/" + macro.key, static_cast<float>(in.macros[position++]));

  s.emplace("/orvelune/amount", static_cast<float>(in.values[ParamId::lookAmount.value()]));
  s.emplace("/orvelune/look", static_cast<std::int32_t>(in.look_position.value_or(0)));
  s.emplace("/orvelune/look/name", in.look_name);
  s.emplace("/orvelune/record", flag(in.live_recording));
  s.emplace("/orvelune/output/syphon", flag(in.syphon));
  s.emplace("/orvelune/output/display", flag(in.display));
  s.emplace("/orvelune/output/ndi", flag(in.ndi));
  s.emplace("/orvelune/output/camera", flag(in.camera));
  s.emplace("/orvelune/perform/program", std::string(in.arrange ? "timeline" : "live"));
  s.emplace("/orvelune/perform/driver", std::string(driver_word(in.driver)));
  s.emplace("/orvelune/perform/recording", flag(in.take_recording));
  s.emplace("/orvelune/perform/held", flag(in.held));
  // Limited while still unsigned; a huge count cast to int64 first could turn negative and end up
  // at the lower limit.
  s.emplace("/orvelune/perform/hits", clamp_to_int32(static_cast<std::int64_t>(
                                          std::min<std::uint64_t>(in.hit_count, std::numeric_limits<std::int32_t>::max()))));
  s.emplace("/orvelune/perform/sensitivity", static_cast<float>(in.hit_sensitivity));
  s.emplace("/orvelune/perform/gap", static_cast<float>(in.hit_gap));
  s.emplace("/orvelune/clock/bpm", static_cast<float>(in.tempo));
  s.emplace("/orvelune/clock/beat", clamp_to_int32(in.beat));
  // Four beats to a bar, counted from 0: beat 7 is in bar 1, and beat -1 before the start is in
  // bar -1, not bar 0.
  s.emplace("/orvelune/clock/bar", clamp_to_int32(floor_div(in.beat, 4)));

  // Gives the place counted from 1, or 0 when there is no id or the session has no look with it.
  const auto position_of = [&](const std::optional<Id>& id) -> std::size_t {
    if (!id) return 0;
    for (std::size_t i = 0; i < in.session_looks.size(); ++i)
      if (in.session_looks[i].first == *id) return i + 1;
    return 0;
  };
  const std::size_t on_air = position_of(in.on_air);
  s.emplace("/orvelune/pad", static_cast<std::int32_t>(on_air));
  // The position is tested first, as 0 would index before the list. A position above 0 also proves
  // that on_air holds an id, which the next line reads.
  s.emplace("/orvelune/pad/name", on_air ? in.session_looks[on_air - 1].second : std::string());
  s.emplace("/orvelune/pad/id", on_air ? saved_look_control::identifier(*in.on_air) : std::string());
  s.emplace("/orvelune/pad/next", static_cast<std::int32_t>(position_of(in.queued)));
  s.emplace("/orvelune/pad/next/id", in.queued ? saved_look_control::identifier(*in.queued) : std::string());
  return s;
}

// The inputs are collected on every call; only the build is saved. The returned reference points
// into the cache, and a later call that rebuilds replaces what it refers to.
const feedback::Snapshot& Cache::snapshot(const ov_model::model::Model& model, const ov_host::OutputState& outputs,
                                          bool live_recording) {
  Inputs inputs = Inputs::of(model, outputs, live_recording);
  if (!last_ || !(last_->first == inputs)) {
    // Has to come before the next line, which moves the inputs away.
    feedback::Snapshot built = build(inputs, *model.core);
    last_.emplace(std::move(inputs), std::move(built));
  }
  return last_->second;
}

}  // namespace ov_osc::feedback_cache
