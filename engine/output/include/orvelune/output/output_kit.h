// The GPU operations every output shares: drawing a picture into a BGRA
// target through the present pipeline in one of the fit modes, and packing
// a picture into UYVY 4:2:2 with the packUYVY kernel.
#pragma once

#include <cstdint>
#include <memory>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/output/output_fit.h"
#include "orvelune/status.h"

namespace orvelune::output {

// The present pipeline ("Orvelune present": presentVertex, presentFragment,
// one BGRA8Unorm colour attachment) from the present shader library.
gpu::RenderPipelineHandle newPresentPipeline(gpu::Device& device, const gpu::ShaderLibrary& library,
                                             Status& status);

class OVLOutputKit {
 public:
  // Null when the library has no packUYVY or its pipeline cannot be made;
  // the caller logs. The present pipeline stays the caller's and must
  // outlive the kit.
  static std::shared_ptr<OVLOutputKit> create(std::shared_ptr<gpu::Device> device,
                                              gpu::RenderPipelineHandle presentPipeline,
                                              const gpu::ShaderLibrary& library);
  ~OVLOutputKit();
  OVLOutputKit(const OVLOutputKit&) = delete;
  OVLOutputKit& operator=(const OVLOutputKit&) = delete;

  // One render pass drawing the picture into the whole BGRA8 target, the
  // rest opaque black.
  void encodePictureIntoBGRA(gpu::TextureHandle picture, gpu::TextureHandle target, OVLOutputFit fit,
                             gpu::CommandBuffer& commandBuffer) const;
  // One compute pass filling the RGBA8 packed texture (width / 2 texels by
  // height) with the picture fitted into width × height pixels.
  void encodePictureIntoUYVY(gpu::TextureHandle picture, gpu::TextureHandle packed, std::uint64_t width,
                             std::uint64_t height, gpu::CommandBuffer& commandBuffer) const;

  const std::shared_ptr<gpu::Device>& device() const { return device_; }
  gpu::RenderPipelineHandle presentPipeline() const { return presentPipeline_; }
  gpu::ComputePipelineHandle packUYVYPipeline() const { return packUYVYPipeline_; }

 private:
  OVLOutputKit() = default;

  std::shared_ptr<gpu::Device> device_;
  gpu::RenderPipelineHandle presentPipeline_;
  gpu::ComputePipelineHandle packUYVYPipeline_;
};

}  // namespace orvelune::output
