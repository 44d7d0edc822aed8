// The evaluator: install, replace and clear with one release each, the
// evaluation of a frame, and the evaluation-event queue.
#include "evaluator.h"

#include <cmath>

#include "boundary.h"
#include "host.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::capi {

EvalState::EvalState(std::shared_ptr<ListenerSet> listeners, std::shared_ptr<exec::MainQueue> mainQueue)
    : values_(OV_PARAM_COUNT, 0.0),
      parameters_(OV_PARAM_COUNT, 0.0),
      program_(OV_PARAM_COUNT, 0.0),
      listeners_(std::move(listeners)),
      main_(std::move(mainQueue)) {}

void EvalState::clear(preview::OVLPreviewRenderer& renderer) {
  renderer.parametersAtTime = nullptr;
  const ov_evaluator old = evaluator_;
  evaluator_ = ov_evaluator{};
  if (old.release != nullptr) old.release(old.ctx);
}

void EvalState::install(const ov_evaluator& evaluator, preview::OVLPreviewRenderer& renderer) {
  evaluator_ = ov_evaluator{sizeof(ov_evaluator), 0, evaluator.fn, evaluator.ctx, evaluator.release};
  renderer.parametersAtTime = [weakRenderer = renderer.weak_from_this(),
                               state = shared_from_this()](double seconds) -> std::optional<std::span<const double>> {
    auto renderer = weakRenderer.lock();
    if (!renderer) return std::nullopt;
    return state->evaluate(seconds, *renderer);
  };
}

std::optional<std::span<const double>> EvalState::evaluate(double seconds, preview::OVLPreviewRenderer& renderer) {
  if (evaluator_.fn == nullptr) return std::nullopt;
  scratch_ = ov_eval_event{};
  scratch_.size = sizeof(ov_eval_event);
  ov_eval_request request{sizeof(ov_eval_request), 0, seconds, values_.data(), parameters_.data(), program_.data(),
                          OV_PARAM_COUNT, &scratch_, 1, 0};
  const int flags = evaluator_.fn(evaluator_.ctx, &request);
  if (request.event_count != 0) enqueue(scratch_);
  if ((flags & OV_EVAL_BANKS) != 0) {
    renderer.setParameterValues(parameters_);
    renderer.setProgramParameterValues(program_);
  }
  if ((flags & OV_EVAL_VALUES) != 0) return std::span<const double>(values_);
  return std::nullopt;
}

void EvalState::enqueue(const ov_eval_event& event) {
  const bool repeated = hasLastKey_ && event.key == lastKey_;
  // The key counts as offered even when the queue is full.
  hasLastKey_ = true;
  lastKey_ = event.key;
  if (repeated || pending_ == kQueueSlots) return;
  queue_[pending_++] = event;
  if (deliveryScheduled_) return;
  deliveryScheduled_ = true;
  main_->async([state = shared_from_this()] { state->deliverPending(); });
}

void EvalState::deliverPending() {
  deliveryScheduled_ = false;
  const std::array<ov_eval_event, kQueueSlots> events = queue_;
  const std::size_t count = pending_;
  pending_ = 0;
  if (!alive_) return;
  for (std::size_t i = 0; i < count; ++i) listeners_->deliver(&events[i]);
}

}  // namespace orvelune::capi

using orvelune::capi::fail;

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_set_evaluator(ov_host_handle* host, const ov_evaluator* evaluator) {
  return orvelune::capi::guarded([&]() -> ov_status {
    if (host == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "host is NULL");
    if (evaluator != nullptr && evaluator->size < sizeof(ov_evaluator)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "ov_evaluator size is smaller than this version's");
    }
    if (evaluator != nullptr && evaluator->fn == nullptr &&
        (evaluator->ctx != nullptr || evaluator->release != nullptr)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "a cleared evaluator carries no ctx or release");
    }
    // The old one is released before the new one is in place.
    host->eval->clear(*host->renderer);
    if (evaluator != nullptr && evaluator->fn != nullptr) host->eval->install(*evaluator, *host->renderer);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_invalidate_preview(ov_host_handle* host) {
  return orvelune::capi::guarded([&]() -> ov_status {
    if (host == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "host is NULL");
    host->eval->deliverPending();
    host->renderer->invalidatePerformPreview();
    return OV_STATUS_OK;
  });
}

}  // extern "C"
