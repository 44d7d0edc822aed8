// Small helpers the renderer's files share.
#pragma once

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/gpu_image.h"

namespace orvelune::preview {

inline gpu::GpuImage textureImage(gpu::TextureHandle texture) {
  gpu::GpuImage image;
  image.handle = texture;
  return image;
}

// Keeps the objects alive until the GPU is done with the command buffer.
template <class... Held>
void holdUntilCompleted(gpu::CommandBuffer& commandBuffer, Held... held) {
  commandBuffer.addCompletedHandler([... held = std::move(held)](const gpu::CompletedCommandBuffer&) {});
}

}  // namespace orvelune::preview
