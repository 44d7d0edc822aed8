// The evaluators the engine asks for the values of a frame: the preview's
// follows the model's published snapshot and notices when playback loops
// within a recorded pass; an export's keeps the snapshot of the moment it
// started. Both only read shared, immutable data and may run on any thread.
#pragma once

#include <memory>

#include "ov_host/evaluate.h"
#include "ov_model/model/bank.h"
#include "ov_model/model/eval_state.h"
#include "ov_model/model/render_snapshot.h"

namespace ov_model::model {

class FrozenEvaluator : public ov_host::ExportEvaluate {
 public:
  FrozenEvaluator(std::shared_ptr<const RenderSnapshot> snapshot, std::shared_ptr<const Core> core)
      : snapshot_(std::move(snapshot)), core_(std::move(core)) {}

  bool evaluate(double time, std::span<double, kParameterCount> values) override;

 private:
  std::shared_ptr<const RenderSnapshot> snapshot_;
  std::shared_ptr<const Core> core_;
};

class PreviewEvaluator : public ov_host::Evaluate {
 public:
  // A jump back by more than this is the movie or the song looping, not a
  // scrub.
  static constexpr double kLoopJump = 0.25;

  PreviewEvaluator(std::shared_ptr<RenderSnapshotSlot> snapshots, std::shared_ptr<EvalState> state,
                   std::shared_ptr<const Core> core)
      : snapshots_(std::move(snapshots)), state_(std::move(state)), core_(std::move(core)) {}

  ov_host::EvalOutcome evaluate(ov_host::EvalFrame& frame) override;

 private:
  std::shared_ptr<RenderSnapshotSlot> snapshots_;
  std::shared_ptr<EvalState> state_;
  std::shared_ptr<const Core> core_;
};

}  // namespace ov_model::model
