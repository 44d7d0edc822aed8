/*
 * Feeds rendered pictures to a virtual camera's sink stream. encodePicture() draws into a reusable
 * GPU target, the completion handler copies the pixels to a pooled host buffer, and
 * frameRendered() hands that to a serial queue that writes to the stream. The last buffer is kept
 * and sent again on a timer, so the stream goes on receiving frames when no new picture is drawn.
 * A frame is dropped, not waited for, when a buffer or target is lacking. wantsFrames() also
 * drives reconnecting, so it has to be polled while the output is enabled.
 */
#include "orvelune/live/virtual_camera_output.h"

#include <cstring>

#include "orvelune/log.h"

namespace orvelune::live {
namespace {

constexpr char kCategory[] = "output";
constexpr double kResendSeconds = 0.5;
constexpr double kLookupSeconds = 2;
constexpr std::size_t kTargetsInFlight = 3;

}  // namespace

// A texture the kit draws one frame into and the host buffer the GPU copies
// it back to.
struct OVLVirtualCameraOutput::Target {
  // Each handle is checked because beginFrame() can abandon a target after only one of its two
  // allocations succeeded. The target holds its own device pointer, so it can release them even if
  // a GPU completion handler outlives the output.
  ~Target() {
    if (texture) device->release(texture);
    if (readback) device->release(readback);
  }
  std::shared_ptr<gpu::Device> device;
  gpu::TextureHandle texture;
  gpu::BufferHandle readback;
};

std::shared_ptr<OVLVirtualCameraOutput> OVLVirtualCameraOutput::create(std::shared_ptr<output::OVLOutputKit> kit,
                                                                       OVLOutputEnvironment environment,
                                                                       std::string streamPath) {
  std::shared_ptr<OVLVirtualCameraOutput> output(new OVLVirtualCameraOutput());
  // Read before the move on the next line, which leaves kit null.
  output->device_ = kit != nullptr ? kit->device() : nullptr;
  output->kit_ = std::move(kit);
  output->environment_ = environment.completed();
  output->streamPath_ = std::move(streamPath);
  output->pool_ = media::PixelBufferPool::create(media::PixelFormat::BGRA8, camera_stream::kWidth,
                                                 camera_stream::kHeight, 3);
  output->sendQueue_ = std::make_unique<exec::SerialQueue>("studio.quillfen.orvelune.output.camera");
  return output;
}

OVLVirtualCameraOutput::~OVLVirtualCameraOutput() { disconnect(); }

void OVLVirtualCameraOutput::setEnabled(bool enabled) {
  // Repeating the current value must not reconnect or drop a working stream.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) {
    disconnect();
    return;
  }
  lastLookup_ = 0;
  connect();
}

// Returns 0 for no device, which is what connect() tests for.
std::uint32_t OVLVirtualCameraOutput::findDevice() const {
  std::int32_t pid = 0;
  return camera_stream::SinkQueue::find(&pid, streamPath_) ? std::uint32_t(pid) : 0;
}

void OVLVirtualCameraOutput::connect() {
  if (connected() || !enabled_) return;
  if (findDevice() == 0) {
    log::write(log::Level::Info, kCategory, "camera: device not found (installed, approved, camera access allowed?)");
    return;
  }
  // Kept local until both open and start succeed. A failure on the way leaves queue_ unset, so
  // wantsFrames() can try again later.
  auto queue = std::make_shared<camera_stream::SinkQueue>();
  if (const int status = queue->open(streamPath_); status == ENOTSUP) {
    log::write(log::Level::Error, kCategory, "camera: the device has no sink stream");
    return;
  } else if (status != 0) {
    log::write(log::Level::Error, kCategory, "camera: couldn't open the sink stream (%d)", status);
    return;
  }
  if (const int status = queue->start(); status != 0) {
    log::write(log::Level::Error, kCategory, "camera: couldn't start the sink stream (%d)", status);
    return;
  }
  queue_ = std::move(queue);
  // A weak pointer keeps the timer from extending the output's life.
  std::weak_ptr<OVLVirtualCameraOutput> weak = weak_from_this();
  keepalive_ = environment_.repeating(kResendSeconds, [weak] {
    if (auto output = weak.lock()) output->resendLast();
  });
  log::write(log::Level::Info, kCategory, "camera: connected");
}

void OVLVirtualCameraOutput::disconnect() {
  keepalive_.reset();
  // queue_ is emptied first, so a second call, such as the destructor's after setEnabled(false),
  // finds nothing to stop.
  if (auto queue = std::exchange(queue_, nullptr)) {
    // After every enqueue already scheduled, so none writes to a closed stream.
    sendQueue_->sync([&queue] {
      queue->stop();
      queue.reset();
    });
  }
  last_.reset();
}

void OVLVirtualCameraOutput::enqueue(const media::PixelBufferRef& buffer) {
  if (buffer == nullptr || !connected()) return;
  // The task captures the buffer, queue and clock themselves and never touches this object, so
  // replacing last_ or queue_ meanwhile does not affect it.
  sendQueue_->async([buffer, queue = queue_, clock = environment_.clock] {
    // Stamped with the host clock as the frame goes in; a full stream drops it.
    queue->enqueue(buffer->planeData(0), buffer->bytesPerRow(0), clock());
  });
}

void OVLVirtualCameraOutput::resendLast() {
  if (last_ != nullptr) enqueue(last_);
}

bool OVLVirtualCameraOutput::wantsFrames() {
  if (!enabled_) return false;
  const double now = environment_.clock();
  // Limits device lookups while disconnected: after one at 10.0 s, a call at 12.0 s still waits
  // and one at 12.1 s tries again.
  if (!connected() && now - lastLookup_ > kLookupSeconds) {
    lastLookup_ = now;
    connect();
  }
  return connected();
}

std::uint64_t OVLVirtualCameraOutput::pictureHeightForAspect(double pictureAspect) {
  // The cast keeps the aspect fractional; integer division would turn 16/9 into 1.
  return output::OVLPictureHeightToFit(camera_stream::kHeight, double(camera_stream::kWidth) / camera_stream::kHeight,
                                       pictureAspect, fit_);
}

void OVLVirtualCameraOutput::encodePicture(gpu::TextureHandle picture, gpu::CommandBuffer& commandBuffer) {
  if (kit_ == nullptr || !connected()) return;
  // The host buffer and the target are both secured before anything is encoded, so a dropped frame
  // leaves the command buffer untouched.
  media::PixelBufferRef buffer = pool_ != nullptr ? pool_->makeBuffer() : nullptr;
  if (buffer == nullptr) return;
  std::shared_ptr<Target> target = beginFrame();
  if (target == nullptr) return;
  kit_->encodePictureIntoBGRA(picture, target->texture, fit_, commandBuffer);
  finishFrame(target, std::move(buffer), commandBuffer);
}

std::shared_ptr<OVLVirtualCameraOutput::Target> OVLVirtualCameraOutput::beginFrame() {
  if (device_ == nullptr) return nullptr;
  for (const auto& target : targets_) {
    // A count of 1 means only targets_ holds it. finishFrame()'s handler holds another reference
    // until the GPU is done, so a target still being drawn or read back is not reused.
    if (target.use_count() == 1) return target;
  }
  // With three targets all in flight the caller skips this frame.
  if (targets_.size() >= kTargetsInFlight) return nullptr;
  auto target = std::make_shared<Target>();
  target->device = device_;
  gpu::TextureDescriptor descriptor;
  descriptor.format = gpu::PixelFormat::BGRA8Unorm;
  descriptor.width = camera_stream::kWidth;
  descriptor.height = camera_stream::kHeight;
  descriptor.usage = gpu::kTextureUsageShaderRead | gpu::kTextureUsageRenderTarget;
  descriptor.label = "Orvelune camera frame";
  target->texture = device_->newTexture(descriptor);
  target->readback = device_->newBuffer(camera_stream::kFrameBytes, gpu::StorageMode::Shared);
  if (!target->texture || !target->readback) return nullptr;
  targets_.push_back(target);
  return target;
}

void OVLVirtualCameraOutput::finishFrame(const std::shared_ptr<Target>& target, media::PixelBufferRef buffer,
                                         gpu::CommandBuffer& commandBuffer) {
  buffer->setColorTags(media::kRec709Tags);
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  // Encoded after the kit's drawing in the same command buffer, so the copy sees the finished
  // picture.
  blit.copyTextureToBuffer(target->texture, target->readback, 0, camera_stream::kBytesPerRow);
  blit.endEncoding();
  std::weak_ptr<OVLVirtualCameraOutput> weak = weak_from_this();
  commandBuffer.addCompletedHandler([weak, target, buffer, main = environment_.mainQueue](
                                        const gpu::CompletedCommandBuffer& done) mutable {
    // A failed command buffer leaves no usable pixels; last_ then stays the frame being resent.
    if (done.status != gpu::CommandBufferStatus::Completed) return;
    const auto* pixels = static_cast<const std::uint8_t*>(target->device->contents(target->readback));
    if (pixels == nullptr) return;
    // Copied row by row because the buffer's rows need not be spaced like the tightly computed
    // offsets of the readback.
    for (std::uint32_t y = 0; y < camera_stream::kHeight; ++y) {
      std::memcpy(buffer->row(0, int(y)), pixels + std::size_t(y) * camera_stream::kBytesPerRow,
                  camera_stream::kBytesPerRow);
    }
    // Goes over to the main queue before touching the output's state; the weak pointer covers an
    // output destroyed while the GPU was working.
    main->async([weak, buffer = std::move(buffer)]() mutable {
      if (auto output = weak.lock()) output->frameRendered(std::move(buffer));
    });
  });
}

void OVLVirtualCameraOutput::frameRendered(media::PixelBufferRef buffer) {
  // The output may have been disconnected since the frame was encoded; keeping the buffer then
  // would leave a stale last_ for the next connection.
  if (!connected()) return;
  enqueue(buffer);
  last_ = std::move(buffer);
}

void OVLVirtualCameraOutput::waitForSends() {
  // An empty task on the serial queue returns only after the sends queued before it have run.
  sendQueue_->sync([] {});
}

}  // namespace orvelune::live
