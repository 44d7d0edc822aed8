// The render request of a frame: the look (or the evaluator's), the input
// frame chosen for the effect clock with held frames for looks that lower
// the input rate, the history and the scan-line structure.
#include <cmath>

#include "input_reader.h"
#include "orvelune/exec/queue.h"
#include "orvelune/input_timing.h"
#include "orvelune/live/live_source.h"
#include "orvelune/log.h"
#include "orvelune/media/history_ring.h"
#include "orvelune/media/measure_lines.h"
#include "orvelune/media/video_source.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/preview/frame_clock.h"
#include "orvelune/preview/preview_renderer.h"
#include "renderer_support.h"

namespace orvelune::preview {

namespace {

// Frame times closer than this are the same frame.
constexpr double kSameFrame = 1e-7;
// Scan lines of a moving source are measured at most this often.
constexpr double kLineMeasureInterval = 0.5;

bool sameTime(double a, double b) { return std::abs(a - b) <= kSameFrame; }

}  // namespace

bool OVLPreviewRenderer::moving() const { return video_ || live_; }

ColorEncoding OVLPreviewRenderer::sourceEncoding() const {
  // Low byte: the transfer, 3 for Rec. 709 video, 2 for sRGB pictures.
  const bool video = video_ || (live_ && !live_->srgb());
  return ColorEncoding(0x0100 | (video ? 3 : 2));
}

gpu::RenderRequest OVLPreviewRenderer::currentRequest() { return requestForParameters(parameters_.snapshot().look); }

// Starts from the current frame and look, then lets the evaluator replace the look before anything
// that depends on it is chosen. Building a request has side effects: through the helpers below it
// may start a movie read, copy a live frame or measure scan lines.
gpu::RenderRequest OVLPreviewRenderer::requestForParameters(const CRTParameters& look) {
  gpu::RenderRequest request;
  if (sourceFrame_) request.source = textureImage(sourceFrame_->texture());
  if (sourceBFrame_) request.sourceB = textureImage(sourceBFrame_->texture());
  const std::shared_ptr<const AudioTrack> audio = currentAudio();
  request.audio = audio;
  request.look = look;

  if (parametersAtTime) {
    // The song's clock drives looks while no movie does.
    const double songSeconds = audioFileTime();
    // Frame 48 at 24 frames per second gives 2 seconds with a movie; without one, the song's own
    // file time is used.
    const double t = video_ ? double(clockIndex_) / clockRate_ : songSeconds;
    const ParametersAtTime evaluate = parametersAtTime;
    if (const std::optional<Values> values = evaluate(t)) {
      request.look = parametersIncludingGlobalForValues(*values);
      // Without a movie the look was evaluated at song time while the request is numbered by the
      // clock, so trigger times have to be moved from the one to the other.
      if (!video_) shiftTriggerTimes(request.look, triggerShift(clockIndex_, clockRate_, songSeconds));
    }
  }

  // This has to follow the evaluator, since the final look decides whether input is held. The
  // frame found here takes the place of the source set at the top.
  const std::shared_ptr<media::OVLFrame> input = inputFrameForParameters(request.look);
  if (input) request.source = textureImage(input->texture());
  if (request.look.lineLock == 1) request.lines = sourceLinesFor(input);
  request.sourceEncoding = sourceEncoding();
  request.frameIndex = clockIndex_;
  request.frameRate = clockRate_;
  request.feedbackState = feedbackState_;
  request.allowFrameGaps = true;
  request.specialiseOnceSettled = true;
  request.workingBudget = gpu::kLiveWorkingBudget;

  const std::uint64_t capacity = moving() ? gpu::historyFramesNeeded(request.look, true) : 0;
  if (capacity == 0) return request;
  const std::optional<double> carried =
      pulldownCarryOverTime(request.look, clockSeconds(), clockRate_, audio.get());
  if (carried) {
    // The carried-over frame goes in first, and only if one of the two held frames has its time;
    // otherwise the history starts with the ring's frames.
    if (inputHeldFrame_ && sameTime(inputHeldTime_, *carried)) {
      request.history.push_back(textureImage(inputHeldFrame_->texture()));
    } else if (inputPreviousFrame_ && sameTime(inputPreviousTime_, *carried)) {
      request.history.push_back(textureImage(inputPreviousFrame_->texture()));
    }
  }
  for (const gpu::TextureHandle past : history_->framesPreceding(clockIndex_, capacity)) {
    if (request.history.size() >= capacity) break;
    request.history.push_back(textureImage(past));
  }
  return request;
}

// Returns the current frame unless the look holds its input. Two held frames are kept, the newest
// and the one before, and a match on either avoids another decode or copy. Null comes back only
// without a source frame.
std::shared_ptr<media::OVLFrame> OVLPreviewRenderer::inputFrameForParameters(const CRTParameters& look) {
  if (!sourceFrame_) return nullptr;
  const double seconds = clockSeconds();
  if (!moving()) return sourceFrame_;
  const std::shared_ptr<const AudioTrack> audio = currentAudio();
  if (!holdsInput(look, seconds, clockRate_, audio.get())) return sourceFrame_;
  const double time = inputFrameTime(seconds, clockRate_, look, audio.get());
  if (inputHeldFrame_ && sameTime(inputHeldTime_, time)) return inputHeldFrame_;
  if (inputPreviousFrame_ && sameTime(inputPreviousTime_, time)) return inputPreviousFrame_;

  if (video_ && !sourceURL_.empty()) {
    // Decoded on the input queue; meanwhile the last held frame stays.
    if (!inputReadPending_) {
      // Set before the read is queued, so that later requests do not queue another one while it
      // runs.
      inputReadPending_ = true;
      readMovieInput(sourceURL_, time, inputReadGeneration_);
    }
    return inputHeldFrame_ ? inputHeldFrame_ : sourceFrame_;
  }

  // A live frame is replaced by the next one, so the held frame is a copy.
  const auto info = device_->textureInfo(sourceFrame_->texture());
  const gpu::TextureHandle copy =
      info ? device_->newTexture({info->format, info->width, info->height, gpu::kTextureUsageShaderRead,
                                  gpu::StorageMode::Private, "Orvelune held input"})
           : gpu::TextureHandle{};
  if (!copy) return sourceFrame_;
  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTexture(sourceFrame_->texture(), copy);
  blit.endEncoding();
  // The source frame has to outlive the copy, which the GPU may still be carrying out after this
  // method has returned.
  holdUntilCompleted(commandBuffer, sourceFrame_);
  commandBuffer.commit();
  // Held moves to previous before it is overwritten, and the times move along so that each still
  // describes its frame.
  inputPreviousFrame_ = std::move(inputHeldFrame_);
  inputPreviousTime_ = inputHeldTime_;
  inputHeldFrame_ = std::make_shared<media::OVLFrame>(copy, std::make_shared<media::OVLOwnedTexture>(device_, copy));
  inputHeldTime_ = time;
  return inputHeldFrame_;
}

// Works on what was captured up front and reaches the renderer only through a weak pointer, locked
// back on main_, so a pending read does not keep a discarded renderer alive.
void OVLPreviewRenderer::readMovieInput(const std::filesystem::path& url, double time, std::uint64_t generation) {
  inputReaderQueue_->async([reader = inputReader_, cache = textureCache_, main = main_, weak = weak_from_this(), url,
                            time, generation] {
    if (reader->url != url || reader->generation != generation) {
      reader->error.clear();
      reader->reader = media::OVLMovieFrameReader::create(url, &reader->error);
      // Both are stored even if opening failed, so a file that cannot be opened is tried again
      // only after a change of url or generation.
      reader->url = url;
      reader->generation = generation;
    }
    std::shared_ptr<media::OVLFrame> frame;
    if (reader->reader) {
      if (media::PixelBufferRef pixels = reader->reader->pixelBufferForTime(time)) {
        frame = cache->frameForPixelBuffer(pixels, gpu::kTextureUsageShaderRead);
      }
    }
    if (!frame) {
      const std::string why = reader->reader ? reader->reader->error() : reader->error;
      log::write(log::Level::Default, "preview", "input timing decode failed: %s", why.c_str());
    }
    main->async([weak, url, time, generation, frame = std::move(frame)] {
      auto self = weak.lock();
      // A stale result is dropped; resetting the input timing already
      // cleared the pending read.
      if (!self || generation != self->inputReadGeneration_ || url != self->sourceURL_) return;
      self->inputReadPending_ = false;
      // A failed read keeps the old held frame; as the pending mark is already cleared, a later
      // request may try again.
      if (!frame) return;
      self->inputPreviousFrame_ = std::move(self->inputHeldFrame_);
      self->inputPreviousTime_ = self->inputHeldTime_;
      self->inputHeldFrame_ = frame;
      self->inputHeldTime_ = time;
      ++self->sourceGeneration_;
      self->drawFrame();
    });
  });
}

std::shared_ptr<const LineStructure> OVLPreviewRenderer::sourceLinesFor(const std::shared_ptr<media::OVLFrame>& frame) {
  if (!moving()) return stillLines_;
  std::shared_ptr<media::OVLFrame> measured = frame;
  if (live_) {
    // Only a turned picture is measured here: the frame before turning.
    if (!liveFlipsVertically_ && !liveMirrors_) return nullptr;
    measured = liveRawFrame_;
  }
  if (!measured || !measured->pixelBuffer()) return nullptr;
  const double now = clock_->now();
  // A failed measurement is cached as well, so null may be returned for half a second before the
  // next attempt.
  if (measuredLinesAt_ > 0 && now - measuredLinesAt_ < kLineMeasureInterval) return measuredLines_;
  std::optional<LineStructure> lines = media::OVLMeasureLines(measured->pixelBuffer().get());
  // The lines were measured before turning, so a vertical flip has to be applied to them too; a
  // mirror alone leaves them as measured.
  if (lines && live_ && liveFlipsVertically_) lines = flipped(*lines);
  measuredLines_ = lines ? std::make_shared<const LineStructure>(*lines) : nullptr;
  measuredLinesAt_ = now;
  return measuredLines_;
}

}  // namespace orvelune::preview
