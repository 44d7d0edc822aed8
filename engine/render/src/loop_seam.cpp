// The seam of a loop: its last frames blended towards its first, so that
// playing it round shows no jump.
#include "frame.h"

namespace orvelune::gpu {

Status Engine::blendLoopSeam(CommandBuffer& commandBuffer, const GpuImage& first,
                             const GpuImage& current, float amount) {
  if (!(amount >= 0.0f && amount <= 1.0f)) return Status::failure("invalid loop blend amount");
  if (amount == 0.0f) return Status::success();
  if (!commandBuffer || !commandBuffer.belongsTo(*device())) {
    return Status::failure("invalid loop blend command buffer");
  }
  Frame frame(*impl_, commandBuffer, nullptr);
  Status status;
  // Both pictures are compared as stored: a blue-first buffer is read the
  // way the other one is written.
  GpuImage firstImage = first;
  if (current.bgra && first.kind == GpuImage::kBuffer) firstImage.bgra = !first.bgra;
  const TextureHandle a = impl_->resolve(firstImage, kTextureUsageShaderRead, frame, status);
  if (!a) return status;
  const TextureHandle b = impl_->resolve(
      current, kTextureUsageShaderRead | kTextureUsageShaderWrite, frame, status);
  if (!b) return status;
  const TextureInfo firstInfo = *device()->textureInfo(a);
  const TextureInfo info = *device()->textureInfo(b);
  if (firstInfo.width != info.width || firstInfo.height != info.height ||
      first.rowZeroIsBottom != current.rowZeroIsBottom) {
    return Status::failure("loop blend frames must have matching geometry");
  }
  const TextureHandle blended = impl_->pool->acquire(
      info.format, info.width, info.height, kTextureUsageShaderRead | kTextureUsageShaderWrite);
  if (!blended) return Status::failure("could not allocate loop blend texture");
  frame.borrow(blended);

  frame.setTexture(b, 0);
  frame.setTexture(a, 1);
  frame.setTexture(blended, 2);
  frame.dispatch(Kernel::loopSeamBlend, &amount, sizeof amount, info.width, info.height);
  const std::uint32_t origin[2] = {0, 0};
  frame.setTexture(blended, 0);
  frame.setTexture(b, 1);
  frame.dispatch(Kernel::copyImage, origin, sizeof origin, info.width, info.height);
  frame.finish();
  return Status::success();
}

}  // namespace orvelune::gpu
