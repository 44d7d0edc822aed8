// What an engine holds: its device, every pipeline, the texture pool and its
// own queue. Immutable after creation except through the pool's own lock.
#pragma once

#include <array>
#include <memory>

#include "kernels.h"
#include "orvelune/engine/engine.h"
#include "orvelune/gpu/gpu_image.h"

namespace orvelune::gpu {

class Frame;

struct Engine::Impl {
  std::shared_ptr<Device> device;
  std::array<ComputePipelineHandle, kKernelCount> kernels{};
  // tube[kFullRaster][kSplatBeam]
  ComputePipelineHandle tube[2][2]{};
  RenderPipelineHandle scanProcessor;
  // The scan processor adds light into this format: RGBA32Float where the
  // device can blend into it, else RGBA16Float.
  PixelFormat beamFormat = PixelFormat::RGBA32Float;
  std::shared_ptr<TexturePool> pool;
  std::shared_ptr<CommandQueue> hostMemoryQueue;

  ~Impl();

  ComputePipelineHandle kernel(Kernel k) const { return kernels[static_cast<std::size_t>(k)]; }

  // The texture behind `image`, for reading (usage 1) or writing (usage 2).
  // Buffer images are copied into a working texture before the frame's
  // first pass and, when written, back into their buffer after its last;
  // a BGRA buffer read is seen through a red/blue swap. Null with `status`
  // set when the image cannot be used.
  TextureHandle resolve(const GpuImage& image, TextureUsage usage, Frame& frame, Status& status);
};

}  // namespace orvelune::gpu
