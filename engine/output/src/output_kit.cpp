/*
 * Records the GPU passes that turn a rendered picture into what an output takes: a render pass
 * into a BGRA target, or a compute pass that packs UYVY. Both read the texture sizes from the
 * device, get their scaling from the fit functions and hand it to the shader as uniforms. The
 * passes go into the caller's command buffer, which the caller commits. The kit owns the packing
 * pipeline, while the present pipeline is made separately and lent to it.
 */
#include "orvelune/output/output_kit.h"

#include <algorithm>

namespace orvelune::output {

namespace {

// A texture the device has no information for gives a 0x0 size, which the fit functions accept.
PixelSize sizeOf(const gpu::Device& device, gpu::TextureHandle texture) {
  const auto info = device.textureInfo(texture);
  return info ? PixelSize{info->width, info->height} : PixelSize{};
}

}  // namespace

gpu::RenderPipelineHandle newPresentPipeline(gpu::Device& device, const gpu::ShaderLibrary& library,
                                             Status& status) {
  return device.newRenderPipeline({&library, "presentVertex", "presentFragment", {},
                                   gpu::PixelFormat::BGRA8Unorm, false, "Orvelune present"},
                                  status);
}

std::shared_ptr<OVLOutputKit> OVLOutputKit::create(std::shared_ptr<gpu::Device> device,
                                                   gpu::RenderPipelineHandle presentPipeline,
                                                   const gpu::ShaderLibrary& library) {
  // Checked before anything is made, so a library without the packing kernel costs nothing and
  // needs no cleanup.
  if (!device || !presentPipeline || !library.find("packUYVY")) return nullptr;
  const auto& info = device->info();
  const std::uint32_t w = info.threadExecutionWidth;
  const std::uint32_t m = info.maxThreadsPerThreadgroup;
  // The threadgroup is one execution width wide and as many rows high as the thread limit allows:
  // a width of 32 and a limit of 1024 give 32 rows. A reported width of 0, or one above the limit,
  // still gives one row.
  const std::uint32_t rows = w == 0 ? 1 : std::max<std::uint32_t>(1, m / w);
  Status status;
  gpu::ComputePipelineHandle pack =
      device->newComputePipeline({&library, "packUYVY", {}, {std::max<std::uint32_t>(w, 1), rows, 1}}, status);
  if (!pack) return nullptr;
  std::shared_ptr<OVLOutputKit> kit(new OVLOutputKit());
  kit->device_ = std::move(device);
  kit->presentPipeline_ = presentPipeline;
  kit->packUYVYPipeline_ = pack;
  return kit;
}

// The present pipeline is left alone because its creator releases it, after the kit is gone.
OVLOutputKit::~OVLOutputKit() {
  if (device_ && packUYVYPipeline_) device_->release(packUYVYPipeline_);
}

void OVLOutputKit::encodePictureIntoBGRA(gpu::TextureHandle picture, gpu::TextureHandle target,
                                         OVLOutputFit fit, gpu::CommandBuffer& commandBuffer) const {
  const PresentUniforms uniforms =
      presentUniformsFor(sizeOf(*device_, picture), sizeOf(*device_, target), fit);
  // The clear to opaque black makes the bars wherever the scaled picture leaves the target
  // uncovered.
  gpu::RenderEncoder encoder =
      commandBuffer.renderCommandEncoder({target, gpu::LoadAction::Clear, {0, 0, 0, 1}});
  encoder.setRenderPipeline(presentPipeline_);
  // One binding serves both stages.
  encoder.setBytes(uniforms, 0);
  encoder.setTexture(picture, 0);
  encoder.setTexture(picture, 1);
  encoder.drawPrimitives(0, 4);
  encoder.endEncoding();
}

void OVLOutputKit::encodePictureIntoUYVY(gpu::TextureHandle picture, gpu::TextureHandle packed,
                                         std::uint64_t width, std::uint64_t height,
                                         gpu::CommandBuffer& commandBuffer) const {
  const OutputPackUniforms uniforms = packUniformsFor(sizeOf(*device_, picture), width, height);
  gpu::ComputeEncoder encoder = commandBuffer.computeCommandEncoder();
  encoder.setComputePipeline(packUYVYPipeline_);
  encoder.setTexture(picture, 0);
  encoder.setTexture(packed, 1);
  encoder.setBytes(uniforms, 0);
  // Each thread covers two pixels side by side, as UYVY shares one pair of colour samples between
  // them: 1920x1080 runs 960x1080 threads. An empty grid is skipped, but the encoder is still
  // ended.
  if (width / 2 > 0 && height > 0) {
    encoder.dispatchThreads(std::uint32_t(width / 2), std::uint32_t(height));
  }
  encoder.endEncoding();
}

}  // namespace orvelune::output
