/*
 * Sends pictures to the network through the NDI runtime. encodePicture() has the GPU pack a
 * picture as UYVY into a free slot and copy it to host memory; when the command buffer completes,
 * the send queue passes that memory to the runtime, which reads it in place until the next frame
 * or a stop. A slot is marked busy for that whole time. Creating a sender, sending and destroying
 * it all happen on the send queue, in the order they were queued, and the shared SendState tells
 * late frames that their sender is gone.
 */
#include "orvelune/live/ndi_output.h"

#include <algorithm>
#include <cmath>

#include "orvelune/log.h"

namespace orvelune::live {
namespace {

constexpr char kNotInstalled[] = "NDI Runtime not installed";
constexpr char kSenderFailed[] = "Couldn't start the NDI sender";
constexpr char kDefaultName[] = "Orvelune";
constexpr double kMaxSide = 4096;

}  // namespace

// What the send queue shares with the main thread: the sender frames may
// still go to (cleared at a stop, so late frames are dropped) and the slot
// the runtime reads now.
struct OVLNDIOutput::SendState {
  std::atomic<ndi::Sender> sender{nullptr};
  std::shared_ptr<OVLNDISlot> sending;  // the send queue's only
};

// A rate counts as a 1001-based one when rate * 1.001 is nearly whole and the rate itself is not:
// 29.97 gives 29.99997, so 30000/1001. The second test keeps low whole rates exact: 5 gives 5.005,
// within the tolerance, yet stays 5000/1000. Zero or negative rates become 30.
OVLNDIFrameRate ndiFrameRate(double rate) {
  const double r = rate > 0 ? rate : 30;
  const double q = r * 1001 / 1000;
  if (std::abs(q - std::round(q)) <= 0.01 && std::abs(r - std::round(r)) > 0.01) {
    return {int(std::lround(q) * 1000), 1001};
  }
  return {int(std::lround(r * 1000)), 1000};
}

// The width is rounded to an even number because UYVY stores pixels in pairs. An output height of
// 0 or less means the picture's own. A 1920x1080 picture at height 4320 starts as 7680x4320, is
// scaled by 4096/7680 and ends as 4096x2304.
OVLNDIFrameSize ndiFrameSize(std::int64_t outputHeight, std::uint64_t pictureWidth, std::uint64_t pictureHeight) {
  double h = outputHeight > 0 ? double(outputHeight) : double(pictureHeight);
  const double aspect = double(pictureWidth) / double(std::max<std::uint64_t>(pictureHeight, 1));
  double w = 2 * std::round(aspect * h / 2);
  if (std::max(w, h) > kMaxSide) {
    const double s = kMaxSide / std::max(w, h);
    w = 2 * std::round(w * s / 2);
    h = std::round(h * s);
  }
  if (w == 0) w = 2;
  if (h < 2) h = 1;
  return {std::uint64_t(w), std::uint64_t(h)};
}

std::shared_ptr<OVLNDISlot> OVLNDISlot::create(std::shared_ptr<gpu::Device> device, std::uint64_t width,
                                               std::uint64_t height) {
  if (device == nullptr || width < 2 || height < 1) return nullptr;
  std::shared_ptr<OVLNDISlot> slot(new OVLNDISlot());
  slot->device_ = std::move(device);
  slot->width_ = width;
  slot->height_ = height;
  gpu::TextureDescriptor descriptor;
  descriptor.format = gpu::PixelFormat::RGBA8Unorm;
  // One RGBA texel holds two UYVY pixels, so a frame 1920 wide needs 960 texels per row.
  descriptor.width = std::uint32_t(width / 2);
  descriptor.height = std::uint32_t(height);
  descriptor.usage = gpu::kTextureUsageShaderWrite;
  descriptor.label = "Orvelune NDI slot";
  slot->texture_ = slot->device_->newTexture(descriptor);
  if (!slot->texture_) return nullptr;
  slot->surface_ = slot->device_->newBuffer(slot->bytesPerRow() * height, gpu::StorageMode::Shared);
  slot->data_ = slot->surface_ ? static_cast<std::uint8_t*>(slot->device_->contents(slot->surface_)) : nullptr;
  if (slot->data_ == nullptr) return nullptr;
  return slot;
}

OVLNDISlot::~OVLNDISlot() {
  if (texture_) device_->release(texture_);
  if (surface_) device_->release(surface_);
}

OVLNDIOutput::OVLNDIOutput(std::shared_ptr<output::OVLOutputKit> kit, Runtime runtime)
    : kit_(std::move(kit)),
      device_(kit_ != nullptr ? kit_->device() : nullptr),
      runtime_(std::move(runtime)),
      queue_(std::make_shared<exec::SerialQueue>("studio.quillfen.orvelune.output.ndi")),
      state_(std::make_shared<SendState>()) {}

OVLNDIOutput::~OVLNDIOutput() { stopSender(); }

std::optional<std::string> OVLNDIOutput::libraryPath() {
  const ndi::Api* loaded = ndi::api();
  if (loaded == nullptr) return std::nullopt;
  return loaded->libraryPath;
}

void OVLNDIOutput::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  // Stays true when the start fails, so a second setEnabled(true) does nothing; switching off and
  // on, or a new name, tries again.
  enabled_ = enabled;
  if (enabled) {
    startSender();
  } else {
    stopSender();
  }
}

void OVLNDIOutput::setSourceName(const std::string& name) {
  const std::string wanted = name.empty() ? kDefaultName : name;
  if (wanted == sourceName_) return;
  sourceName_ = wanted;
  if (enabled_) {
    stopSender();
    startSender();
  }
}

int OVLNDIOutput::connections() {
  return sender_ != nullptr ? api_->send_get_no_connections(sender_, 0) : 0;
}

bool OVLNDIOutput::onProgram() {
  if (sender_ == nullptr) return false;
  api_->send_get_tally(sender_, &tally_, 0);
  return tally_.on_program;
}

bool OVLNDIOutput::onPreview() {
  if (sender_ == nullptr) return false;
  api_->send_get_tally(sender_, &tally_, 0);
  return tally_.on_preview;
}

bool OVLNDIOutput::wantsFrames() { return sender_ != nullptr && connections() > 0; }

std::uint64_t OVLNDIOutput::pictureHeightForAspect(double) {
  return outputHeight_ < 0 ? 0 : std::uint64_t(outputHeight_);
}

// Three slots let one be read by the runtime while others are still on the GPU. The search starts
// after the last one handed out: with next_ at 2 it tries 2, 0, 1. Null means that all three are
// busy or that a slot couldn't be made, and encodePicture() then drops the frame.
std::shared_ptr<OVLNDISlot> OVLNDIOutput::slotForWidth(std::uint64_t width, std::uint64_t height) {
  if (slots_.empty() || slots_.front()->width() != width || slots_.front()->height() != height) {
    // Built aside, so a failed allocation leaves the old set in place.
    std::vector<std::shared_ptr<OVLNDISlot>> made;
    for (int i = 0; i < 3; ++i) {
      auto slot = OVLNDISlot::create(device_, width, height);
      if (slot == nullptr) return nullptr;
      made.push_back(std::move(slot));
    }
    // A slot the runtime still reads lives on in the send state.
    slots_ = std::move(made);
    next_ = 0;
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const std::size_t index = (next_ + i) % slots_.size();
    if (!slots_[index]->busy()) {
      next_ = (index + 1) % slots_.size();
      return slots_[index];
    }
  }
  return nullptr;
}

namespace {

void sendSlot(const ndi::Api* api, const std::shared_ptr<OVLNDIOutput::SendState>& state,
              const std::shared_ptr<OVLNDISlot>& slot, ndi::Sender sender, OVLNDIFrameRate rate, bool completed) {
  if (!completed || sender == nullptr || state->sender.load() != sender) {
    slot->setBusy(false);  // dropped
    return;
  }
  ndi::VideoFrameV2 frame{};
  frame.xres = int(slot->width());
  frame.yres = int(slot->height());
  frame.FourCC = ndi::kFourCCUYVY;
  frame.frame_rate_N = rate.numerator;
  frame.frame_rate_D = rate.denominator;
  frame.picture_aspect_ratio = 0;  // square pixels
  frame.frame_format_type = ndi::kFrameFormatProgressive;
  frame.timecode = ndi::kSynthesizeTimecode;
  frame.p_data = slot->data();
  frame.line_stride_in_bytes = int(slot->bytesPerRow());
  frame.p_metadata = nullptr;
  frame.timestamp = 0;
  // Returns before the data has been read, so the slot must stay untouched; this call is also what
  // ends the runtime's use of the frame before it.
  api->send_send_video_async_v2(sender, &frame);
  // The runtime has moved on from the previous frame.
  if (state->sending != nullptr && state->sending != slot) state->sending->setBusy(false);
  state->sending = slot;
}

}  // namespace

void OVLNDIOutput::encodePicture(gpu::TextureHandle picture, gpu::CommandBuffer& commandBuffer) {
  if (sender_ == nullptr || kit_ == nullptr) return;
  const auto info = device_->textureInfo(picture);
  if (!info) return;
  const OVLNDIFrameSize size = ndiFrameSize(outputHeight_, info->width, info->height);
  std::shared_ptr<OVLNDISlot> slot = slotForWidth(size.width, size.height);
  if (slot == nullptr) return;
  // Marked before any GPU work is recorded, or the next call could pick the same slot. sendSlot()
  // or the task queued by stopSender() clears it.
  slot->setBusy(true);
  kit_->encodePictureIntoUYVY(picture, slot->texture(), slot->width(), slot->height(), commandBuffer);
  // The runtime reads host memory: the packed texels go there on the GPU.
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTextureToBuffer(slot->texture(), slot->surface(), 0, slot->bytesPerRow());
  blit.endEncoding();
  // Captures shared objects and not this, so a frame still on the GPU can finish after the output
  // is gone.
  commandBuffer.addCompletedHandler([api = api_, state = state_, slot, sender = sender_, rate = ndiFrameRate(frameRate_),
                                     queue = queue_](const gpu::CompletedCommandBuffer& done) {
    const bool completed = done.status == gpu::CommandBufferStatus::Completed;
    queue->async([api, state, slot, sender, rate, completed] { sendSlot(api, state, slot, sender, rate, completed); });
  });
}

void OVLNDIOutput::startSender() {
  tally_ = {false, false};
  api_ = runtime_ ? runtime_() : nullptr;
  if (api_ == nullptr) {
    problem_ = kNotInstalled;
    return;
  }
  // A new state per sender: frames of the earlier one keep the old state, whose sender was
  // cleared, so they are dropped even if the runtime returns an equal handle.
  state_ = std::make_shared<SendState>();
  ndi::Sender sender = nullptr;
  // Blocks until done, so the captured references stay valid. After a rename the old sender's
  // destroy was queued earlier and runs first.
  queue_->sync([&] {
    const ndi::SendCreate settings{sourceName_.c_str(), nullptr, false, false};
    sender = api_->send_create(&settings);
  });
  sender_ = sender;
  state_->sender.store(sender);
  if (sender == nullptr) {
    problem_ = kSenderFailed;
    return;
  }
  problem_.reset();
  log::write(log::Level::Info, "output", "NDI: sending as \"%s\"", sourceName_.c_str());
}

void OVLNDIOutput::stopSender() {
  ndi::Sender sender = std::exchange(sender_, nullptr);
  if (sender == nullptr) return;
  // Cleared before the destroy is queued: frames already waiting then see a mismatch and free
  // their slots, and one being sent finishes first.
  state_->sender.store(nullptr);
  queue_->async([api = api_, state = state_, sender] {
    // An empty frame makes the runtime let go of the last one it was sent.
    api->send_send_video_async_v2(sender, nullptr);
    if (state->sending != nullptr) state->sending->setBusy(false);
    state->sending.reset();
    api->send_destroy(sender);
  });
}

void OVLNDIOutput::waitForSendQueue() {
  queue_->sync([] {});
}

}  // namespace orvelune::live
