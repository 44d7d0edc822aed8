/*
 * Builds the preview renderer, ties it to a view and takes it down again. Creation has two steps:
 * the constructor stores the options or their defaults, then setUp makes the device, queues and
 * pipelines. A new source frame raises a generation number and asks the view to redraw, and the
 * view calls back through its delegate. Shutdown on the main queue silences the host's callbacks
 * before it stops the sources, and the destructor waits for the GPU before it releases the
 * pipelines.
 */
#include "orvelune/preview/preview_renderer.h"

#include <cstdio>
#include <cstdlib>

#include "frame_timer.h"
#include "input_reader.h"
#include "live_latency.h"
#include "song_playback.h"
#include "sound_selection.h"
#include "orvelune/engine/engine.h"
#include "orvelune/exec/queue.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/live/live_source.h"
#include "orvelune/log.h"
#include "orvelune/media/audio_input.h"
#include "orvelune/media/history_ring.h"
#include "orvelune/media/video_source.h"
#include "orvelune/output/live_output.h"
#include "orvelune/output/output_kit.h"
#include "orvelune/preview/frame_clock.h"
#include "orvelune_present_shaders/presentShaderLibrary.h"
#include "orvelune_preview_shaders/previewShaderLibrary.h"
#include "presentation_stats.h"
#include "preview_capture.h"

namespace orvelune::preview {

namespace {
// The dark surround around the picture.
constexpr std::array<double, 4> kSurround{0.043, 0.034, 0.027, 1.0};
constexpr const char* kPipelineFailure = "Failed to build the preview pipeline.";
}  // namespace

// Errors made here share one domain and code, so the message alone tells them apart.
Error previewError(std::string message) { return Error{ORVELUNE_BUNDLE_ID, 1, std::move(message)}; }

// setUp hands out weak_from_this, which is empty until a shared_ptr owns the object, so this work
// can't move into the constructor. If it fails, the half-built renderer is destroyed at once, and
// the destructor has to cope with members that were not made.
std::shared_ptr<OVLPreviewRenderer> OVLPreviewRenderer::create(const RendererOptions& options, Error* error) {
  std::shared_ptr<OVLPreviewRenderer> renderer(new OVLPreviewRenderer(options));
  if (!renderer->setUp(error)) return nullptr;
  return renderer;
}

OVLPreviewRenderer::OVLPreviewRenderer(const RendererOptions& options)
    : clock_(options.clock ? options.clock : media::hostClock()),
      main_(options.mainQueue ? options.mainQueue : exec::mainQueue()),
      liveSources_(options.liveSources ? options.liveSources : &live::OVLLiveSource::sourceWithInfo),
      songPlayers_(options.songPlayers ? options.songPlayers : media::soundServerSongPlayers(clock_, main_)),
      audioInputs_(options.audioInputs ? options.audioInputs : media::soundServerInputBackend()),
      device_(options.device),
      encoder_(options.encoder),
      latency_(std::make_shared<LiveLatency>()),
      song_(std::make_unique<SongPlayback>()),
      sound_(std::make_unique<SoundSelection>()),
      outputSurroundings_(options.outputs),
      availableBytes_(options.availableBytes) {
  thumbnailDeviceFactory_ = options.thumbnailDevice;
  buildsKnobsAhead_ = options.buildKnobsAhead;
#ifdef ORVELUNE_QA_HOOKS
  stats_ = std::make_shared<PresentationStats>();
#endif
}

bool OVLPreviewRenderer::setUp(Error* error) {
  // The caller may pass no error, so the message is stored only where there is a place for it.
  const auto failed = [error](std::string message) {
    if (error != nullptr) *error = previewError(std::move(message));
    return false;
  };
  if (!device_) {
    Status status;
    device_ = gpu::Device::createSystemDefault(status);
  }
  if (!device_) return failed("No Metal device available.");
  queue_ = device_->newCommandQueue("Orvelune preview");
  textureCache_ = media::OVLTextureCache::create(device_, queue_);
  if (!textureCache_) return failed(kPipelineFailure);
  history_ = std::make_unique<media::OVLHistoryRing>(device_);
  // Three separate serial queues, so a long song or soundtrack analysis doesn't hold up the input
  // timing reads or the other analysis.
  inputReaderQueue_ = std::make_shared<exec::SerialQueue>(ORVELUNE_BUNDLE_ID ".input-timing");
  songQueue_ = std::make_shared<exec::SerialQueue>(ORVELUNE_BUNDLE_ID ".song-analysis");
  soundtrackQueue_ = std::make_shared<exec::SerialQueue>(ORVELUNE_BUNDLE_ID ".soundtrack-analysis");
  inputReader_ = std::make_shared<InputReader>();
  feedbackState_ = std::make_shared<gpu::FeedbackState>();
  programFeedbackState_ = std::make_shared<gpu::FeedbackState>();
  compareFeedbackState_ = std::make_shared<gpu::FeedbackState>();

  Status status;
  std::unique_ptr<gpu::Engine> engine = gpu::Engine::create(device_, status);
  if (!engine) return failed(status.message);
  engine_ = std::move(engine);
  if (!encoder_) {
    // Holds a plain pointer, so encoder_ may be called only while engine_ lives. An encoder given
    // in the options takes its place, though the engine is still built for the live output.
    encoder_ = [engine = engine_.get()](gpu::CommandBuffer& commandBuffer, const gpu::RenderRequest& request) {
      return engine->encode(commandBuffer, request);
    };
  }

  // The pixel format has to match the BGRA8Unorm textures that the view lends out as drawables.
  presentPipeline_ = device_->newRenderPipeline({&previewShaderLibrary(), "previewVertex", "previewFragment", {},
                                                 gpu::PixelFormat::BGRA8Unorm, false, "Orvelune present"},
                                                status);
  if (!presentPipeline_) return failed(status.message.empty() ? kPipelineFailure : status.message);
  // Without it every picture is drawn into its drawable and read back.
  gpu::ComputePipelineDescriptor presentPixels;
  presentPixels.library = &previewShaderLibrary();
  presentPixels.function = "presentPixels";
  presentPixelsPipeline_ = device_->newComputePipeline(presentPixels, status);
  // A failure of the optional compute pipeline ends here. Left in place, its message could be
  // reported as the reason if the next pipeline failed.
  status = {};
  // The outputs draw with the present library's own pass.
  outputPresentPipeline_ = output::newPresentPipeline(*device_, media::presentShaderLibrary(), status);
  if (!outputPresentPipeline_) return failed(status.message.empty() ? kPipelineFailure : status.message);

  output_ = output::OVLLiveOutput::create(device_, engine_, outputPresentPipeline_, media::presentShaderLibrary());
  // The renderer owns the output, so a strong reference in this callback would keep both alive for
  // good.
  output_->setOnRecordingFailure([weak = weak_from_this()](const output::OVLOutputError& failure) {
    if (auto self = weak.lock()) self->stopRecordingAfterFailure(failure);
  });
  if (media::presentShaderLibrary().find("orientFrame") != nullptr) {
    // Live orientation does without it when it cannot be made.
    gpu::ComputePipelineDescriptor orient;
    orient.library = &media::presentShaderLibrary();
    orient.function = "orientFrame";
    // The result isn't checked: setUp succeeds with or without this pipeline, and the destructor
    // tests the handle.
    orientPipeline_ = device_->newComputePipeline(orient, status);
  }
  return true;
}

OVLPreviewRenderer::~OVLPreviewRenderer() {
  // The link and timers go first, so none of them can start a new frame while the parts it would
  // use are taken down.
  displayLink_.reset();
  backgroundTimer_.reset();
  outputTimer_.reset();
  if (live_) live_->stop();
  if (sourceBLive_) sourceBLive_->stop();
  stopSound();
  // Analyses still queued end at once, cancelled.
  songQueue_.reset();
  soundtrackQueue_.reset();
  // The live output draws with the pipelines released below.
  output_.reset();
  processed_.reset();
  processedB_.reset();
  history_.reset();
  inputReaderQueue_.reset();
  // Pictures still waiting for their pipelines are dropped, not drawn: a
  // quit must not wait for a queue of frames nobody will see. Movie
  // conversions committed here hold the texture cache, and with it this
  // queue, until they complete: nothing of ours may still run on the GPU once
  // we are gone, least of all at process exit.
  if (queue_) {
    queue_->dropQueued();
    // Work already committed can still be using the pipelines, so their release further down has
    // to come after this wait.
    queue_->waitUntilIdle();
  }
  waitForThumbnailLane();
  // Each handle is tested because setUp can stop early, with no device at all or with only some of
  // the pipelines built.
  if (device_) {
    if (presentPipeline_) device_->release(presentPipeline_);
    if (presentPixelsPipeline_) device_->release(presentPixelsPipeline_);
    if (outputPresentPipeline_) device_->release(outputPresentPipeline_);
    if (orientPipeline_) device_->release(orientPipeline_);
    if (scalePipeline_) device_->release(scalePipeline_);
  }
}

void OVLPreviewRenderer::stopRecordingAfterFailure(const output::OVLOutputError& failure) {
  // Copied because the completion may run after the reference has gone. It reports this first
  // failure and ignores whatever the stop itself returns.
  const Error reported{failure.domain, failure.code, failure.message};
  stopRecordingWithCompletion([weak = weak_from_this(), reported](const std::filesystem::path&,
                                                                  const std::optional<Error>&) {
    auto self = weak.lock();
    // Runs after onRecordingChanged(false), since stopRecordingWithCompletion signals that change
    // before it calls its completion.
    if (self && self->onRecordingFailed) self->onRecordingFailed(reported);
  });
}

void OVLPreviewRenderer::invalidatePreviewHost() {
  if (!main_->isCurrent()) {
    // Shutdown races every callback of the renderer unless it runs where
    // they do.
    std::fputs("Preview shutdown requires the UI thread\n", stderr);
    std::abort();
  }
  if (previewHostInvalidated_) return;
  // Set before anything is stopped: a second call returns early, and attachToView and
  // setPreviewCaptureEnabled do nothing from here on.
  previewHostInvalidated_ = true;
  displayLink_.reset();
  backgroundTimer_.reset();
  outputTimer_.reset();
  knobsAheadTimer_.reset();
  compileTrim_.reset();
  backgroundRendering_ = false;

  // Cleared before the sources are stopped below, so stopping them can't call back into a host
  // that is closing.
  onLiveSourceEnded = nullptr;
  onSourceBEnded = nullptr;
  onAudioChanged = nullptr;
  onOutputsChanged = nullptr;
  onRecordingFailed = nullptr;
  onRecordingChanged = nullptr;
  onTransportSeek = nullptr;
  onMovieHitSeekParked = nullptr;
  onZoomChanged = nullptr;
  parametersAtTime = nullptr;
  onFrameTimed = nullptr;
  onFirstDrawableSubmitted = nullptr;

  // Thumbnails waiting for a preview frame end now, empty.
  previewFrameCompleted();

  stopVideo();
  stopLiveSource();
  clearSourceB();
  stopSound();

  resetInputTiming();
  sourceURL_.clear();

  // The view can outlive this shutdown, so it is told to stop calling the renderer before the
  // reference is dropped.
  if (auto view = view_.lock()) view->setDelegate({});
  view_.reset();

  // No input read outlives the shutdown.
  inputReaderQueue_->sync([reader = inputReader_] { reader->forget(); });
}

// attachToView reads this flag once, to choose whether the view's drawables can be read back, so a
// later change would not reach the view.
void OVLPreviewRenderer::setPreviewCaptureEnabled(bool enabled) {
  if (previewAttached_) {
    log::write(log::Level::Error, "preview", "Capture opt-in must precede attach");
    return;
  }
  if (previewHostInvalidated_) return;
#ifdef ORVELUNE_QA_HOOKS
  releaseCaptures();
#endif
  previewCaptureEnabled_ = enabled;
}

void OVLPreviewRenderer::attachToView(const std::shared_ptr<OVLPreviewView>& view) {
  if (previewHostInvalidated_ || !view) return;
  // From here on setPreviewCaptureEnabled refuses changes.
  previewAttached_ = true;
  view->setDevice(device_);
  // The same colour as the surround around the picture, so cleared margins and drawn ones look
  // alike.
  view->setClearColor(kSurround);
  view->setFramebufferOnly(!previewCaptureEnabled_);
  view->setPresentsWithTransaction(presentsWithTransaction_);
  // The view holds its delegate weakly and the renderer holds the view weakly, so neither keeps
  // the other alive.
  view->setDelegate(std::static_pointer_cast<PreviewViewDelegate>(shared_from_this()));
  view_ = view;
  // A link left from an earlier attach is dropped before updateDisplayLink runs for the new view.
  displayLink_.reset();
  updateColorspace();
  updateDisplayLink();
  updateDrawableCount();
  applyFixedDrawableSize();
  view->setNeedsDisplay();
  buildLookAhead();
}

void OVLPreviewRenderer::setPresentsWithTransaction(bool transaction) {
  // Kept as well as passed on, so a view attached later starts with the same setting.
  presentsWithTransaction_ = transaction;
  if (auto view = view_.lock()) view->setPresentsWithTransaction(transaction);
}

PixelSize OVLPreviewRenderer::imageSize() const {
  if (!sourceFrame_) return {};
  const auto info = device_->textureInfo(sourceFrame_->texture());
  return info ? PixelSize{info->width, info->height} : PixelSize{};
}

double OVLPreviewRenderer::clockSeconds() const { return preview::clockSeconds(clockIndex_, clockRate_); }

void OVLPreviewRenderer::setSourceFrame(std::shared_ptr<media::OVLFrame> frame, bool redraw) {
  sourceFrame_ = std::move(frame);
  // Raised even without a redraw, so whoever compares generations sees the new frame. With redraw
  // false, the colour space and the display request are left to the caller.
  ++sourceGeneration_;
  if (!redraw) return;
  updateColorspace();
  needsDisplay();
}

void OVLPreviewRenderer::invalidatePerformPreview() {
  // The frame is unchanged, but a new generation makes it count as a new source.
  ++sourceGeneration_;
  needsDisplay();
}

void OVLPreviewRenderer::needsDisplay() {
  if (auto view = view_.lock()) view->setNeedsDisplay();
}

}  // namespace orvelune::preview
