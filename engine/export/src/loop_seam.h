// Blends the end of a looping export into its first frame through the
// engine's loop-seam pass. An engine built without that pass leaves the
// frames as they are.
#pragma once

#include "orvelune/engine/engine.h"

namespace orvelune::media::exporting {

template <class Engine>
Status blendLoopSeam(Engine& engine, gpu::CommandBuffer& commandBuffer, const gpu::GpuImage& first,
                     const gpu::GpuImage& current, float amount) {
  if constexpr (requires { engine.blendLoopSeam(commandBuffer, first, current, amount); }) {
    return engine.blendLoopSeam(commandBuffer, first, current, amount);
  } else {
    return Status::success();
  }
}

}  // namespace orvelune::media::exporting
