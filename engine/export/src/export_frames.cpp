// The work done for each frame of an export: rendering a source frame with
// the look of its time, handing the oldest rendered frame to the encoder
// with the loop seam blended in, and once it is written the statistics and
// the notifications.
#include <chrono>
#include <cmath>
#include <thread>

#include "export_internal.h"
#include "export_plan.h"
#include "orvelune/engine/engine.h"
#include "orvelune/export/export_session.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/input_timing.h"
#include "orvelune/line_structure.h"
#include "orvelune/media/history_ring.h"
#include "orvelune/media/measure_lines.h"
#include "orvelune/media/movie_frame_reader.h"
#include "orvelune/media/source_b_reader.h"
#include "orvelune/media/texture_cache.h"
#include "orvelune/media/upright_converter.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/plan/look_predicates.h"

namespace orvelune::media {

using exporting::exportError;

namespace {

// Movie pictures: first field gamma 2.4 video, second field linear.
constexpr ColorEncoding kMovieEncoding = 259;
constexpr std::int32_t kLineLockMatchSource = 1;
constexpr std::int32_t kPulldown32 = 1;
constexpr std::int32_t kScanInterlaced = 1;
// In seconds. Movie times are computed in floating point, so two times closer than this count as
// the same input frame.
constexpr double kSameTime = 1e-7;
// In seconds: previews and progress reports are each sent at most about ten times a second.
constexpr double kNotifyInterval = 0.1;

}  // namespace

// Falls back to the session's own look both when no callback is set and when the callback gives no
// values for this time.
CRTParameters OVLExportSession::lookAt(double seconds) {
  if (!parametersAtTime_) return parameters_;
  const std::optional<std::vector<double>> values = parametersAtTime_(seconds);
  if (!values) return parameters_;
  CRTParameters look = OVLParametersFromValues(*values);
  // The global modulators stay the session's: values carry no such block.
  look.carriesGlobalModulation = parameters_.carriesGlobalModulation;
  // Copies the two-dimensional table as one flat run of floats; the element count is its size in
  // bytes divided by that of a float.
  std::copy(&parameters_.globalModulation[0][0], &parameters_.globalModulation[0][0] + sizeof look.globalModulation / sizeof(float),
            &look.globalModulation[0][0]);
  return look;
}

std::optional<Error> OVLExportSession::processSample(const Sample& sample, exporting::ExportRun& run) {
  exporting::PreparedFrame frame;
  if (std::optional<Error> error = prepareSample(sample, frame, run)) return error;
  return renderPrepared(frame, run);
}

// Past frames, feedback, held input and Source B live in session state on the engine's own device,
// in history_, feedbackState_ and what cache_ maps. A look that needs one of them therefore can't
// be drawn on another lane. A look locked to the source's lines is kept off the lanes as well.
bool OVLExportSession::standsAlone(const CRTParameters& look, bool heldInput) const {
  return !heldInput && gpu::historyFramesNeeded(look, true) == 0 &&
         !gpu::carriesFeedback(look) && look.lineLock != kLineLockMatchSource && !gpu::keyerUsesSourceB(look);
}

// Fills in what renderPrepared reads. The order matters: the look decides whether the input is
// held, both decide the lane, and the lane decides which device's cache maps the picture. Held
// input and feedback make this depend on earlier calls, so samples must come in movie order.
std::optional<Error> OVLExportSession::prepareSample(const Sample& sample, exporting::PreparedFrame& frame,
                                                     exporting::ExportRun& run) {
  frame.seconds = sample.time;
  PixelBufferRef image = sample.image;
  if (upright_ && image) image = upright_->copyUprightPixelBuffer(*image);
  // Catches a sample without a picture as well as a failed upright copy.
  if (!image) return exportError(4, "Could not allocate frame buffers.");

  frame.index = exporting::frameIndexAt(frame.seconds, frameRate_);
  // The look is taken on the frame grid, not at the sample's own time: index 45 at 30 frames a
  // second gives 1.5 s. Source B is looked up by the sample's time instead.
  const double t = double(frame.index) / frameRate_;
  frame.look = lookAt(t);
  const CRTParameters& look = frame.look;
  const bool held = holdsInput(look, t, frameRate_, audio_.get());
  // Frames that stand alone take the lanes in turn once a frame has been
  // written: until then each lane is still building its pipelines behind
  // its unseen frame, and a frame sent there would only wait behind it.
  if (!run.lanes.empty() && run.appended > 0 && !warming_ && !background_ && standsAlone(look, held)) {
    // The extra lanes and the engine's own device take turns: with two extra lanes the sequence is
    // 1, 2, 0, 1.
    frame.lane = (run.lastLane + 1) % (run.lanes.size() + 1);
  }
  // Recorded for frames outside the rotation too, so the next one that stands alone continues from
  // where the last frame really went.
  run.lastLane = frame.lane;
  exporting::ExportLane* lane = run.extraLane(frame.lane);
  OVLTextureCache* cache = lane ? lane->cache.get() : cache_.get();

  if (held) {
    const double s = inputFrameTime(t, frameRate_, look, audio_.get());
    // Frames that hold the same input time reuse the mapped picture, so the second reader decodes
    // only when the time changes.
    if (!inputFrame_ || std::abs(s - inputFrameTime_) > kSameTime) {
      std::string failure;
      if (!inputReader_) inputReader_ = OVLMovieFrameReader::create(sourceURL_, &failure);
      PixelBufferRef held = inputReader_ ? inputReader_->pixelBufferForTime(s) : nullptr;
      if (!held) {
        if (inputReader_) failure = inputReader_->error();
        return exportError(9, "Could not decode the held input frame: " +
                                  (failure.empty() ? std::string("decoder unavailable") : failure));
      }
      // The current picture and its time move to the previous slot together before being replaced,
      // because renderPrepared finds the previous input by comparing that time. On the first held
      // frame the slot stays empty, which is why the pointer is tested there before the time.
      inputPreviousFrame_ = std::move(inputFrame_);
      inputPreviousTime_ = inputFrameTime_;
      // The engine's own cache is right here, since held input never goes to another lane. A
      // failed mapping leaves inputFrame_ empty and is reported below as error 5.
      inputFrame_ = cache_ ? cache_->frameForPixelBuffer(held, gpu::kTextureUsageShaderRead) : nullptr;
      inputFrameTime_ = s;
    }
    frame.source = inputFrame_;
  } else if (cache) {
    frame.source = cache->frameForPixelBuffer(image, gpu::kTextureUsageShaderRead);
  }
  if (!frame.source) return exportError(5, "Could not map frames to Metal.");

  if (sourceB_) {
    // No picture at this time is not an error: the frame is rendered without Source B.
    if (PixelBufferRef picture = sourceB_->pixelBufferForTime(frame.seconds)) {
      frame.sourceB = cache_->frameForPixelBuffer(picture, gpu::kTextureUsageShaderRead);
    }
  }
  if (look.lineLock == kLineLockMatchSource) {
    // Measures the picture that will be rendered, which is the held one when input is held. If
    // nothing can be measured, lines stays empty and the frame goes on.
    if (std::optional<LineStructure> lines = OVLMeasureLines(frame.source->pixelBuffer().get())) {
      frame.lines = std::make_shared<const LineStructure>(*lines);
    }
  }
  return std::nullopt;
}

gpu::RenderRequest OVLExportSession::frameRequest(const exporting::PreparedFrame& frame, gpu::TextureHandle source,
                                                 gpu::TextureHandle destination) const {
  gpu::RenderRequest request;
  request.source.handle = source;
  request.destination.handle = destination;
  request.audio = audio_;
  request.look = frame.look;
  request.lines = frame.lines;
  request.sourceEncoding = kMovieEncoding;
  // Warm-up frames are numbered by warmupIndex_, and renderPrepared uses the request's index for
  // the history ring too, so both agree on which frames came before.
  request.frameIndex = warming_ ? warmupIndex_ : frame.index;
  request.frameRate = frameRate_;
  request.workingBudget = frameBudget_;
  request.budgetCounts = gpu::RenderRequest::BudgetCounts::EveryTexture;
  return request;
}

// The opening frame's texture belongs to the engine's device, so its pixel buffer is mapped again
// through the lane's own cache.
void OVLExportSession::warmLane(exporting::ExportLane& lane, const exporting::PreparedFrame& opening) {
  // A lane's engine builds each pipeline as a frame first asks for it, and
  // that frame waits: an unseen frame asks while the engine's own device
  // renders the first frames. The lane's queue waits for it as it goes.
  const std::shared_ptr<OVLFrame> source =
      lane.cache->frameForPixelBuffer(opening.source->pixelBuffer(), gpu::kTextureUsageShaderRead);
  const std::shared_ptr<exporting::OutputFrame> output = lane.outputs->make();
  // Failures here are dropped, as the warm-up only gives a head start: without it the lane's first
  // real frame asks for the pipelines itself.
  if (!source || !output) return;
  gpu::CommandBuffer commandBuffer = lane.queue->commandBuffer();
  commandBuffer.setLabel("Orvelune export lane warm-up");
  if (lane.engine->encode(commandBuffer, frameRequest(opening, source->texture(), output->texture)).failed) return;
  // The handler does nothing itself; its captures keep both textures alive until the GPU has
  // finished with them.
  commandBuffer.addCompletedHandler([keepAlive = std::vector<std::shared_ptr<const void>>{source, output}](
                                        const gpu::CompletedCommandBuffer&) {});
  commandBuffer.commit();
}

// Commits the frame without waiting for the GPU and adds it to pendingFrames_, from which
// appendPendingFrame takes the oldest. Call order is thus the order in the file, whichever lane
// drew the frame, and also the order in which feedback and history build up.
std::optional<Error> OVLExportSession::renderPrepared(exporting::PreparedFrame& frame, exporting::ExportRun& run) {
  while (paused_ && !cancelled_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A cancel also ends the pause above, so a paused export stops within about 20 ms.
  if (cancelled_) return exportError(kUserCancelledErrorCode, "Render cancelled.");
  if (background_) std::this_thread::sleep_for(std::chrono::milliseconds(2));

  exporting::ExportLane* lane = run.extraLane(frame.lane);
  std::shared_ptr<exporting::OutputFrame> output = (lane ? lane->outputs : run.outputs)->make();
  if (!output) return exportError(4, "Could not allocate frame buffers.");
  const CRTParameters& look = frame.look;
  const double t = double(frame.index) / frameRate_;

  gpu::CommandBuffer commandBuffer = (lane ? lane->queue : queue_)->commandBuffer();
  commandBuffer.setLabel("Orvelune export");
  gpu::RenderRequest request = frameRequest(frame, frame.source->texture(), output->texture);
  if (lane) {
    // What the engine does with the feedback of a frame without continuous
    // feedback, so that the frames after it find it as they would.
    feedbackState_->reset();
  } else {
    // One state shared by successive frames: each render may read what the one before it left.
    request.feedbackState = feedbackState_;
    if (frame.sourceB) {
      request.sourceB.handle = frame.sourceB->texture();
    } else if (!sourceB_ && sourceBStill_) {
      // The still is used only when there is no Source B reader; a reader that has no picture for
      // this time is not replaced by it.
      request.sourceB.handle = sourceBStill_->texture();
    }
  }

  // The memory plan may keep fewer past frames than the look reads: if it reads 8 and 5 are kept,
  // 5 are used. The initial value of pastFramesKept_ is the largest possible, so it sets no limit.
  const std::uint64_t needed = std::min(gpu::historyFramesNeeded(look, true), pastFramesKept_);
  if (needed > 0) {
    // Interlaced 3:2 pulldown at 30 frames shows the previous source frame
    // in its other field.
    if (look.pulldown == kPulldown32 && look.enabled && look.intensity > 0 && frameRate_ > 29 && frameRate_ < 31 &&
        look.scanMode == kScanInterlaced) {
      // The previous input is looked up by its time among the two held pictures. If neither
      // matches, nothing is added and the ring alone supplies the past.
      const double previous = previousInputFrameTime(t, 1, frameRate_, look, audio_.get());
      if (inputFrame_ && std::abs(previous - inputFrameTime_) < kSameTime) {
        request.history.push_back({.handle = inputFrame_->texture()});
      } else if (inputPreviousFrame_ && std::abs(previous - inputPreviousTime_) < kSameTime) {
        request.history.push_back({.handle = inputPreviousFrame_->texture()});
      }
    }
    for (gpu::TextureHandle texture : history_->framesPreceding(request.frameIndex, needed)) {
      // The pulldown picture above already takes one place, so with 2 needed only one more comes
      // from the ring.
      if (request.history.size() >= needed) break;
      request.history.push_back({.handle = texture});
    }
  }
#ifdef ORVELUNE_QA_HOOKS
  if (hooks_.onRender) hooks_.onRender(request, frame.seconds);
#endif
  gpu::Engine& engine = lane ? *lane->engine : *engine_;
  bool drawnSmaller = false;
  request.keptWithinBudget = &drawnSmaller;
  if (const Status encoded = engine.encode(commandBuffer, request); encoded.failed) {
    return exportError(6, encoded.message);
  }
  // The engine reports through a local flag for each frame, while drawnSmaller_ lasts for the
  // whole export, so the warning is given once however many frames are affected.
  if (drawnSmaller && !drawnSmaller_) {
    drawnSmaller_ = true;
    warn(kExportDrawnSmaller);
  }
  // Comes after the past frames were gathered and the render encoded, so a frame never finds
  // itself in its own past. It is pushed under the request's index, the one the lookup uses.
  if (needed > 0) history_->push(frame.source->texture(), request.frameIndex, needed, commandBuffer);
  // Encoded behind the render in the same command buffer, so the host picture is complete once
  // that buffer is.
  output->encodeReadback(commandBuffer);

  auto pending = std::make_unique<exporting::PendingExportFrame>();
  // The GPU still uses these after this function returns, and the next frame may replace
  // inputPreviousFrame_ before then. Entries may be empty.
  std::vector<std::shared_ptr<const void>> keepAlive{frame.source, output, frame.sourceB, inputPreviousFrame_};
  // Added after the engine's own handlers, so it runs once they gave the
  // frame's textures back.
  commandBuffer.addCompletedHandler(
      [keepAlive = std::move(keepAlive), done = pending->done](const gpu::CompletedCommandBuffer&) { *done = true; });
  commandBuffer.commit();
  pending->lane = frame.lane;
  pending->picture = output->picture;
  // Only the loop's seam reads a rendered frame again: otherwise its
  // texture goes back with the command buffer, and the frames waiting for
  // the writer hold their host copies alone.
  if (loopBlendSeconds_ > 0) pending->frame = std::move(output);
  pending->commandBuffer = std::move(commandBuffer);
  // Rounds to the nearest tick, as truncating could lose one: at a timescale of 100, 0.29 s
  // computes to just under 29 and must give 29, not 28.
  pending->ticks = std::llround(frame.seconds * run.timescale);
  pending->seconds = frame.seconds;
  pendingFrames_.push_back(std::move(pending));
  return std::nullopt;
}

// Needs at least one pending frame. No error does not mean that the frame was taken: when the
// writer isn't ready or the push is refused without an encoder failure, it stays at the front for
// a later call.
std::optional<Error> OVLExportSession::appendPendingFrame(exporting::ExportRun& run, bool finalFrame) {
  exporting::PendingExportFrame& pending = *pendingFrames_.front();
  pending.commandBuffer.waitUntilCompleted();
  if (pending.commandBuffer.status() != gpu::CommandBufferStatus::Completed) {
    return exportError(7, "GPU error while rendering.");
  }
  if (!run.writer->isReadyForMoreMediaData(MovieWriter::Track::Video)) return std::nullopt;

  const double blend = loopBlendSeconds_;
  const double weight = exporting::seamWeight(pending.seconds, finalFrame, firstVideoSeconds_, lastVideoSeconds_, blend);
  // With blending on, this runs for the first written frame and afterwards only for frames with a
  // weight above 0; the others go on with the picture already read back.
  if (blend > 0 && (!loopFirst_ || weight > 0)) {
    // Set only because renderPrepared keeps the texture while loopBlendSeconds_ is above 0, so
    // that option must not change between the two.
    const exporting::OutputFrame& frame = *pending.frame;
    gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
    if (loopFirst_) {
      const Status blended = engine_->blendLoopSeam(commandBuffer, gpu::GpuImage{.handle = loopFirst_->texture},
                                                     gpu::GpuImage{.handle = frame.texture}, float(weight));
      if (blended.failed) return exportError(6, blended.message);
      // The host copy made with the render predates the blend, so the picture has to be read back
      // again.
      frame.encodeReadback(commandBuffer);
    } else {
      // The first written frame is kept as it is, to blend the end into.
      gpu::TextureDescriptor descriptor;
      descriptor.format = device_->textureInfo(frame.texture)->format;
      descriptor.width = std::uint32_t(frame.width);
      descriptor.height = std::uint32_t(frame.height);
      descriptor.usage = gpu::kTextureUsageShaderRead;
      descriptor.label = "Orvelune loop frame";
      auto first = std::make_unique<exporting::LoopFrame>();
      first->device = device_;
      first->texture = device_->newTexture(descriptor);
      if (!first->texture) return exportError(4, "Could not allocate opening loop frame.");
      gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
      blit.copyTexture(frame.texture, first->texture);
      blit.endEncoding();
      loopFirst_ = std::move(first);
    }
    commandBuffer.addCompletedHandler([keep = pending.frame](const gpu::CompletedCommandBuffer&) {});
    commandBuffer.commit();
    // The encoder is handed the host picture next, so a second readback must have finished by
    // then.
    commandBuffer.waitUntilCompleted();
    if (commandBuffer.status() != gpu::CommandBufferStatus::Completed) {
      return exportError(7, "GPU error blending the loop seam.");
    }
  }
#ifdef ORVELUNE_QA_HOOKS
  if (hooks_.onAppend) hooks_.onAppend(pending.seconds, weight);
#endif
  if (!run.encoder->push({pending.picture, pending.ticks, pending.seconds}, cancelled_)) {
    return run.encoder->failed() ? std::optional(exportError(8, "The encoder rejected a frame.")) : std::nullopt;
  }
  // pending refers to the element removed here and must not be used after this.
  pendingFrames_.pop_front();
  // The first increment is what lets prepareSample start sending frames to the other lanes.
  ++run.appended;
  return std::nullopt;
}

void OVLExportSession::frameWritten(const exporting::HostPicture& frame, double seconds) {
  ++frames_;
  const double elapsed = detail::hostSeconds() - startTime_;
  // An average since the start, not the current speed: 300 frames after 12 seconds give 25.
  fps_ = elapsed > 0 ? double(frames_) / elapsed : 0.0;
  // With an unknown duration of 0 the progress stays as it was, which also avoids a division by
  // zero.
  if (durationSeconds_ > 0) progress_ = std::min(seconds / durationSeconds_, 1.0);
  if (PreviewHandler preview = onPreview(); preview && elapsed - lastPreview_ > kNotifyInterval) {
    lastPreview_ = elapsed;
    sendPreview(frame, seconds, preview);
  }
  if (elapsed - lastProgressReport_ > kNotifyInterval) {
    lastProgressReport_ = elapsed;
    // The handler and the value are copied into the task, so it reports this frame's progress even
    // if the main queue gets to it later.
    if (progressHandler_) onMain([handler = progressHandler_, progress = progress_.load()] { handler(progress); });
  }
}

// Scaling happens on the calling thread and only the handler runs on the main queue. The scaler is
// made for the first preview and reused; a picture that can't be scaled just skips that preview.
void OVLExportSession::sendPreview(const exporting::HostPicture& frame, double seconds,
                                   const PreviewHandler& handler) {
  if (!previewContext_) previewContext_ = std::make_unique<exporting::PreviewScaler>();
  PixelBufferRef image = previewContext_->scaled(frame);
  if (!image) return;
  onMain([handler, image = std::move(image), seconds] { handler(image, seconds); });
}

}  // namespace orvelune::media
