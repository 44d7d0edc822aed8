// The effect clock and the drawing loop: the frame timers advance the clock
// and the movie, decide when a frame must be drawn and ask the view to draw;
// drawing renders the processed picture again only when something it shows
// changed, then presents it fitted into the view.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "frame_timer.h"
#include "heap_trim.h"
#include "orvelune/engine/engine.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/gpu/gpu_timing.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/live/live_source.h"
#include "orvelune/log.h"
#include "orvelune/macros.h"
#include "orvelune/media/audio_input.h"
#include "orvelune/media/history_ring.h"
#include "orvelune/media/video_source.h"
#include "orvelune/modulation.h"
#include "orvelune/output/live_output.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/preview/frame_clock.h"
#include "orvelune/preview/preview_renderer.h"
#include "presentation_stats.h"
#include "renderer_support.h"

namespace orvelune::preview {

void OVLPreviewRenderer::updateDisplayLink() {
  if (previewHostInvalidated_) return;
  const bool run = !view_.expired() && (video_ || live_ || sourceBVideo_ || soundNeedsFrames() || animatesStill());
  if (!run) {
    displayLink_.reset();
    return;
  }
  if (displayLink_) return;
  displayLink_ = std::make_unique<FrameTimer>(*main_, kDisplayInterval, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // The frame is shown one refresh from now.
    const double interval = std::chrono::duration<double>(kDisplayInterval).count();
    self->displayLinkFired(self->clock_->now() + interval);
  });
}

void OVLPreviewRenderer::displayLinkFired(double targetSeconds) {
  if (backgroundRendering_) return;
  if (waitsForPictureOnGpu()) {
    tickHeldBack_ = true;
    return;
  }
  // A movie frame taken while every drawable is on loan could not be drawn:
  // it would only be converted on the GPU for nothing, and such conversions
  // pile up behind the pictures, in memory and in latency. The player keeps
  // its place until a drawable comes back.
  if (video_ && !outputsWantFrames()) {
    auto view = view_.lock();
    if (view && view->windowVisible() && !view->hasFreeDrawable()) return;
  }
#ifdef ORVELUNE_QA_HOOKS
  stats_->noteTick(clock_->now());
#endif
  advanceAtTime(targetSeconds);
}

bool OVLPreviewRenderer::waitsForPictureOnGpu() const {
  // One picture on the GPU at a time: a second one would only wait behind
  // it and reach the screen a whole picture later, and the movie frame it
  // took would be older than the one it can take once the first is done.
  // Live frames draw as they arrive instead.
  return previewFramesInFlight_ > 0 && !live_ && !outputsWantFrames();
}

void OVLPreviewRenderer::pictureCompleted() {
  if (previewFramesInFlight_ > 0 || previewHostInvalidated_) return;
  if (std::exchange(tickHeldBack_, false)) {
    const double interval = std::chrono::duration<double>(kDisplayInterval).count();
    displayLinkFired(clock_->now() + interval);
  }
  // A picture the tick just sent shows the held change already.
  if (std::exchange(drawHeldBack_, false) && previewFramesInFlight_ == 0) drawFrame();
  trimHeapAfterCompiling();
}

void OVLPreviewRenderer::trimHeapAfterCompiling() {
  // A software device compiles a pipeline as a picture first runs it, and
  // the compiler's working memory, freed in small blocks, stays with the C
  // library's arenas: after a long walk of settings they held 600 MiB and
  // more of it while the new look's first pictures ran, each for tens of
  // seconds on a loaded machine. So the heap is trimmed every second or two
  // until the pictures committed since new pipelines came have completed.
  constexpr auto kTrimEvery = std::chrono::milliseconds(1500);
  if (previewHostInvalidated_ || !device_->info().software) return;
  if (const std::uint64_t made = device_->pipelinesMade(); made != pipelinesAtTrim_) {
    pipelinesAtTrim_ = made;
    trimUntilPicture_ = picturesCommitted_;
  }
  if (compileTrim_ || picturesCompleted_ >= trimUntilPicture_) return;
  compileTrim_ = std::make_unique<FrameTimer>(*main_, kTrimEvery, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    trimHeapInBackground();
    if (self->picturesCompleted_ >= self->trimUntilPicture_) self->compileTrim_.reset();
  });
}

void OVLPreviewRenderer::setBackgroundRendering(bool on) {
  if (previewHostInvalidated_ || on == backgroundRendering_) return;
  backgroundRendering_ = on;
  backgroundTimer_.reset();
  if (!on) return;
  backgroundTimer_ = std::make_unique<FrameTimer>(*main_, kBackgroundInterval, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->advanceAtTime(self->clock_->now());
    self->advanceHistoryWithoutPreview();
    self->publishOutputForce(false);
  });
}

void OVLPreviewRenderer::advanceAtTime(double t) {
  bool changed = advanceSourceBAt(t);
  advanceAudioFileAt(t);
  // A new block of input sound redraws only when something follows it.
  if (audioInput_ && audioInput_->sequence() != drawnAudioSequence_ && isModulated(parameters_.snapshot().look)) {
    drawnAudioSequence_ = audioInput_->sequence();
    ++sourceGeneration_;
    changed = true;
  }

  if (live_) {
    // Live frames draw as they arrive; the clock catches up here only when
    // the source fell two or more frames behind a time-varying look.
    if (!freezesClock_) {
      const auto n = static_cast<std::int64_t>(std::floor((t - liveStart_) * clockRate_));
      if (n > clockIndex_ + 1 && gpu::isTimeVarying(parameters_.snapshot().look)) {
        clockIndex_ = n;
        drawFrame();
        return;
      }
    }
    if (changed) drawFrame();
    return;
  }

  if (video_) {
    double itemTime = std::numeric_limits<double>::quiet_NaN();
    auto frame = video_->newFrameForHostTime(t, &itemTime);
    if (!frame) {
      parkMovieHitSeekIfPlayerLanded();
      if (changed) drawFrame();
      return;
    }
    // While a seek waits for its frame the clock stays where it is.
    if (!parkMovieHitSeekAtItemTime(itemTime)) {
      if (performHitsAwaitingMovieFrame_) {
        parkMovieHitSeekIfPlayerLanded();
      } else {
        clockRate_ = video_->frameRate();
        if (std::isfinite(itemTime)) {
          const std::int64_t n = movieFrameIndex(itemTime, clockRate_);
          if (movieJumpResetsInput(clockIndex_, n, clockRate_)) resetInputTiming();
          clockIndex_ = n;
        }
      }
    }
#ifdef ORVELUNE_QA_HOOKS
    if (std::isfinite(itemTime)) stats_->noteMovieFrame(clockIndex_, itemTime);
#endif
    setSourceFrame(std::move(frame), false);
    drawFrame();
    return;
  }

  if (!freezesClock_) {
    const auto n = static_cast<std::int64_t>(std::floor((t - stillClockStart_) * clockRate_));
    if (n != clockIndex_) {
      clockIndex_ = n;
      drawFrame();
      return;
    }
  }
  if (changed) drawFrame();
}

void OVLPreviewRenderer::drawFrame() {
  if (backgroundRendering_) return;
  if (auto view = view_.lock()) view->draw();
}

void OVLPreviewRenderer::resetInputTiming() {
  ++inputReadGeneration_;
  measuredLines_.reset();
  measuredLinesAt_ = 0;
  inputHeldFrame_.reset();
  inputPreviousFrame_.reset();
  inputHeldTime_ = std::numeric_limits<double>::quiet_NaN();
  inputPreviousTime_ = std::numeric_limits<double>::quiet_NaN();
  inputReadPending_ = false;
}

bool OVLPreviewRenderer::animatesStill() const {
  if (video_ || !sourceFrame_) return false;
  return gpu::isTimeVarying(parameters_.snapshot().look);
}

void OVLPreviewRenderer::drawableSizeWillChange(OVLPreviewView& view, PixelSize) {
#ifdef ORVELUNE_QA_HOOKS
  releaseCaptures();
#endif
  view.setNeedsDisplay();
}

void OVLPreviewRenderer::drawInView(OVLPreviewView& view) {
  if (previewHostInvalidated_) return;
  const PixelSize drawable = view.drawableSize();
  const std::shared_ptr<media::OVLFrame> source = sourceFrame_;

  // Outputs keep running while the preview cannot be seen, without drawing
  // into the view.
  if (source && !view.windowVisible() && (backgroundRendering_ || outputsWantFrames())) {
    if (output_->canAcceptFrame()) {
      advanceHistoryWithoutPreview();
      publishOutputForce(false);
    } else {
      output_->noteDroppedFrame();
    }
    return;
  }
  if (source && (drawable.width < 1 || drawable.height < 1)) {
    publishOutputForce(false);
    return;
  }

  const PixelSize fitted = source ? fittedPictureSize(imageSize(), drawable) : PixelSize{};
  fittedForZoom_ = fitted;
  const PixelSize picture = zoomedPictureSize(fitted, zoom(), drawable);

  // A change waits as a tick does: the tick after would draw the same movie
  // frame again (a drag doubled the pictures).
  if (source && waitsForPictureOnGpu() && !processedIsCurrent(picture, parameters_.snapshot().revision)) {
    drawHeldBack_ = true;
    return;
  }

  // The drawable is taken before the picture is rendered: while every one is
  // still on loan nothing new is rendered either, so a slow GPU is never
  // handed more frames than the surface can show; the view draws again when
  // one comes back.
  const std::optional<Drawable> target = view.nextDrawable();
  if (!target) {
#ifdef ORVELUNE_QA_HOOKS
    stats_->noteDrawableUnavailable();
#endif
    publishOutputForce(false);
    return;
  }
  if (source && !updateProcessedForSize(picture, nullptr)) {
    view.discard(*target);
    return;
  }

  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  commandBuffer.setLabel("Orvelune present");
  const bool compare = wipePosition_ >= 0 && !showsOriginal_ && compareParameters_ && processedB_;
  // The processed picture alone, at its own size, goes straight into the
  // drawable's pixels; wipes and the original draw.
  const std::optional<PresentPixelsUniforms> direct =
      source && processed_ && presentPixelsPipeline_ && !showsOriginal_ && wipePosition_ < 0
          ? presentPixelsUniformsFor(picture, target->size, view.clearColor())
          : std::nullopt;
  if (direct) {
    gpu::ComputeEncoder encoder = commandBuffer.computeCommandEncoder();
    encoder.setComputePipeline(presentPixelsPipeline_);
    encoder.setTexture(processed_->texture(), 0);
    encoder.setBytes(*direct, 0);
    encoder.setBuffer(target->pixels, 0, 1);
    encoder.dispatchThreads(target->size.width, target->size.height, 1);
    encoder.endEncoding();
    holdUntilCompleted(commandBuffer, source, processed_);
  } else {
    gpu::RenderEncoder encoder =
        commandBuffer.renderCommandEncoder({target->texture, gpu::LoadAction::Clear, view.clearColor()});
    if (source && processed_) {
      PresentLayout layout;
      layout.picture = picture;
      layout.drawable = target->size;
      layout.zoom = {zoom(), zoomCenter()};
      layout.virtualSize = virtualSizeFor(picture);
      layout.viewportOrigin = viewportOriginFor(picture);
      layout.showsOriginal = showsOriginal_;
      layout.wipePosition = wipePosition_;
      layout.comparePicture = compare;
      encoder.setRenderPipeline(presentPipeline_);
      // One binding serves both stages.
      encoder.setBytes(presentUniformsFor(layout), 0);
      encoder.setTexture(showsOriginal_ ? source->texture() : processed_->texture(), 0);
      encoder.setTexture(compare ? processedB_->texture() : source->texture(), 1);
      encoder.drawPrimitives(0, 4);
      holdUntilCompleted(commandBuffer, source, processed_, compare ? processedB_ : nullptr);
    }
    encoder.endEncoding();
  }
  if (source) measurePresentationOf(view, *target);
#ifdef ORVELUNE_QA_HOOKS
  // Only pictures count: the view cleared before the first frame is none.
  if (source && stats_->running()) recordPresentationOf(view, *target);
  if (previewCaptureEnabled_) stageCaptureOf(view, *target, direct.has_value(), commandBuffer);
#endif
  view.present(*target, commandBuffer, direct ? OVLPreviewView::DrawnInto::Pixels : OVLPreviewView::DrawnInto::Texture);
  if (view.presentsWithTransaction()) {
    // In step with the window's layout: the picture is handed over before
    // the call returns. A picture still on the GPU when it was committed
    // finished before it and goes first, or it would be shown last.
    commandBuffer.commit();
    commandBuffer.waitUntilCompleted();
    view.presentFinished();
  } else {
    commandBuffer.commit();
  }
  publishOutputForce(false);
}

void OVLPreviewRenderer::buildLookAhead() {
  if (lookBuiltAhead_ || previewHostInvalidated_ || !video_ || sourceFrame_ || view_.expired()) return;
  lookBuiltAhead_ = true;
  // Neither the frame's size nor the view's is known yet: a 720p movie in
  // the default window stands in. A kernel whose build depends on the sizes
  // may still be built again for the real ones.
  const auto source = newOutputTexture(1280, 720);
  const auto destination = newOutputTexture(660, 371);
  if (!source || !destination) return;
  gpu::RenderRequest request;
  request.look = parameters_.snapshot().look;
  request.source = textureImage(source->texture());
  request.destination = textureImage(destination->texture());
  request.sourceEncoding = sourceEncoding();
  request.frameRate = clockRate_;
  request.feedbackState = std::make_shared<gpu::FeedbackState>();
  request.allowFrameGaps = true;
  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  commandBuffer.setLabel("Orvelune look built ahead");
  if (const Status encoded = encoder_(commandBuffer, request); encoded.failed) return;
  holdUntilCompleted(commandBuffer, source, destination);
  commandBuffer.commit();
}

namespace {

// The simple panel's character knobs, each turned half way either side.
constexpr std::array kKnobsAhead{Macro::screen, Macro::halo, Macro::bloom, Macro::color, Macro::wear, Macro::motion};
constexpr std::array kKnobTurnsAhead{0.5f, -0.5f};
constexpr std::size_t kKnobsAheadCount = kKnobsAhead.size() * kKnobTurnsAhead.size();

}  // namespace

void OVLPreviewRenderer::armKnobsAhead(std::uint64_t revision) {
  if (!buildsKnobsAhead_ || knobsAheadTimer_ || previewHostInvalidated_) return;
  if (knobsAheadNext_ >= kKnobsAheadCount && revision == knobsAheadRevision_) return;
  knobsAheadTimer_ = std::make_unique<FrameTimer>(*main_, std::chrono::milliseconds(100), [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->buildKnobsAhead();
  });
}

void OVLPreviewRenderer::buildKnobsAhead() {
  // A look that has not changed for this long is likely to be played with.
  constexpr double kRestSeconds = 2.0;
  if (previewHostInvalidated_ || !sourceFrame_ || !processed_ || zoom() > 1 || wipePosition_ >= 0) return;
  const ParameterSnapshot snapshot = parameters_.snapshot();
  const double now = clock_->now();
  if (snapshot.revision != knobsAheadRevision_) {
    knobsAheadRevision_ = snapshot.revision;
    knobsAheadSince_ = now;
    knobsAheadNext_ = 0;
    return;
  }
  if (now - knobsAheadSince_ < kRestSeconds) return;
  // What the rested look does not use goes before its turns are built: on a
  // loaded machine they took minutes after a long walk, and the passed
  // looks' pipelines stayed as long.
  releaseWhatTheRestDoesNotUse();
  // Each turn encodes a whole frame of its own shape: for a look whose frame
  // weighs more than the pool keeps idle, a frame's worth more resident for
  // every turn, and such a look's pictures take seconds whatever is built.
  if (engine_ && engine_->texturePool()->peakFrameTextureBytes() > gpu::TexturePool::kIdleTextureBytesKept) return;
  if (knobsAheadNext_ >= kKnobsAheadCount) {
    knobsAheadTimer_.reset();  // until the next new picture
    return;
  }
  const std::size_t turn = knobsAheadNext_++;
  gpu::RenderRequest request = requestForParameters(snapshot.look);
  MacroAmounts amounts{};
  amounts[static_cast<std::size_t>(kKnobsAhead[turn / kKnobTurnsAhead.size()])] =
      kKnobTurnsAhead[turn % kKnobTurnsAhead.size()];
  request.look = applyMacros(request.look, amounts);
  request.destination = textureImage(processed_->texture());
  // Nothing runs, but the live picture's state must not be touched.
  request.feedbackState = std::make_shared<gpu::FeedbackState>();
  request.history.clear();
  // Nor its pool: a turned knob plans another shape, and a heavy look's
  // frame of it (hundreds of megabytes, made resident as it is made) stayed
  // idle beside the live picture's until a live frame let it go, which for
  // such a look was tens of seconds. These go with the command buffer.
  request.texturePool = std::make_shared<gpu::TexturePool>(device_);
  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  commandBuffer.setLabel("Orvelune knobs built ahead");
  (void)encoder_(commandBuffer, request);
  commandBuffer.discard();
}

void OVLPreviewRenderer::releaseWhatTheRestDoesNotUse() {
  // The look has been drawn since it came: combinations a sweep or the
  // looks before left in the engine are not asked for again, and their pipelines would stay
  // until the budget pushed them out. The driver frees them as its queue
  // moves on; the heap hands their pages back a moment later.
  constexpr std::chrono::seconds kFreedBy{1};
  if (restReleased_ || restRevision_ != knobsAheadRevision_ || !engine_) return;
  restReleased_ = true;
  engine_->releaseSpecialisedUnusedSince(restMark_);
  heapTrim_ = std::make_unique<FrameTimer>(*main_, kFreedBy, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->heapTrim_.reset();
    trimHeapInBackground();
  });
}

bool OVLPreviewRenderer::processedIsCurrent(PixelSize size, std::uint64_t revision) const {
  const bool geometryChanged = !(processed_ && processedSize_ == size && processedZoom_ == zoom() &&
                                 processedViewport_ == viewportOriginFor(size));
  const bool compareStale = wipePosition_ >= 0 && compareParameters_ && processedCompareVersion_ != compareVersion_;
  return !geometryChanged && !compareStale && processedParameterVersion_ == revision &&
         !parametersAtTime && processedSourceGeneration_ == sourceGeneration_ && processedClockIndex_ == clockIndex_;
}

bool OVLPreviewRenderer::updateProcessedForSize(PixelSize size, Error* error) {
  if (!sourceFrame_) return true;
  const ParameterSnapshot snapshot = parameters_.snapshot();
  if (processedIsCurrent(size, snapshot.revision)) return true;
  const Point origin = viewportOriginFor(size);

  if (!processed_ || processedSize_ != size) {
    processed_ = newOutputTexture(size.width, size.height);
    processedSize_ = processed_ ? size : PixelSize{};
    if (processed_) device_->setLabel(processed_->texture(), "Orvelune preview");
  }
  if (!processed_) {
    if (error != nullptr) *error = previewError("Could not make the preview picture.");
    return false;
  }

  if (snapshot.revision != restRevision_ && engine_) {
    restRevision_ = snapshot.revision;
    restMark_ = engine_->restMark();
    restReleased_ = false;
  }
  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  commandBuffer.setLabel("Orvelune engine");
  gpu::RenderRequest request = requestForParameters(snapshot.look);
  request.destination = textureImage(processed_->texture());
  bool drawnSmaller = false;
  request.keptWithinBudget = &drawnSmaller;
  if (zoom() > 1) {
    const PixelSize whole = virtualSizeFor(size);
    request.viewport = {whole.width, whole.height, static_cast<std::uint32_t>(origin.x),
                        static_cast<std::uint32_t>(origin.y)};
    request.hasViewport = true;
  }
  processedZoom_ = zoom();
  processedViewport_ = origin;
  const std::uint64_t capacity = moving() ? historyCapacity(request.look) : 0;

#ifdef ORVELUNE_QA_HOOKS
  const double encodeStart = clock_->now();
#endif
  const Status encoded = encoder_(commandBuffer, request);
  if (encoded.failed) {
    log::write(log::Level::Error, "preview", "engine encode failed: %s", encoded.message.c_str());
    if (error != nullptr) *error = previewError(encoded.message);
    return false;
  }
  if (capacity > 0) history_->push(request.source.texture(), clockIndex_, capacity, commandBuffer);
  holdUntilCompleted(commandBuffer, inputFrameForParameters(request.look), sourceFrame_, sourceBFrame_);
  gpu::addGpuTimingHandler(commandBuffer, [weak = weak_from_this(), main = main_, revision = snapshot.revision,
                                            drawnSmaller](double milliseconds) {
    main->async([weak, milliseconds, revision, drawnSmaller] {
      if (auto self = weak.lock()) self->frameTimed(milliseconds, revision, drawnSmaller);
    });
  });
  ++previewFramesInFlight_;
  ++picturesCommitted_;
  trimHeapAfterCompiling();
  thumbnailPacing_.previewCommitted(clock_->now());
  armKnobsAhead(snapshot.revision);
#ifdef ORVELUNE_QA_HOOKS
  const PresentationStats::Ticket ticket = stats_->notePictureEncoded(encodeStart, clock_->now());
  commandBuffer.addCompletedHandler([weak = weak_from_this(), main = main_, ticket](const gpu::CompletedCommandBuffer& done) {
    main->async([weak, ticket, start = done.gpuStartTime, end = done.gpuEndTime] {
      if (auto self = weak.lock()) self->stats_->notePictureCompleted(ticket, start, end, self->clock_->now());
    });
  });
#endif
  commandBuffer.addCompletedHandler([weak = weak_from_this(), main = main_](const gpu::CompletedCommandBuffer&) {
    main->async([weak] {
      auto self = weak.lock();
      if (!self) return;
      if (self->previewFramesInFlight_ > 0) --self->previewFramesInFlight_;
      ++self->picturesCompleted_;
      // The next picture goes to the GPU before a waiting thumbnail does.
      self->pictureCompleted();
      self->previewFrameCompleted();
    });
  });
  commandBuffer.commit();
#ifdef ORVELUNE_QA_HOOKS
  stats_->notePictureCommitted(ticket, clock_->now());
#endif

  if (wipePosition_ >= 0 && compareParameters_) {
    if (!processedB_ || processedSizeB_ != size) {
      processedB_ = newOutputTexture(size.width, size.height);
      processedSizeB_ = processedB_ ? size : PixelSize{};
      if (processedB_) device_->setLabel(processedB_->texture(), "Orvelune preview B");
    }
    if (processedB_) {
      gpu::RenderRequest compare = request;
      compare.keptWithinBudget = nullptr;
      const auto compareInput = inputFrameForParameters(*compareParameters_);
      compare.destination = textureImage(processedB_->texture());
      compare.look = *compareParameters_;
      compare.source = textureImage(compareInput ? compareInput->texture() : gpu::TextureHandle{});
      compare.feedbackState = compareFeedbackState_;
      compare.history.clear();
      gpu::CommandBuffer compareBuffer = queue_->commandBuffer();
      // A compare picture that fails keeps the last one; the main picture
      // already reported the frame.
      if (!encoder_(compareBuffer, compare).failed) {
        holdUntilCompleted(compareBuffer, sourceFrame_, compareInput, sourceBFrame_);
        compareBuffer.commit();
      }
    }
    processedCompareVersion_ = compareVersion_;
  }

  processedParameterVersion_ = snapshot.revision;
  processedSourceGeneration_ = sourceGeneration_;
  processedClockIndex_ = clockIndex_;
  return true;
}

void OVLPreviewRenderer::frameTimed(double milliseconds, std::uint64_t revision, bool drawnSmaller) {
#ifdef ORVELUNE_QA_HOOKS
  stats_->noteGpuMilliseconds(milliseconds);
#endif
  if (onFrameTimed) onFrameTimed({milliseconds, revision == parameters_.snapshot().revision, drawnSmaller});
}

std::uint64_t OVLPreviewRenderer::historyCapacity(const CRTParameters& look) const {
  return std::max(gpu::historyFramesNeeded(look, true), gpu::historyFramesNeeded(programLook(), true));
}

CRTParameters OVLPreviewRenderer::programLook() const {
  return hasProgramParameters_ ? programParameters_.snapshot().look : parameters_.snapshot().look;
}

void OVLPreviewRenderer::advanceHistoryWithoutPreview() {
  if (!moving() || !sourceFrame_) return;
  const std::uint64_t capacity = historyCapacity(parameters_.snapshot().look);
  if (capacity == 0) return;
  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  commandBuffer.setLabel("Orvelune history");
  const gpu::RenderRequest request = currentRequest();
  holdUntilCompleted(commandBuffer, inputFrameForParameters(request.look));
  history_->push(request.source.texture(), clockIndex_, capacity, commandBuffer);
  holdUntilCompleted(commandBuffer, sourceFrame_);
  commandBuffer.commit();
}

void OVLPreviewRenderer::updateDrawableCount() {
  auto view = view_.lock();
  if (!view) return;
  // Fewer pictures in flight cut the latency of live pictures.
  const bool baseline = std::getenv("ORVELUNE_LATENCY_BASELINE") != nullptr;
  view->setMaximumDrawableCount(live_ && !baseline ? 2 : 3);
}

void OVLPreviewRenderer::updateColorspace() {
  auto view = view_.lock();
  if (!view) return;
  const bool video = video_ || (live_ && !live_->srgb());
  view->setColorSpace(video ? ColorSpace::Rec709 : ColorSpace::SRGB);
}

bool OVLPreviewRenderer::outputsWantFrames() const { return output_->wantsFrames(); }

}  // namespace orvelune::preview
