/*
 * Copies preview drawables into a small set of slots and encodes the newest one that was both
 * copied and shown. stage picks a slot, adds the copy to the caller's command buffer and registers
 * two handlers, one for the GPU's completion and one for the presentation; a slot is ready only
 * when both have reported. The sequence number orders the captures and ties each handler to its
 * own. presentedFrame then reads the slot's shared buffer on the CPU.
 */
#include "preview_capture.h"

#ifdef ORVELUNE_QA_HOOKS

#include "orvelune/media/png_data.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::preview {

// Each slot keeps its own reference to the device, so a slot that a pending handler still holds
// can release its buffer after the capture object is gone.
struct PreviewCapture::Slot {
  Slot(std::shared_ptr<gpu::Device> device) : device(std::move(device)) {}
  ~Slot() {
    if (buffer) device->release(buffer);
  }
  bool ready() const { return completed.load() && presentedTime.load() > 0; }

  std::shared_ptr<gpu::Device> device;
  gpu::BufferHandle buffer;
  PixelSize size;
  std::uint64_t bytesPerRow = 0;
  std::atomic<std::uint64_t> sequence{0};
  gpu::TextureHandle drawable;
  Moment moment;
  std::atomic<bool> completed{false};
  std::atomic<double> presentedTime{0};
  std::atomic<int> readers{0};
};

PreviewCapture::PreviewCapture(std::shared_ptr<gpu::Device> device, std::shared_ptr<const media::MediaClock> clock)
    : device_(std::move(device)), clock_(std::move(clock)) {}

PreviewCapture::~PreviewCapture() = default;

// Drops only the array's references; a slot held by a handler or a reader lives until that one
// lets go.
void PreviewCapture::releaseSlots() {
  for (auto& slot : slots_) slot.reset();
}

// Newest means the highest sequence, the order of staging, not the latest presentation time.
std::shared_ptr<PreviewCapture::Slot> PreviewCapture::newestReady() const {
  std::shared_ptr<Slot> newest;
  for (const auto& slot : slots_) {
    if (slot && slot->ready() && (!newest || slot->sequence.load() > newest->sequence.load())) newest = slot;
  }
  return newest;
}

void PreviewCapture::stage(const Drawable& drawable, bool inPixels, gpu::CommandBuffer& commandBuffer,
                           OVLPreviewView& view, const Moment& moment) {
  // A new size empties all slots, so those in the array share one size and presentedFrame needs to
  // compare only captureSize_.
  if (drawable.size != captureSize_) {
    releaseSlots();
    captureSize_ = drawable.size;
  }
  // The newest ready capture is kept out of reuse, so there is still one to read while newer
  // copies are under way.
  const std::shared_ptr<Slot> keep = newestReady();
  std::shared_ptr<Slot> slot;
  for (auto& candidate : slots_) {
    if (!candidate) {
      candidate = std::make_shared<Slot>(device_);
      slot = candidate;
      break;
    }
  }
  // Takes the oldest slot that is free. With sequences 4, 5 and 6, of which 5 is the newest ready,
  // slot 4 is reused.
  if (!slot) {
    for (const auto& candidate : slots_) {
      if (candidate->readers.load() > 0 || candidate == keep) continue;
      if (!slot || candidate->sequence.load() < slot->sequence.load()) slot = candidate;
    }
  }
  if (!slot) return;

  slot->completed = false;
  slot->presentedTime = 0;
  slot->size = drawable.size;
  // The drawable's pixels are copied as they lie, a read-back in whole rows.
  const std::uint64_t bytesPerRow = inPixels ? std::uint64_t{drawable.size.width} * 4
                                             : captureBytesPerRow(drawable.size.width);
  // The row length can change at the same size: a width of 1000 takes 4000 bytes a row from pixels
  // but 4096 from a texture, so the buffer is made again.
  if (slot->buffer && slot->bytesPerRow != bytesPerRow) {
    device_->release(slot->buffer);
    slot->buffer = {};
  }
  slot->bytesPerRow = bytesPerRow;
  const std::uint64_t sequence = ++sequence_;
  slot->sequence = sequence;
  slot->drawable = drawable.texture;
  slot->moment = moment;
  if (!slot->buffer) {
    slot->buffer = device_->newBuffer(slot->bytesPerRow * drawable.size.height, gpu::StorageMode::Shared);
    // Without a buffer no handlers are registered, so the slot stays unready and the frame is
    // skipped.
    if (!slot->buffer) return;
  }
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  if (inPixels) {
    blit.copyBuffer(drawable.pixels, 0, slot->buffer, 0, slot->bytesPerRow * drawable.size.height);
  } else {
    blit.copyTextureToBuffer(drawable.texture, slot->buffer, 0, slot->bytesPerRow);
  }
  blit.endEncoding();
  // The slot may be staged again before these arrive; they only mark the
  // capture they were made for.
  commandBuffer.addCompletedHandler([slot, sequence](const gpu::CompletedCommandBuffer& done) {
    if (done.status == gpu::CommandBufferStatus::Completed && slot->sequence.load() == sequence) slot->completed = true;
  });
  view.addPresentedHandler(drawable, [slot, sequence, clock = clock_](bool presented) {
    if (presented && slot->sequence.load() == sequence) slot->presentedTime = clock->now();
  });
}

std::optional<std::vector<std::uint8_t>> PreviewCapture::presentedFrame(PixelSize drawableSize, Error* error) {
  const std::shared_ptr<Slot> slot = drawableSize == captureSize_ ? newestReady() : nullptr;
  if (!slot) {
    if (error != nullptr) *error = Error{ORVELUNE_BUNDLE_ID, 4, "No completed, presented preview frame is available."};
    return std::nullopt;
  }
  // The count is held while the PNG is encoded, so stage passes over this slot and the pixels stay
  // as they are.
  ++slot->readers;
  const auto* pixels = static_cast<const std::uint8_t*>(device_->contents(slot->buffer));
  auto png = media::encodePng(pixels, slot->size.width, slot->size.height, slot->bytesPerRow, media::ByteOrder::BGRA);
  --slot->readers;
  if (!png && error != nullptr) *error = previewError("Couldn't encode the presented preview as PNG.");
  return png;
}

}  // namespace orvelune::preview

#endif  // ORVELUNE_QA_HOOKS
