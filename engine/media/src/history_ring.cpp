/*
 * Keeps GPU copies of recent pictures, newest first, so that a frame can be worked on together
 * with those before it. push() records a copy for each new index of a run, and framesPreceding()
 * hands them back. Textures that fall out go to a spare list and are reused before new ones are
 * made.
 */
#include "orvelune/media/history_ring.h"

namespace orvelune::media {

OVLHistoryRing::OVLHistoryRing(std::shared_ptr<gpu::Device> device) : device_(std::move(device)) {}

OVLHistoryRing::~OVLHistoryRing() {
  for (gpu::TextureHandle texture : frames_) device_->release(texture);
  for (gpu::TextureHandle texture : spare_) device_->release(texture);
}

// Textures move to the spares instead of being released, so the next run can copy into them
// without allocating.
void OVLHistoryRing::reset() {
  for (gpu::TextureHandle texture : frames_) spare_.push_back(texture);
  frames_.clear();
  hasLast_ = false;
}

void OVLHistoryRing::release() {
  reset();
  for (gpu::TextureHandle texture : spare_) device_->release(texture);
  spare_.clear();
}

void OVLHistoryRing::push(gpu::TextureHandle texture, std::int64_t index, std::uint64_t capacity,
                          gpu::CommandBuffer& commandBuffer) {
  // Pushing the same index again keeps the first copy.
  if (hasLast_ && index == lastIndex_) return;
  if (!continuesAt(index)) reset();
  lastIndex_ = index;
  hasLast_ = true;
  if (capacity == 0) {
    reset();
    hasLast_ = true;  // nothing stored, but the run goes on
    return;
  }
  const auto source = device_->textureInfo(texture);
  if (!source) {  // nothing to copy: keep the run without a hole in it
    reset();
    hasLast_ = true;
    return;
  }

  gpu::TextureHandle target;
  // One more than capacity is kept, because the newest copy may be the current frame itself. With
  // capacity 2 and 7, 6, 5 stored, pushing 8 overwrites the texture of 5 and leaves 8, 7, 6.
  if (frames_.size() < capacity + 1) {
    if (!spare_.empty()) {
      target = spare_.back();
      spare_.pop_back();
    }
  } else {
    target = frames_.back();
    frames_.pop_back();
  }
  const auto existing = target ? device_->textureInfo(target) : std::nullopt;
  if (!existing || existing->width != source->width || existing->height != source->height ||
      existing->format != source->format) {
    if (target) device_->release(target);
    gpu::TextureDescriptor descriptor;
    descriptor.format = source->format;
    descriptor.width = source->width;
    descriptor.height = source->height;
    descriptor.usage = gpu::kTextureUsageShaderRead;
    descriptor.storage = gpu::StorageMode::Private;
    descriptor.label = "Orvelune history";
    target = device_->newTexture(descriptor);
    if (!target) {
      reset();
      hasLast_ = true;
      return;
    }
  }
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTexture(texture, target);
  blit.endEncoding();
  frames_.push_front(target);
  // Trims only when capacity has shrunk since an earlier push.
  while (frames_.size() > capacity + 1) {
    spare_.push_back(frames_.back());
    frames_.pop_back();
  }
}

// The ring still owns the returned textures, and a later push may overwrite them. With 8, 7, 6
// stored and a limit of 2, index 8 gives 7, 6 and index 9 gives 8, 7.
std::vector<gpu::TextureHandle> OVLHistoryRing::framesPreceding(std::int64_t index, std::uint64_t limit) const {
  if (limit == 0 || !hasLast_) return {};
  std::size_t start;
  if (index == lastIndex_) {
    if (frames_.size() <= 1) return {};
    start = 1;
  } else if (index == lastIndex_ + 1 && !frames_.empty()) {
    start = 0;
  } else {
    return {};
  }
  std::vector<gpu::TextureHandle> preceding;
  for (std::size_t i = start; i < frames_.size() && preceding.size() < limit; ++i) preceding.push_back(frames_[i]);
  return preceding;
}

}  // namespace orvelune::media
