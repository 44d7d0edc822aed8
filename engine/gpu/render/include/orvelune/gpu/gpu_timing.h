// The GPU time of a command buffer, reported to a callback.
#pragma once

#include <functional>

#include "orvelune/gpu/command_buffer.h"

namespace orvelune::gpu {

// When the command buffer completes without error and its GPU end time is
// after its start time, calls `callback` once, on the completion thread, with
// the difference in milliseconds. An empty callback adds nothing.
void addGpuTimingHandler(CommandBuffer& commandBuffer, std::function<void(double)> callback);

}  // namespace orvelune::gpu
