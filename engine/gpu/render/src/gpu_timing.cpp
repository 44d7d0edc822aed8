/*
 * Passes a command buffer's GPU time in milliseconds to a callback on completion, and stays silent
 * for failed work or an empty callback.
 */
#include "orvelune/gpu/gpu_timing.h"

#include <utility>

namespace orvelune::gpu {

void addGpuTimingHandler(CommandBuffer& commandBuffer, std::function<void(double)> callback) {
  if (!callback) return;
  commandBuffer.addCompletedHandler([callback = std::move(callback)](const CompletedCommandBuffer& done) {
    if (done.status != CommandBufferStatus::Completed) return;
    // The negated test also refuses NaN times, not just zero or negative spans.
    if (!(done.gpuEndTime > done.gpuStartTime)) return;
    callback((done.gpuEndTime - done.gpuStartTime) * 1000.0);
  });
}

}  // namespace orvelune::gpu
