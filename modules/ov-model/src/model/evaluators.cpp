/*
 * Works out the control values for a moment in time from a published RenderSnapshot. An export
 * uses one snapshot from start to end, while the preview loads the newest one for each frame and
 * also notices when playback jumps back during a recording pass. It reports that jump through the
 * atomics in state_, which Model::dispatch() reads. Both evaluators lay the look timeline over
 * values without macros, then let values_into() add the macros and the recorded moves.
 */
#include "ov_model/model/evaluators.h"

#include <algorithm>
#include <optional>

namespace ov_model::model {
namespace {

// Macro 2 is the glitch macro, which a recorded glitch holds at 1.
constexpr std::uint32_t kGlitchMacro = 2;

void write(std::span<double, kParameterCount> out, const Bank& bank) { std::ranges::copy(bank, out.begin()); }

}  // namespace

// Returns false and leaves values untouched when nothing is recorded. No pass is open here, so
// both times given to values_into() are the same.
bool FrozenEvaluator::evaluate(double time, std::span<double, kParameterCount> values) {
  const RenderSnapshot& snapshot = *snapshot_;
  if (snapshot.bypass.nothing_recorded) return false;
  Bank working = snapshot.base_values;  // before the macros, which values_into applies
  MacroAmounts macros = snapshot.macros;
  if (snapshot.look_timeline) snapshot.look_timeline->state_into(working, macros, time);
  Bank out{};
  const ov_host::render::Performance empty;
  const auto& moves = snapshot.performance ? *snapshot.performance : empty;
  moves.values_into(false, working, macros, kGlitchMacro, snapshot.trigger_parameters, *core_, out, time, time);
  write(values, out);
  return true;
}

// The outcome names the buffers that were filled: Banks for program and preview, Values for
// frame.values. The loaded pointer keeps its snapshot alive for the whole frame, even if the model
// publishes another meanwhile.
ov_host::EvalOutcome PreviewEvaluator::evaluate(ov_host::EvalFrame& frame) {
  const std::shared_ptr<const RenderSnapshot> loaded = snapshots_->load();
  const RenderSnapshot fallback;
  const RenderSnapshot& snapshot = loaded ? *loaded : fallback;
  const double t = frame.time;
  const double last = state_->last_evaluated_time.load(std::memory_order_relaxed);

  bool ended = false;
  double before_loop = t;
  const bool recording = snapshot.current_pass &&
                         (snapshot.pass_block || (snapshot.performance && has_open_pass(*snapshot.performance)));
  if (recording) {
    const std::uint64_t pass = *snapshot.current_pass;
    // The jump was seen on an earlier frame. The pass stays ended at that same time until a
    // snapshot without it arrives.
    if (state_->pass_to_end.load(std::memory_order_acquire) == pass) {
      ended = true;
      before_loop = state_->end_time.load(std::memory_order_relaxed);
    } else if (t < last - kLoopJump) {
      // Both times are stored before the release store of pass_to_end, so whoever reads the pass
      // number with acquire sees them too. Going from 9.9 to 0.1 ends the pass at 9.9, if the drop
      // is larger than kLoopJump.
      state_->end_time.store(last, std::memory_order_relaxed);
      state_->wrap_time.store(t, std::memory_order_relaxed);
      state_->pass_to_end.store(pass, std::memory_order_release);
      if (!frame.event) frame.event = ov_host::EvalEvent{pass, last, t};
      ended = true;
      before_loop = last;
    }
  }
  state_->last_evaluated_time.store(t, std::memory_order_relaxed);

  // Back to the picture from before the pass.
  const bool restored = ended && snapshot.pass_block.has_value();
  if (restored) {
    write(frame.program, snapshot.pass_block->values);
    write(frame.preview, snapshot.pass_block->shown_values);
  }
  // Asked only after the loop check, so a pass still ends at the jump and the earlier picture
  // returns even while the recorded moves are bypassed.
  const PerformanceBypass& bypass = snapshot.bypass;
  if (bypass.take_recording || bypass.pad_edit_open || bypass.program_held_in_arrange ||
      bypass.timeline_outside_arrange || bypass.nothing_recorded)
    return restored ? ov_host::EvalOutcome::Banks : ov_host::EvalOutcome::Nothing;

  Bank working = snapshot.base_values;  // before the macros, which values_into applies
  MacroAmounts macros = snapshot.macros;
  if (snapshot.look_timeline) {
    working = snapshot.look_timeline->base_values;
    macros = snapshot.look_timeline->base_macros;
    snapshot.look_timeline->state_into(working, macros, t);
  } else if (restored) {
    working = snapshot.pass_block->base_values;
    macros = snapshot.pass_block->macros;
  }
  Bank out{};
  const ov_host::render::Performance empty;
  const auto& moves = snapshot.performance ? *snapshot.performance : empty;
  // An open pass reaches to the present, or to where it stopped at a loop.
  moves.values_into(recording, working, macros, kGlitchMacro, snapshot.trigger_parameters, *core_, out, t,
                    before_loop);
  write(frame.values, out);
  return restored ? ov_host::EvalOutcome::BanksAndValues : ov_host::EvalOutcome::Values;
}

}  // namespace ov_model::model
