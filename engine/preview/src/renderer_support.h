// Small helpers the renderer's files share.
#pragma once

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/gpu_image.h"
#include "orvelune/preview/preview_renderer.h"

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

// A live source from the factory; none with the reason in `error`.
std::shared_ptr<live::OVLLiveSource> openLiveSource(const LiveSourceFactory& factory,
                                                    const live::OVLLiveSourceInfo& info,
                                                    const std::shared_ptr<gpu::Device>& device,
                                                    const std::shared_ptr<media::OVLTextureCache>& cache,
                                                    Error* error);

}  // namespace orvelune::preview
