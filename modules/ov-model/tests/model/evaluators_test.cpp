// The preview and export evaluators over hand-made snapshots.
#include "ov_model/model/evaluators.h"

#include "model_fixture.h"

namespace ov_model::testing {
namespace {

using model::EvalState;
using model::FrozenEvaluator;
using model::PassBlock;
using model::PreviewEvaluator;
using model::RenderSnapshot;
using model::RenderSnapshotSlot;
using ov_host::EvalOutcome;

// Feeds hand-made snapshots to the preview evaluator frame by frame, and to the frozen evaluator
// that exports use, then checks the outcome, the banks written and the shared EvalState. The
// preview evaluator remembers the time of the frame before, so the order of the evaluate calls
// within a test matters. When time jumps back during a pass it reports the end twice, in the
// frame's event and in the state that the model reads. The last two tests check when a whole model
// offers or installs an evaluator.
constexpr std::uint64_t kPass = 5;
constexpr std::uint32_t kLaneParameter = 10;

// A lane that moves one parameter from 0 at t = 0 to 1 at t = 10.
std::shared_ptr<const ov_host::render::Performance> one_lane() {
  auto moves = std::make_shared<ov_host::render::Performance>();
  ov_host::render::Lane lane;
  lane.key = "lane";
  lane.index = kLaneParameter;
  // Values between the two points are interpolated linearly: t = 5 gives 0.5 and t = 2 gives 0.2.
  lane.passes.push_back({{{0, 0}, {10, 1}}, ov_host::render::RecordId::fresh(), false});
  moves->lanes.push_back(lane);
  return moves;
}

// The frame writes through to the three banks beside it, so they are declared before it, and a
// copy of this struct would still write to the banks of the first.
struct Frame {
  Bank values{};
  Bank preview{};
  Bank program{};
  ov_host::EvalFrame frame{0, values, preview, program, std::nullopt};
};

class EvaluatorTest : public ::testing::Test {
 protected:
  // A pass being recorded over the lane, with the picture from before it.
  RenderSnapshot recording() const {
    RenderSnapshot s;
    s.performance = one_lane();
    s.current_pass = kPass;
    PassBlock block;
    // Two different fills, so a test can tell which block went to which bank: 7 belongs in
    // program, 8 in preview.
    block.values.fill(7);
    block.shown_values.fill(8);
    s.pass_block = block;
    return s;
  }
  EvalOutcome evaluate(const RenderSnapshot& s, Frame& f, double t) {
    // Each call stores a new snapshot object, so noticing a jump cannot depend on the snapshot
    // staying the same.
    slot->store(std::make_shared<const RenderSnapshot>(s));
    f.frame.time = t;
    return preview.evaluate(f.frame);
  }

  std::shared_ptr<RenderSnapshotSlot> slot = std::make_shared<RenderSnapshotSlot>();
  std::shared_ptr<EvalState> state = std::make_shared<EvalState>();
  // Built from slot and state, which must therefore be declared above it.
  PreviewEvaluator preview{slot, state, shared_core()};
};

TEST_F(EvaluatorTest, OnlyAJumpBackOfMoreThanAQuarterSecondEndsThePassOnce) {
  const RenderSnapshot s = recording();
  Frame f;
  EXPECT_EQ(evaluate(s, f, 5.0), EvalOutcome::Values);
  EXPECT_DOUBLE_EQ(f.values[kLaneParameter], 0.5);
  EXPECT_EQ(evaluate(s, f, 4.8), EvalOutcome::Values);  // a scrub
  EXPECT_EQ(state->pass_to_end.load(), EvalState::kNone);
  EXPECT_FALSE(f.frame.event);

  // Measured from the frame before: 5.0 to 4.8 is 0.2 s and passes as a scrub, 4.8 to 4.5 is 0.3 s
  // and ends the pass. The event gives 4.8 as the end and 4.5 as the time jumped to.
  EXPECT_EQ(evaluate(s, f, 4.5), EvalOutcome::BanksAndValues);
  ASSERT_TRUE(f.frame.event);
  EXPECT_EQ(*f.frame.event, (ov_host::EvalEvent{kPass, 4.8, 4.5}));
  EXPECT_EQ(state->pass_to_end.load(), kPass);
  EXPECT_EQ(state->end_time.load(), 4.8);
  EXPECT_EQ(state->wrap_time.load(), 4.5);
  EXPECT_EQ(f.program[0], 7);
  EXPECT_EQ(f.preview[0], 8);

  Frame later;
  // Another jump back in the same pass still gives the banks from before it, but reports nothing
  // new: the end stays at 4.8.
  EXPECT_EQ(evaluate(s, later, 1.0), EvalOutcome::BanksAndValues);
  EXPECT_FALSE(later.frame.event);
  EXPECT_EQ(state->end_time.load(), 4.8);
  EXPECT_EQ(state->last_evaluated_time.load(), 1.0);
}

TEST_F(EvaluatorTest, AFullEventSlotStillEndsThePass) {
  const RenderSnapshot s = recording();
  Frame f;
  evaluate(s, f, 5.0);
  // The slot is already taken by another event, which must survive; the end still reaches the
  // model through the state.
  f.frame.event = ov_host::EvalEvent{99, 0, 0};
  evaluate(s, f, 1.0);
  EXPECT_EQ(f.frame.event->key, 99u);
  EXPECT_EQ(state->pass_to_end.load(), kPass);
}

TEST_F(EvaluatorTest, WithoutAPassTheTimeMayJumpFreely) {
  RenderSnapshot s = recording();
  s.current_pass.reset();
  Frame f;
  evaluate(s, f, 5.0);
  EXPECT_EQ(evaluate(s, f, 1.0), EvalOutcome::Values);
  EXPECT_EQ(state->pass_to_end.load(), EvalState::kNone);
}

TEST_F(EvaluatorTest, NothingRecordedLeavesTheHostsValues) {
  RenderSnapshot s = recording();
  s.bypass.nothing_recorded = true;
  Frame f;
  EXPECT_EQ(evaluate(s, f, 5.0), EvalOutcome::Nothing);
  // Banks without Values: the picture from before the pass is restored, but no recorded move is
  // played.
  EXPECT_EQ(evaluate(s, f, 1.0), EvalOutcome::Banks);  // the pass still ends
  EXPECT_EQ(f.values[kLaneParameter], 0);

  FrozenEvaluator frozen(std::make_shared<const RenderSnapshot>(s), shared_core());
  Bank out{};
  // A fill of 3 shows that a false answer leaves the caller's bank untouched.
  out.fill(3);
  EXPECT_FALSE(frozen.evaluate(2.0, out));
  EXPECT_EQ(out[kLaneParameter], 3);
}

TEST_F(EvaluatorTest, AnExportPlaysTheRecordedMovesOfItsSnapshot) {
  RenderSnapshot s;
  s.performance = one_lane();
  s.values.fill(0.9);  // the macros already applied: evaluation starts before them
  s.base_values.fill(0.25);
  FrozenEvaluator frozen(std::make_shared<const RenderSnapshot>(s), shared_core());
  Bank out{};
  EXPECT_TRUE(frozen.evaluate(2.0, out));
  EXPECT_DOUBLE_EQ(out[kLaneParameter], 0.2);
  // A parameter without a lane comes from base_values, 0.25, and not from the 0.9 in values.
  EXPECT_EQ(out[kLaneParameter + 1], 0.25);
}

class ExportEvaluatorModelTest : public ModelTest {};

TEST_F(ExportEvaluatorModelTest, AModelWithNothingRecordedGivesNoEvaluator) {
  make();
  EXPECT_FALSE(model->export_evaluator());
  model->performance = one_lane();
  // The evaluator is built from the published snapshot, so a performance set by hand counts only
  // after publishing.
  model->publish();
  EXPECT_TRUE(model->export_evaluator());
}

TEST_F(ExportEvaluatorModelTest, ThePreviewEvaluatorIsInstalledWhileThereIsSomethingToPlay) {
  make();
  model->dispatch(intent::SetPerformanceArmed{true});
  EXPECT_FALSE(host->evaluator);  // no movie and no song
  model->media.kind = ov_host::MediaKind::Movie;
  // Arming again changes nothing by itself, but the dispatch looks anew at whether there is
  // something to play and now finds the movie.
  model->dispatch(intent::SetPerformanceArmed{true});
  EXPECT_TRUE(dynamic_cast<model::PreviewEvaluator*>(host->evaluator.get()));
  EXPECT_TRUE(model->evaluator_installed);
  model->dispatch(intent::SetPerformanceArmed{false});
  EXPECT_FALSE(host->evaluator);
  EXPECT_FALSE(model->evaluator_installed);
}

}  // namespace
}  // namespace ov_model::testing
