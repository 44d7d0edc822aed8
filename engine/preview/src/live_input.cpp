// A live source as the main picture: starting and stopping it, the clock it
// drives, turning its frames on the GPU, and the latency of the live path.
#include <cmath>

#include "live_latency.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/live/live_source.h"
#include "orvelune/log.h"
#include "orvelune/media/history_ring.h"
#include "orvelune/preview/preview_renderer.h"
#include "renderer_support.h"

namespace orvelune::preview {

namespace {

// A live frame whose window has sent nothing for this long is stalled.
constexpr double kStallSeconds = 2.5;

// The orientation argument of the turning kernel.
struct OrientFlags {
  // Each field is 0 or 1. The struct reaches the kernel as raw bytes, so its field order and
  // widths must match what the kernel reads.
  std::uint32_t mirror;
  std::uint32_t flip;
};

}  // namespace

Error liveSourceError(const live::OVLLiveError& error) {
  return Error{error.domain.empty() ? live::kLiveErrorDomain : error.domain, int(error.code), error.message};
}

// Returns null when the factory makes no source. Only then is the failure copied to the caller's
// error, which may be null.
std::shared_ptr<live::OVLLiveSource> openLiveSource(const LiveSourceFactory& factory,
                                                    const live::OVLLiveSourceInfo& info,
                                                    const std::shared_ptr<gpu::Device>& device,
                                                    const std::shared_ptr<media::OVLTextureCache>& cache,
                                                    Error* error) {
  live::OVLLiveError failure;
  std::shared_ptr<live::OVLLiveSource> source = factory(info, device, cache, &failure);
  if (!source && error != nullptr) *error = liveSourceError(failure);
  return source;
}

bool OVLPreviewRenderer::startLiveSource(const live::OVLLiveSourceInfo& info, Error* error) {
  // The new source is opened before anything running is stopped, so a failed start leaves the
  // current picture, clock and history as they were.
  std::shared_ptr<live::OVLLiveSource> source = openLiveSource(liveSources_, info, device_, textureCache_, error);
  if (!source) return false;
  stopVideo();
#ifdef ORVELUNE_QA_HOOKS
  releaseCaptures();
#endif
  if (live_) live_->stop();
  // The new source must be in place before the handlers below are set, because the ended handler
  // compares itself with this member.
  live_ = source;
  liveRawFrame_.reset();
  resetLiveLatency();
  updateDrawableCount();
  idle_ = false;
  sourceURL_.clear();

  // Frame numbers count from here: liveFrameArrived multiplies the time since this start by the
  // source's rate.
  clockIndex_ = 0;
  clockRate_ = source->frameRate();
  liveStart_ = clock_->now();
  history_->reset();
  resetInputTiming();
  resetFeedbackStates();

  // The renderer owns the source and the source holds these handlers, so a strong reference
  // captured in them would keep both alive in a cycle.
  const std::weak_ptr<OVLPreviewRenderer> weak = weak_from_this();
  source->setOnFrame([weak] {
    if (auto self = weak.lock()) self->liveFrameArrived();
  });
  source->setOnEnded([weak, weakSource = std::weak_ptr(source)](const std::string& reason) {
    auto self = weak.lock();
    auto ended = weakSource.lock();
    // A source that was replaced meanwhile ends unnoticed.
    if (!self || !ended || self->live_ != ended) return;
    // Stopping comes before the report, so a listener that starts another source from its callback
    // does not have that one stopped on return.
    self->stopLiveSource();
    if (self->onLiveSourceEnded) self->onLiveSourceEnded(reason);
  });
  updateColorspace();
  updateDisplayLink();
  log::write(log::Level::Info, "preview", "live source %s", info.name().c_str());
  return true;
}

// Thumbnail work is cancelled even when no live source runs; the rest is then skipped, so callers
// may call this at any time.
void OVLPreviewRenderer::stopLiveSource() {
  cancelLibraryThumbnails();
  if (!live_) return;
#ifdef ORVELUNE_QA_HOOKS
  releaseCaptures();
#endif
  live_->stop();
  live_.reset();
  liveRawFrame_.reset();
  updateDisplayLink();
  updateDrawableCount();
}

void OVLPreviewRenderer::liveFrameArrived() {
  if (!live_) return;
  std::shared_ptr<media::OVLFrame> frame = live_->takeFrame();
  if (!frame) return;
  // The unturned frame is kept so that a later change of mirroring or flipping can be applied to
  // it without waiting for the window to send another.
  liveRawFrame_ = frame;
  liveCaptureTime_ = frame->captureTime();
  // A capture time of zero or less counts as unknown: such a frame is shown but adds no arrival or
  // presentation sample.
  liveFrameUnmeasured_ = liveCaptureTime_ > 0;
  const double now = clock_->now();
  if (liveFrameUnmeasured_) latency_->recordArrival(now - liveCaptureTime_);
  if (liveFlipsVertically_ || liveMirrors_) frame = orientedFrame(frame);
  setSourceFrame(std::move(frame), false);
  if (!freezesClock_) {
    // Every live frame moves the clock on, however close behind the last.
    const auto n = static_cast<std::int64_t>(std::floor((now - liveStart_) * clockRate_));
    // With a start at 10.0 s and a rate of 30, a frame at 10.5 s gives index 15. If the clock
    // already stands at 15, it moves to 16, so the index rises even when two frames fall into one
    // interval.
    clockIndex_ = std::max(n, clockIndex_ + 1);
  }
  drawFrame();
}

// Turns a frame with one compute pass into a texture that is reused while size and format stay the
// same. Without a pipeline, texture information or a new texture it returns the frame unturned, so
// the picture still appears.
std::shared_ptr<media::OVLFrame> OVLPreviewRenderer::orientedFrame(const std::shared_ptr<media::OVLFrame>& frame) {
  if (!orientPipeline_ || !frame) return frame;
  const auto info = device_->textureInfo(frame->texture());
  if (!info) return frame;
  const auto oriented = oriented_ ? device_->textureInfo(oriented_->texture()) : std::nullopt;
  if (!oriented || oriented->width != info->width || oriented->height != info->height ||
      oriented->format != info->format) {
    // Frames drawn from the old texture keep it until they are done.
    const gpu::TextureHandle texture = device_->newTexture(
        {info->format, info->width, info->height, gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite,
         gpu::StorageMode::Private, "Orvelune live (oriented)"});
    if (!texture) return frame;
    oriented_ = std::make_shared<media::OVLFrame>(texture, std::make_shared<media::OVLOwnedTexture>(device_, texture));
  }
  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  commandBuffer.setLabel("Orvelune orient");
  gpu::ComputeEncoder encoder = commandBuffer.computeCommandEncoder();
  encoder.setComputePipeline(orientPipeline_);
  encoder.setTexture(frame->texture(), 0);
  encoder.setTexture(oriented_->texture(), 1);
  encoder.setBytes(OrientFlags{liveMirrors_ ? 1u : 0u, liveFlipsVertically_ ? 1u : 0u}, 0);
  encoder.dispatchThreads(info->width, info->height);
  encoder.endEncoding();
  // The commit below does not wait for the GPU, so the input frame has to stay alive until the
  // kernel has finished reading it.
  holdUntilCompleted(commandBuffer, frame);
  commandBuffer.commit();
  return std::make_shared<media::OVLFrame>(oriented_->texture(), oriented_->backing());
}

void OVLPreviewRenderer::setLiveFlipsVertically(bool flips) {
  // An unchanged value returns early, since reorienting clears the history and feedback and would
  // disturb the picture for nothing.
  if (flips == liveFlipsVertically_) return;
  liveFlipsVertically_ = flips;
  reorientLiveFrame();
}

void OVLPreviewRenderer::setLiveMirrors(bool mirrors) {
  if (mirrors == liveMirrors_) return;
  liveMirrors_ = mirrors;
  reorientLiveFrame();
}

void OVLPreviewRenderer::reorientLiveFrame() {
  if (!live_ || !liveRawFrame_) return;
  // Starts from the raw frame, not the one on screen, so that switching a flag twice gives the
  // first picture back instead of turning it again.
  setSourceFrame(liveFlipsVertically_ || liveMirrors_ ? orientedFrame(liveRawFrame_) : liveRawFrame_, false);
  // Earlier pictures held here have the former orientation and would otherwise mix with the newly
  // turned one.
  history_->reset();
  resetInputTiming();
  resetFeedbackStates();
  drawFrame();
}

// Silence alone is not a stall: a window that is on screen but has sent nothing for 3 s is merely
// unchanged, and this returns false.
bool OVLPreviewRenderer::liveWindowStalled() const {
  return live_ && live_->secondsSinceFrame() > kStallSeconds && !live_->capturedWindowOnScreen();
}

void OVLPreviewRenderer::resetLiveLatency() {
  latency_->reset();
  liveFrameUnmeasured_ = false;
}

void OVLPreviewRenderer::recordLatency(double seconds) { latency_->recordLatency(seconds); }
std::vector<double> OVLPreviewRenderer::sortedLatencies() const { return latency_->sortedLatencies(); }
double OVLPreviewRenderer::liveLatencyMilliseconds() const { return latency_->latencyMilliseconds(); }
double OVLPreviewRenderer::liveLatencyPeakMilliseconds() const { return latency_->latencyPeakMilliseconds(); }
double OVLPreviewRenderer::liveArrivalMilliseconds() const { return latency_->arrivalMilliseconds(); }
std::int64_t OVLPreviewRenderer::liveLatencySamples() const { return latency_->latencySamples(); }

// Takes one latency sample per live frame. The flag is cleared at the first drawable, so redrawing
// the same frame, for example after a parameter change, does not count its growing age.
void OVLPreviewRenderer::measurePresentationOf(OVLPreviewView& view, const Drawable& drawable) {
  if (!live_ || !liveFrameUnmeasured_) return;
  liveFrameUnmeasured_ = false;
  // The capture time is copied into the handler because a newer frame may overwrite the member
  // before this drawable is presented. A frame captured at 12.00 s and presented at 12.05 s
  // records 0.05 s.
  view.addPresentedHandler(drawable, [latency = latency_, clock = clock_, captured = liveCaptureTime_](bool presented) {
    if (presented) latency->recordLatency(clock->now() - captured);
  });
}

}  // namespace orvelune::preview
