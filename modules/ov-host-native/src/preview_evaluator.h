// The engine's side of the application's evaluators: a context holding one
// shared reference, the preview's trampoline, and the release function that
// serves preview and export evaluators alike.
#pragma once

#include <memory>

#include "orvelune/ov_capi.h"
#include "ov_host/evaluate.h"

namespace ov_host_native {

struct EvaluatorContext {
  virtual ~EvaluatorContext() = default;
};

template <class T>
struct SharedEvaluator final : EvaluatorContext {
  explicit SharedEvaluator(std::shared_ptr<T> object) : object(std::move(object)) {}
  std::shared_ptr<T> object;
};

// ctx is a SharedEvaluator<ov_host::Evaluate>. A malformed request gets 0:
// nothing evaluated.
int evaluate_preview(void* ctx, ov_eval_request* request);

// Drops the reference and frees the context.
void release_evaluator(void* ctx);

}  // namespace ov_host_native
