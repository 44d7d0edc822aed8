/*
 * Calls `evaluate_preview` directly, as the engine would, with a C request record and a context
 * that shares a scripted evaluator. The tests check that malformed requests are stopped before the
 * evaluator runs, that outcomes turn into flag bits, that values and the optional event land in
 * the request's own buffers, and that an exception ends as a result of 0.
 */
#include "preview_evaluator.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace ov_host_native {
namespace {

struct ScriptedEvaluate : ov_host::Evaluate {
  ov_host::EvalOutcome outcome = ov_host::EvalOutcome::Nothing;
  std::optional<ov_host::EvalEvent> event;
  bool throws = false;
  int calls = 0;
  double seen_time = 0;

  ov_host::EvalOutcome evaluate(ov_host::EvalFrame& frame) override {
    ++calls;
    seen_time = frame.time;
    // Thrown after the call is counted but before the frame is written, so a failing run leaves
    // the banks and the event untouched.
    if (throws) throw std::runtime_error("bad look");
    frame.values[0] = 1;
    frame.program[708] = 2;
    frame.event = event;
    return outcome;
  }
};

// `record` points into the vectors and the event of the same object, so they must be declared
// before it. A copied Request would still point at the original's buffers.
struct Request {
  std::vector<double> values = std::vector<double>(OV_PARAM_COUNT);
  std::vector<double> parameters = std::vector<double>(OV_PARAM_COUNT);
  std::vector<double> program = std::vector<double>(OV_PARAM_COUNT);
  ov_eval_event event{};
  // There is room for one event, and the event count starts at 7, a stale number that a run has to
  // overwrite even when no event is produced.
  ov_eval_request record{
      sizeof(ov_eval_request), 0, 3.5, values.data(), parameters.data(), program.data(), OV_PARAM_COUNT, &event, 1, 7};
};

class PreviewEvaluatorTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedEvaluate> evaluate = std::make_shared<ScriptedEvaluate>();
  SharedEvaluator<ov_host::Evaluate> context{evaluate};
  Request request;

  int run() { return evaluate_preview(&context, &request.record); }
};

TEST_F(PreviewEvaluatorTest, MalformedRequestsEvaluateNothing) {
  const std::function<void(ov_eval_request&)> breaks[] = {
      [](ov_eval_request& r) { r.count = OV_PARAM_COUNT - 1; },
      [](ov_eval_request& r) { r.values = nullptr; },
      [](ov_eval_request& r) { r.parameters = nullptr; },
      [](ov_eval_request& r) { r.program = nullptr; },
      [](ov_eval_request& r) { r.events = nullptr; },
      [](ov_eval_request& r) { r.event_capacity = 0; },
      [](ov_eval_request& r) { r.size = 64; },
  };
  for (const auto& breaking : breaks) {
    // A new request for each row, so that exactly one field is wrong at a time.
    Request broken;
    breaking(broken.record);
    EXPECT_EQ(evaluate_preview(&context, &broken.record), 0);
  }
  EXPECT_EQ(evaluate_preview(&context, nullptr), 0);
  // A result of 0 alone could also mean an evaluator with nothing to say; the call count proves
  // that it was not reached.
  EXPECT_EQ(evaluate->calls, 0);
}

TEST_F(PreviewEvaluatorTest, OutcomesBecomeEngineFlagsAndTheEventIsHandedBack) {
  struct Case {
    ov_host::EvalOutcome outcome;
    int flags;
  };
  const Case cases[] = {{ov_host::EvalOutcome::Nothing, 0},
                        {ov_host::EvalOutcome::Values, OV_EVAL_VALUES},
                        {ov_host::EvalOutcome::Banks, OV_EVAL_BANKS},
                        {ov_host::EvalOutcome::BanksAndValues, OV_EVAL_VALUES | OV_EVAL_BANKS}};
  for (const Case& c : cases) {
    evaluate->outcome = c.outcome;
    EXPECT_EQ(run(), c.flags);
    // Without an event the count drops from 7 to 0, so the engine never reads a leftover event.
    EXPECT_EQ(request.record.event_count, 0u);
  }
  EXPECT_EQ(evaluate->seen_time, 3.5);
  EXPECT_EQ(request.values[0], 1);
  EXPECT_EQ(request.program[708], 2);

  // The count becomes 1 and the event is written through the request's pointer, with its size
  // field filled in.
  evaluate->event = ov_host::EvalEvent{9, 1.25, 0.5};
  run();
  EXPECT_EQ(request.record.event_count, 1u);
  EXPECT_EQ(request.event.size, sizeof(ov_eval_event));
  EXPECT_EQ(request.event.kind, OV_EVAL_EVENT_KIND);
  EXPECT_EQ(request.event.key, 9u);
  EXPECT_EQ(request.event.before_seconds, 1.25);
  EXPECT_EQ(request.event.after_seconds, 0.5);
}

TEST_F(PreviewEvaluatorTest, AThrowingEvaluatorNeverReachesTheEngine) {
  evaluate->throws = true;
  EXPECT_EQ(run(), 0);
  // The count is reset even on the failing path, again from the initial 7.
  EXPECT_EQ(request.record.event_count, 0u);
}

}  // namespace
}  // namespace ov_host_native
