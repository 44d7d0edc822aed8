/*
 * Answers the engine's request for preview values by calling the application's evaluator, and
 * frees evaluator contexts. The evaluator writes through spans straight into the engine's arrays;
 * the return value then says which of them to take up, and zero stands for nothing evaluated as
 * well as for failure.
 */
#include "preview_evaluator.h"

#include <cstdio>
#include <exception>

namespace ov_host_native {

int evaluate_preview(void* ctx, ov_eval_request* request) {
  // The size is checked before the later fields are read; a larger record is accepted.
  if (ctx == nullptr || request == nullptr || request->size < sizeof(ov_eval_request)) return 0;
  // A capacity of zero is refused up front because the code below writes events[0] without testing
  // again.
  if (request->values == nullptr || request->parameters == nullptr || request->program == nullptr ||
      request->count != OV_PARAM_COUNT || request->events == nullptr || request->event_capacity == 0) {
    return 0;
  }
  ov_host::EvalFrame frame{
      request->time,
      std::span<double, ov_schema::kParamCount>(request->values, ov_schema::kParamCount),
      std::span<double, ov_schema::kParamCount>(request->parameters, ov_schema::kParamCount),
      std::span<double, ov_schema::kParamCount>(request->program, ov_schema::kParamCount),
      std::nullopt,
  };
  ov_host::EvalOutcome outcome = ov_host::EvalOutcome::Nothing;
  // Nothing may unwind into the engine: a failed evaluation shows the frame
  // as it was.
  try {
    outcome = static_cast<SharedEvaluator<ov_host::Evaluate>*>(ctx)->object->evaluate(frame);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvelune: host: the preview evaluator failed: %s\n", e.what());
    request->event_count = 0;
    return 0;
  } catch (...) {
    std::fprintf(stderr, "orvelune: host: the preview evaluator failed\n");
    request->event_count = 0;
    return 0;
  }
  if (frame.event) {
    request->events[0] = {sizeof(ov_eval_event), OV_EVAL_EVENT_KIND, frame.event->key, frame.event->before_seconds,
                          frame.event->after_seconds};
  }
  // Written even without an event, so that no earlier count remains; one request yields at most
  // one event.
  request->event_count = frame.event ? 1 : 0;
  switch (outcome) {
    case ov_host::EvalOutcome::Nothing: return 0;
    case ov_host::EvalOutcome::Values: return OV_EVAL_VALUES;
    case ov_host::EvalOutcome::Banks: return OV_EVAL_BANKS;
    case ov_host::EvalOutcome::BanksAndValues: return OV_EVAL_VALUES | OV_EVAL_BANKS;
  }
  // Reached only if outcome holds a value outside the four enumerators.
  return 0;
}

// The virtual destructor lets this one function free both kinds of context.
void release_evaluator(void* ctx) { delete static_cast<EvaluatorContext*>(ctx); }

}  // namespace ov_host_native
