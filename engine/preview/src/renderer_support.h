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

// A frame that owns `texture` on `device` and lets it go with the last user.
inline std::shared_ptr<media::OVLFrame> ownedFrame(const std::shared_ptr<gpu::Device>& device,
                                                   gpu::TextureHandle texture) {
  return std::make_shared<media::OVLFrame>(texture, std::make_shared<media::OVLOwnedTexture>(device, texture));
}

// A picture the engine renders into, on `device`; none if it can't be made.
std::shared_ptr<media::OVLFrame> newOutputPicture(const std::shared_ptr<gpu::Device>& device, std::uint64_t width,
                                                  std::uint64_t height);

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
