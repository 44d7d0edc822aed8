// The keyer's second picture: a still, a movie looping in step with the main
// movie (or on its own), or a live source.
#include <cmath>

#include "orvelune/live/live_source.h"
#include "orvelune/log.h"
#include "orvelune/media/media_file_kinds.h"
#include "orvelune/media/movie_problem.h"
#include "orvelune/media/video_source.h"
#include "orvelune/preview/preview_renderer.h"
#include "renderer_support.h"
#include "song_timing.h"

namespace orvelune::preview {

// A movie or live source counts before its first picture has arrived, so testing the frame alone
// would miss it.
bool OVLPreviewRenderer::hasSourceB() const { return sourceBFrame_ || sourceBVideo_ || sourceBLive_; }

// Whatever can be refused is tried before clearSourceB, so a file that fails to load leaves the
// present source B in place.
bool OVLPreviewRenderer::loadSourceBMediaAtURL(const std::filesystem::path& url, Error* error) {
  const auto failed = [error](std::string message) {
    if (error != nullptr) *error = previewError(std::move(message));
    return false;
  };
  if (media::namesMovieType(url)) {
    if (const auto problem = media::OVLMovieProblem(url)) return failed("Source B: " + problem->message);
    auto movie = std::make_shared<media::OVLVideoSource>(url, textureCache_, main_, clock_);
    clearSourceB();
    // It plays on at its end, so that it can be sent back to its start.
    movie->player().setActionAtEnd(media::MediaPlayer::ActionAtEnd::None);
    movie->player().play();
    // No picture is set yet: sourceBFrame_ stays empty until advanceSourceBAt gets the movie's
    // first frame.
    sourceBVideo_ = std::move(movie);
  } else {
    const gpu::TextureHandle texture = newTextureFromImageAtURL(url, error);
    if (!texture) return false;
    clearSourceB();
    device_->setLabel(texture, "Orvelune source B");
    sourceBFrame_ =
        std::make_shared<media::OVLFrame>(texture, std::make_shared<media::OVLOwnedTexture>(device_, texture));
  }
  // Set only now, because clearSourceB empties it.
  sourceBURL_ = url;
  sourceBChanged();
  log::write(log::Level::Info, "preview", "source B %s", url.filename().string().c_str());
  return true;
}

bool OVLPreviewRenderer::startSourceBLive(const live::OVLLiveSourceInfo& info, Error* error) {
  std::shared_ptr<live::OVLLiveSource> source = openLiveSource(liveSources_, info, device_, textureCache_, error);
  if (!source) return false;
  clearSourceB();
  sourceBLive_ = source;
  // The source keeps these callbacks and the renderer keeps the source, so strong pointers in them
  // would form a cycle that is never freed.
  const std::weak_ptr<OVLPreviewRenderer> weak = weak_from_this();
  const std::weak_ptr<live::OVLLiveSource> weakSource = source;
  source->setOnFrame([weak, weakSource] {
    auto self = weak.lock();
    auto current = weakSource.lock();
    // A callback already under way when the source was replaced must not put its picture over the
    // new one's.
    if (!self || !current || self->sourceBLive_ != current) return;
    std::shared_ptr<media::OVLFrame> frame = current->takeFrame();
    if (!frame) return;
    self->sourceBFrame_ = std::move(frame);
    ++self->sourceGeneration_;
    self->drawFrame();
  });
  source->setOnEnded([weak, weakSource](const std::string& reason) {
    auto self = weak.lock();
    // Holding the source here keeps it alive while its own callback runs, as clearSourceB drops
    // the renderer's pointer to it.
    auto ended = weakSource.lock();
    if (!self || !ended || self->sourceBLive_ != ended) return;
    // Cleared before the callback, so that a handler may start another source B without having it
    // cleared afterwards.
    self->clearSourceB();
    if (self->onSourceBEnded) self->onSourceBEnded(reason);
  });
  sourceBChanged();
  log::write(log::Level::Info, "preview", "source B live %s", info.name().c_str());
  return true;
}

void OVLPreviewRenderer::clearSourceB() {
  if (!hasSourceB()) return;
  if (sourceBVideo_) sourceBVideo_->player().pause();
  if (sourceBLive_) sourceBLive_->stop();
  sourceBVideo_.reset();
  sourceBLive_.reset();
  sourceBFrame_.reset();
  sourceBURL_.clear();
  // A seek still under way in the old movie would otherwise keep the next one from being steered.
  sourceBSeeking_ = false;
  sourceBChanged();
}

void OVLPreviewRenderer::sourceBChanged() {
#ifdef ORVELUNE_QA_HOOKS
  releaseCaptures();
#endif
  ++sourceGeneration_;
  updateDisplayLink();
  needsDisplay();
}

// Steers the movie towards the main one, then takes the picture due at this host time. Returns
// true only when there is a new picture.
bool OVLPreviewRenderer::advanceSourceBAt(double hostSeconds) {
  if (!sourceBVideo_) return false;
  media::MediaPlayer& player = sourceBVideo_->player();
  // One seek at a time: until it ends the player's position says nothing useful about drift.
  // Pictures are still taken below.
  if (!sourceBSeeking_) {
    std::optional<double> mainTime;
    if (video_) {
      mainTime = video_->player().currentTime();
      // The rate follows the main movie, so pausing that (rate 0) pauses this one as well.
      if (player.rate() != video_->player().rate()) player.setRate(video_->player().rate());
    }
    const std::optional<SourceBSteering> steering =
        steerSourceB(player.currentTime(), player.duration(), sourceBVideo_->frameRate(), mainTime);
    if (steering && steering->restart && player.rate() == 0) player.play();
    if (steering && steering->seek) {
      sourceBSeeking_ = true;
      // The result is ignored, so a failed seek also lets steering go on. The flag is cleared
      // through the main queue, like the other changes to the renderer.
      player.seek(steering->target, [weak = weak_from_this(), main = main_](bool) {
        main->async([weak] {
          if (auto self = weak.lock()) self->sourceBSeeking_ = false;
        });
      });
    }
  }
  std::shared_ptr<media::OVLFrame> frame = sourceBVideo_->newFrameForHostTime(hostSeconds);
  if (!frame) return false;
  sourceBFrame_ = std::move(frame);
  ++sourceGeneration_;
  return true;
}

std::shared_ptr<media::OVLFrame> OVLPreviewRenderer::sourceBSnapshot() {
  if (!sourceBFrame_) return nullptr;
  // Stills and movie pictures are shared as they are; only a live picture is copied.
  if (!sourceBLive_) return sourceBFrame_;
  // The export keeps a still picture while the live source moves on.
  const auto info = device_->textureInfo(sourceBFrame_->texture());
  if (!info) return nullptr;
  const gpu::TextureHandle copy = device_->newTexture({info->format, info->width, info->height,
                                                       gpu::kTextureUsageShaderRead, gpu::StorageMode::Private,
                                                       "Orvelune source B (export)"});
  if (!copy) return nullptr;
  auto snapshot = std::make_shared<media::OVLFrame>(copy, std::make_shared<media::OVLOwnedTexture>(device_, copy));
  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTexture(sourceBFrame_->texture(), copy);
  blit.endEncoding();
  // The live source may replace sourceBFrame_ at any moment, so the command buffer keeps the
  // picture it reads from.
  holdUntilCompleted(commandBuffer, sourceBFrame_);
  commandBuffer.commit();
  // Blocks the caller until the GPU is done with the copy.
  commandBuffer.waitUntilCompleted();
  return snapshot;
}

}  // namespace orvelune::preview
