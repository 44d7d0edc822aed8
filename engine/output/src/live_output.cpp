/*
 * Renders one shared linear picture per frame and encodes its readers into the same command
 * buffer: the active sinks, then the BGRA copy for frame sharing and recording. renderRequest
 * settles who wants the frame, skips an unchanged key, claims an in-flight slot, sizes the picture
 * for the most demanding reader and commits. The slot comes back in the completion handler, or at
 * once when nothing gets committed. Changes to settings clear hasLast_, so that the next request
 * is drawn even under the same key.
 */
#include "orvelune/output/live_output.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "live_output_internal.h"
#include "orvelune/engine/engine.h"
#include "orvelune/log.h"
#include "orvelune/media/export_file.h"
#include "prores_writer.h"

namespace orvelune::output {

namespace {

// Longest side in pixels; a larger size shrinks on both axes by one factor, which keeps its
// aspect.
constexpr double kMaxSide = 4096.0;

// The nearest even number, by rounding the half: 1079 gives 539.5, then 540, then 1080. A value of
// 0 gives 2, so no texture side is ever empty.
std::uint64_t evenAtLeastTwo(double value) {
  return std::max<std::uint64_t>(2, 2 * std::uint64_t(std::llround(value / 2)));
}

}  // namespace

std::uint64_t textureWidth(const gpu::Device& device, gpu::TextureHandle texture) {
  const auto info = device.textureInfo(texture);
  return info ? info->width : 0;
}

std::uint64_t textureHeight(const gpu::Device& device, gpu::TextureHandle texture) {
  const auto info = device.textureInfo(texture);
  return info ? info->height : 0;
}

// An outputHeight of 0 or less means the source's own height. A 3840 × 2160 source at 1080 gives
// 1920 × 1080; an 8192 × 4096 source at its own height is scaled by 0.5 to 4096 × 2048. A source
// height of 0 counts as 1 to keep the division defined.
OVLOutputSize outputSizeFor(std::int64_t outputHeight, std::uint64_t sourceWidth, std::uint64_t sourceHeight) {
  const double hs = double(std::max<std::uint64_t>(sourceHeight, 1));
  const double h = outputHeight > 0 ? double(outputHeight) : hs;
  const double w = h * double(sourceWidth) / hs;
  const double s = std::min(kMaxSide / std::max(w, h), 1.0);
  return {evenAtLeastTwo(w * s), evenAtLeastTwo(h * s), 1};
}

// The limit can undercut the height asked for: aspect 16/9 at 4320 would be 7680 wide, so it
// becomes 4096 × 2304. Sinks may thus get a smaller picture than they wished for.
OVLOutputSize pictureSizeFor(double aspect, double height) {
  const double w = aspect * height;
  const double s = std::min(kMaxSide / std::max(w, height), 1.0);
  return {evenAtLeastTwo(w * s), evenAtLeastTwo(height * s), 1};
}

OVLOutputError outputError(std::string message) { return {kOutputErrorDomain, 1, std::move(message)}; }

std::shared_ptr<OVLLiveOutput> OVLLiveOutput::create(std::shared_ptr<gpu::Device> device,
                                                     std::shared_ptr<gpu::Engine> engine,
                                                     gpu::RenderPipelineHandle presentPipeline,
                                                     const gpu::ShaderLibrary& library) {
  // The encoder holds a plain pointer; engine_, set below, keeps the engine alive as long as the
  // output. With a null engine each encode fails and renderRequest gives its slot back.
  gpu::Engine* encoding = engine.get();
  auto output = create(
      std::move(device),
      [encoding](gpu::CommandBuffer& commandBuffer, const gpu::RenderRequest& request) {
        return encoding ? encoding->encode(commandBuffer, request) : Status::failure("no engine");
      },
      presentPipeline, library);
  output->engine_ = std::move(engine);
  return output;
}

std::shared_ptr<OVLLiveOutput> OVLLiveOutput::create(std::shared_ptr<gpu::Device> device, Encoder encoder,
                                                     gpu::RenderPipelineHandle presentPipeline,
                                                     const gpu::ShaderLibrary& library) {
  std::shared_ptr<OVLLiveOutput> output(new OVLLiveOutput());
  output->device_ = device;
  output->encoder_ = std::move(encoder);
  output->present_ = presentPipeline;
  output->kit_ = OVLOutputKit::create(device, presentPipeline, library);
  // The output is still returned without a kit, and its sinks are still fed.
  if (!output->kit_) log::write(log::Level::Error, "output", "output conversion pipelines unavailable");
  output->slots_ = std::make_shared<FrameSlots>();
  output->writerQueue_ = std::make_shared<exec::SerialQueue>("studio.quillfen.orvelune.output.writer");
  output->inflight_ = std::make_shared<exec::Group>();
  // NaN stands for "no frame recorded yet", since 0 is a valid position for a first frame.
  output->recordStartClock_ = std::numeric_limits<double>::quiet_NaN();
  return output;
}

OVLLiveOutput::~OVLLiveOutput() {
  if (syphon_) syphon_->stop();
  // Appends still queued hold the writer, the pool and the group themselves;
  // the queue finishes them before its thread goes.
  writerQueue_.reset();
  if (device_) {
    if (linear_) device_->release(linear_);
    if (bgra_) device_->release(bgra_);
  }
}

// Seconds from clock_ when one is set, else from the monotonic clock, which setting the system
// time does not move; recording times are differences of this value.
double OVLLiveOutput::now() const {
  if (clock_) return clock_();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void OVLLiveOutput::setSyphonEnabled(bool enabled) {
  // A non-null syphon_ is the "on" state, so after a failed start another call with true tries
  // again.
  if (enabled == (syphon_ != nullptr)) return;
  if (!enabled) {
    syphon_->stop();
    syphon_.reset();
    return;
  }
  const auto& factory = frameServerFactory();
  if (factory) syphon_ = factory("Orvelune", device_);
  if (!syphon_) log::write(log::Level::Error, "output", "could not start the frame-sharing stream");
  hasLast_ = false;
}

void OVLLiveOutput::setOutputHeight(std::int64_t height) {
  outputHeight_ = height;
  hasLast_ = false;
}

void OVLLiveOutput::addSink(std::shared_ptr<OVLOutputSink> sink) {
  // Null and already added sinks are ignored, so a sink is fed at most once per frame.
  if (sink && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(std::move(sink));
  hasLast_ = false;
}

void OVLLiveOutput::removeSink(const std::shared_ptr<OVLOutputSink>& sink) {
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

bool OVLLiveOutput::wantsFrames() const {
  if (syphonHasClients() || recording()) return true;
  return std::any_of(sinks_.begin(), sinks_.end(), [](const auto& sink) { return sink->wantsFrames(); });
}

// Only reads the count and claims nothing; renderRequest may still drop the frame.
bool OVLLiveOutput::canAcceptFrame() const { return slots_->rendering.load() < kMaxFramesInFlight; }

OVLOutputSize OVLLiveOutput::targetSizeFor(const media::OVLFrame& frame) const {
  // While a writer exists the size stays fixed, because the movie and the pool's buffers were made
  // for it. A new output height or source shape is fitted into it with bars.
  if (writer_) return recordSize_;
  return outputSizeFor(outputHeight_, textureWidth(*device_, frame.texture()),
                       textureHeight(*device_, frame.texture()));
}

// Only the size is compared, so a given handle must always be asked for with the same format and
// usage. After a failed allocation the handle is null and the next call tries again.
bool OVLLiveOutput::ensureTexture(gpu::TextureHandle& texture, gpu::PixelFormat format, std::uint64_t width,
                                  std::uint64_t height, gpu::TextureUsage usage, const char* label) {
  if (texture) {
    const auto info = device_->textureInfo(texture);
    if (info && info->width == width && info->height == height) return true;
    // Command buffers still using it keep it until they complete.
    device_->release(texture);
    texture = {};
  }
  texture = device_->newTexture(
      {format, std::uint32_t(width), std::uint32_t(height), usage, gpu::StorageMode::Private, label});
  return bool(texture);
}

void OVLLiveOutput::renderRequest(const gpu::RenderRequest& request, std::shared_ptr<media::OVLFrame> frame,
                                  std::shared_ptr<media::OVLFrame> sourceB, std::uint64_t key, bool force,
                                  gpu::CommandQueue& queue) {
  if (!frame) return;
  // Without the kit nothing can be drawn into the BGRA copy, so frame
  // sharing and recording stay off.
  bool share = kit_ && syphonHasClients();
  bool record = false;
  if (kit_ && recording() && !writerFailed_) {
    // A held recording takes no frames, but makes its writer ahead of time, which already fixes
    // the movie's size. A failed setup sets writerFailed_, so it is not repeated with each frame.
    record = !recordingHeld_;
    if (recordingHeld_ && !writer_ && !setUpWriter(targetSizeFor(*frame))) writerFailed_ = true;
  }

  std::vector<std::shared_ptr<OVLOutputSink>> active;
  for (const auto& sink : sinks_) {
    if (sink->wantsFrames()) active.push_back(sink);
  }
  if (!record && !share && active.empty()) {
    // Forgetting the last key makes the first frame after a consumer returns get drawn, even if
    // the picture has not changed.
    hasLast_ = false;
    return;
  }
  if (hasLast_ && !force && key == lastKey_) return;
  // Never waits for the GPU: with no slot free the frame is dropped and counted. lastKey_ is left
  // alone, so a new key is tried again at the next request.
  if (!slots_->slots.try_acquire()) {
    droppedRenderFrames_.fetch_add(1);
    return;
  }
  slots_->rendering.fetch_add(1);
  hasLast_ = true;
  lastKey_ = key;

  const std::uint64_t sourceWidth = textureWidth(*device_, frame->texture());
  const std::uint64_t sourceHeight = textureHeight(*device_, frame->texture());
  const double aspect = double(sourceWidth) / double(std::max<std::uint64_t>(sourceHeight, 1));
  const OVLOutputSize target = targetSizeFor(*frame);

  double pictureHeight = 0;
  if (record || share) {
    // The height at which the picture just fits the target. For 1920 × 1080, aspect 1 is limited
    // by the height and gives 1080, while aspect 2 is limited by the width and gives 960.
    const bool targetWider = double(target.width) / double(target.height) > aspect;
    pictureHeight = targetWider ? double(target.height) : double(target.width) / aspect;
  }
  // The largest wish wins; a 0 loses against anything else, and if nobody asks, the source height
  // is used.
  for (const auto& sink : active) pictureHeight = std::max(pictureHeight, double(sink->pictureHeightForAspect(aspect)));
  if (pictureHeight <= 0) pictureHeight = double(sourceHeight);
  const OVLOutputSize picture = pictureSizeFor(aspect, pictureHeight);

  // Only for exits before the commit. Afterwards the completion handler returns the slot, and
  // doing both would release it twice.
  const auto giveBack = [this] {
    hasLast_ = false;
    slots_->rendering.fetch_sub(1);
    slots_->slots.release();
  };
  if (!ensureTexture(linear_, gpu::PixelFormat::RGBA16Float, picture.width, picture.height,
                     gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite, "Orvelune output")) {
    giveBack();
    return;
  }
  gpu::CommandBuffer commandBuffer = queue.commandBuffer();
  if (!commandBuffer) {
    giveBack();
    return;
  }
  commandBuffer.setLabel("Orvelune output");

  gpu::RenderRequest output = request;
  output.destination = gpu::GpuImage{};
  output.destination.kind = gpu::GpuImage::kTexture;
  output.destination.handle = linear_;
  output.destination.rowZeroIsBottom = false;
  if (!encoder_ || encoder_(commandBuffer, output).failed) {
    // The command buffer goes uncommitted.
    giveBack();
    return;
  }

  // Sinks read linear_, so their passes must follow the one that draws it.
  for (const auto& sink : active) sink->encodePicture(linear_, commandBuffer);

  if (record || share) {
    if (ensureTexture(bgra_, gpu::PixelFormat::BGRA8Unorm, target.width, target.height,
                      gpu::kTextureUsageShaderRead | gpu::kTextureUsageRenderTarget, "Orvelune output BGRA")) {
      kit_->encodePictureIntoBGRA(linear_, bgra_, OVLOutputFit::fit, commandBuffer);
    } else {
      // Costs only sharing and recording this frame; the sinks' passes are already encoded and
      // still get committed.
      record = share = false;
    }
  }
  if (share) {
    syphon_->publishFrameTexture(bgra_, commandBuffer, {0, 0},
                                 {std::uint32_t(target.width), std::uint32_t(target.height)}, true);
  }
  std::function<void(bool)> recorded;
  // Must follow the drawing of bgra_, which it copies. The result is empty when the frame is not
  // recorded.
  if (record) recorded = prepareRecord(commandBuffer, request, target);

  // Holds the slots themselves, not this output, so it can run after the output is gone. frame and
  // sourceB are captured only to keep their pictures alive until the GPU is done.
  commandBuffer.addCompletedHandler(
      [slots = slots_, recorded = std::move(recorded), frame = std::move(frame),
       sourceB = std::move(sourceB)](const gpu::CompletedCommandBuffer& done) {
        slots->rendering.fetch_sub(1);
        slots->slots.release();
        // Called after a failed command buffer too, because the recorder must get its buffer back
        // and leave its group.
        if (recorded) recorded(done.status == gpu::CommandBufferStatus::Completed);
      });
  commandBuffer.commit();
}

}  // namespace orvelune::output
