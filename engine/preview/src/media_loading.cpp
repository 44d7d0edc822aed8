// The picture the renderer processes: a still or a movie from a file, the
// idle image the application draws when nothing is loaded, and the checks
// that a session's saved media can still be opened.
#include <cmath>
#include <vector>

#include "orvelune/gpu/feedback_state.h"
#include "orvelune/live/live_source.h"
#include "orvelune/log.h"
#include "orvelune/media/audio_file_decoder.h"
#include "orvelune/media/history_ring.h"
#include "orvelune/media/measure_lines.h"
#include "orvelune/media/media_file_kinds.h"
#include "orvelune/media/movie_frame_reader.h"
#include "orvelune/media/movie_problem.h"
#include "orvelune/media/still_image.h"
#include "orvelune/media/video_source.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::preview {

namespace {

constexpr const char* kUnreadable = "Couldn't open this file: it isn't a picture or movie Orvelune can read.";

// Always returns false, so a caller can report and leave in a single statement. The error pointer
// may be null.
bool failWith(Error* error, Error reported) {
  if (error != nullptr) *error = std::move(reported);
  return false;
}

bool failWith(Error* error, std::string message) { return failWith(error, previewError(std::move(message))); }

Error movieError(const media::MediaError& problem) { return Error{problem.domain, problem.code, problem.message}; }

// Measured like a still on screen: BGRA with premultiplied alpha.
std::shared_ptr<const LineStructure> linesOf(const media::StillImage& image) {
  std::vector<std::uint8_t> bgra(image.rgba.size());
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const std::uint8_t a = image.rgba[i + 3];
    for (int c = 0; c < 3; ++c) {
      // The index 2 - c swaps red and blue while alpha scales the value: red 200 at alpha 128
      // becomes 100 and lands in byte 2 of the pixel.
      bgra[i + 2 - c] = static_cast<std::uint8_t>(std::lround(image.rgba[i + c] * a / 255.0));
    }
    bgra[i + 3] = a;
  }
  const std::optional<LineStructure> lines = measureLines(
      LinePlaneView{kLineFormatBGRA, bgra.data(), std::size_t(image.width) * 4, int(image.width), int(image.height)});
  return lines ? std::make_shared<const LineStructure>(*lines) : nullptr;
}

}  // namespace

// Chooses between still and movie. A name of a movie type goes straight to the movie path; other
// files are read as a picture first and tried as a movie only if the contents are not recognised.
bool OVLPreviewRenderer::loadMediaAtURL(const std::filesystem::path& url, Error* error) {
#ifdef ORVELUNE_QA_HOOKS
  releaseCaptures();
#endif
  thumbnailSource_.reset();
  stopLiveSource();
  idle_ = false;
  if (!media::namesMovieType(url)) {
    const media::StillImageRead still = media::readStillImage(url);
    // A recognised but damaged picture also goes this way, so the user sees the picture reader's
    // message and not one about movies.
    if (still.recognised) return loadStill(url, still, error);
    // Neither kind fits, so the general message replaces the movie reader's own, which would
    // mislead for a file that never claimed to be a movie.
    if (media::OVLMovieProblem(url)) return failWith(error, kUnreadable);
  }
  return loadVideoAtURL(url, error);
}

bool OVLPreviewRenderer::loadImageAtURL(const std::filesystem::path& url, Error* error) {
  return loadStill(url, media::readStillImage(url), error);
}

bool OVLPreviewRenderer::loadStill(const std::filesystem::path& url, const media::StillImageRead& still,
                                   Error* error) {
  // The texture comes first: if it cannot be made, the movie, clock and history are left
  // untouched. Success also guarantees that still.image is set for the lines below.
  const gpu::TextureHandle texture = textureOf(still, error);
  if (!texture) return false;
  stillLines_ = linesOf(*still.image);
  device_->setLabel(texture, "Orvelune source");
  // Has to precede the new URL and frame, because it drops the movie and its pending work.
  stopVideo();
  sourceURL_ = url;
  restartClock();
  history_->reset();
  resetInputTiming();
  resetFeedbackStates();
  setSourceFrame(std::make_shared<media::OVLFrame>(texture, std::make_shared<media::OVLOwnedTexture>(device_, texture)));
  updateDisplayLink();
  log::write(log::Level::Info, "preview", "loaded image %lux%lu %s", static_cast<unsigned long>(still.image->width),
             static_cast<unsigned long>(still.image->height), url.filename().string().c_str());
  return true;
}

gpu::TextureHandle OVLPreviewRenderer::textureOf(const media::StillImageRead& still, Error* error) {
  // A recognised picture brings its own error text; for anything else a general sentence is used.
  if (!still.image) {
    failWith(error, still.recognised ? still.error : "This file contains no readable image.");
    return {};
  }
  const gpu::TextureHandle texture = newTextureFromImage(still.image->width, still.image->height, still.image->rgba);
  if (!texture) failWith(error, "Could not make a texture of the picture.");
  return texture;
}

bool OVLPreviewRenderer::loadVideoAtURL(const std::filesystem::path& url, Error* error) {
  bool hdr = false;
  // The file is checked before the running movie is stopped, so a movie that cannot be opened does
  // not replace a playing one.
  if (const auto problem = media::OVLMovieProblem(url, &hdr)) return failWith(error, movieError(*problem));
  auto source = std::make_shared<media::OVLVideoSource>(url, textureCache_, main_, clock_);
  stopVideo();
  video_ = std::move(source);
  // Set after stopVideo, which clears this flag.
  sourceIsHDR_ = hdr;
  if (hdr) log::write(log::Level::Info, "preview", "HDR movie: decoded to SDR (BT.709)");
  sourceURL_ = url;
  // The first movie frame comes with the frame loop.
  sourceFrame_.reset();
  history_->reset();
  resetInputTiming();
  resetFeedbackStates();
  // Presentation records and captures carry this number, which lets pictures of the new movie be
  // told from those of the previous one.
  ++sourceGeneration_;
  updateColorspace();
  updateDisplayLink();
  analyzeSoundtrackOf(url);
  buildLookAhead();
  log::write(log::Level::Info, "preview", "loaded movie %s", url.filename().string().c_str());
  return true;
}

// Tests a file by really decoding a little of it: one block of sound, the movie frame at time
// zero, or the whole still as a texture. The loaded media is not changed.
bool OVLPreviewRenderer::validateSessionAssetAtURL(const std::filesystem::path& url, bool audio, Error* error) {
  if (audio) {
    using Decoder = media::detail::AudioFileDecoder;
    // Starts as Unreadable so that the switch has a defined case even if the decoder gives no
    // reason.
    Decoder::Failure failure = Decoder::Failure::Unreadable;
    auto decoder = Decoder::open(url, 1, media::kMovieWaitLimitSeconds, nullptr, &failure);
    if (!decoder) {
      switch (failure) {
        case Decoder::Failure::Undecodable: return failWith(error, "The audio track cannot be decoded.");
        case Decoder::Failure::TimedOut: return failWith(error, "The audio track cannot be opened.");
        case Decoder::Failure::Unreadable:
        case Decoder::Failure::NoAudio: return failWith(error, "This file contains no readable audio track.");
      }
    }
    std::vector<float> samples;
    // Opening is not enough: a track that opens but yields no samples is refused as well.
    if (decoder->read(samples) != Decoder::Read::Samples || samples.empty()) {
      return failWith(error, "The audio file contains no decodable samples.");
    }
    return true;
  }
  if (media::namesMovieType(url)) {
    if (const auto problem = media::OVLMovieProblem(url)) return failWith(error, movieError(*problem));
    std::string why;
    auto reader = media::OVLMovieFrameReader::create(url, &why);
    if (!reader) return failWith(error, why);
    if (!reader->pixelBufferForTime(0)) return failWith(error, reader->error());
    return true;
  }
  const gpu::TextureHandle texture = newTextureFromImageAtURL(url, error);
  if (!texture) return false;
  // The texture only proved that the picture can be uploaded and is never wrapped in a frame, so
  // it is released by hand.
  device_->release(texture);
  return true;
}

gpu::TextureHandle OVLPreviewRenderer::newTextureFromImageAtURL(const std::filesystem::path& url, Error* error) {
  return textureOf(media::readStillImage(url), error);
}

gpu::TextureHandle OVLPreviewRenderer::newTextureFromImage(std::uint32_t width, std::uint32_t height,
                                                           std::span<const std::uint8_t> rgba) {
  // The product is widened to size_t before multiplying, so large dimensions do not wrap at 32
  // bits. A 4 by 2 picture needs 32 bytes; extra bytes are ignored.
  if (width == 0 || height == 0 || rgba.size() < std::size_t(width) * height * 4) return {};
  Status status;
  const gpu::TextureHandle texture = device_->newTexture(
      {gpu::PixelFormat::RGBA8Unorm, width, height, gpu::kTextureUsageShaderRead, gpu::StorageMode::Private, ""},
      &status);
  if (!texture) return {};
  const Status uploaded = device_->replaceRegion(texture, rgba.data(), std::uint64_t{width} * 4);
  if (uploaded.failed) {
    // No frame owns the texture yet, so a failed upload must release it here or it would leak.
    device_->release(texture);
    return {};
  }
  return texture;
}

void OVLPreviewRenderer::showIdleImage(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
  // With a frozen clock the first idle picture stays, and repeated calls do not replace it.
  if (freezesClock_ && idle_) return;
  if (width == 0 || height == 0 || rgba.size() < std::size_t(width) * height * 4) return;
  // Drawn like a bitmap with premultiplied alpha.
  std::vector<std::uint8_t> premultiplied(rgba.begin(), rgba.begin() + std::ptrdiff_t(std::size_t(width) * height * 4));
  for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
    const std::uint8_t a = premultiplied[i + 3];
    // Opaque pixels would come out unchanged, so the rounding work is skipped for them.
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      premultiplied[i + c] = static_cast<std::uint8_t>(std::lround(premultiplied[i + c] * a / 255.0));
    }
  }
  const gpu::TextureHandle texture = newTextureFromImage(width, height, premultiplied);
  if (!texture) {
    log::write(log::Level::Error, "preview", "image upload: %s", "the picture could not be made into a texture");
    return;
  }
  device_->setLabel(texture, "Orvelune idle screen");
  // Only the change from other media to the idle screen stops sources and restarts the clock.
  // Later idle pictures just replace the frame, so effects run on without a jump.
  if (!idle_) {
    stopLiveSource();
    stopVideo();
    sourceURL_.clear();
    restartClock();
    history_->reset();
    resetInputTiming();
    resetFeedbackStates();
  }
  idle_ = true;
  setSourceFrame(std::make_shared<media::OVLFrame>(texture, std::make_shared<media::OVLOwnedTexture>(device_, texture)));
  updateDisplayLink();
}

void OVLPreviewRenderer::stopVideo() {
  cancelLibraryThumbnails();
  invalidatePerformHits();
  performHitsAwaitingMovieFrame_ = false;
  recordingWaitsForZero_ = false;
  // A recording's pending seek to zero belongs to this movie.
  ++recordingEpoch_;
  clockIndex_ = 0;
  sourceIsHDR_ = false;
  cancelSoundtrackAnalysis();
  if (video_) video_->player().pause();
  video_.reset();
  updateDisplayLink();
  // Flushed only after the movie source has been let go.
  textureCache_->flush();
}

void OVLPreviewRenderer::clearMedia() {
  stopLiveSource();
  stopVideo();
  sourceURL_.clear();
  thumbnailSource_.reset();
  idle_ = false;
  setSourceFrame(nullptr);
  history_->reset();
  resetInputTiming();
  resetFeedback();
}

// Stills and the idle image have no rate of their own, so the clock counts 30 steps a second from
// this moment.
void OVLPreviewRenderer::restartClock() {
  clockIndex_ = 0;
  clockRate_ = 30.0;
  stillClockStart_ = clock_->now();
}

// The main, program and compare pictures each keep feedback of their own; all three are cleared so
// that no trail of the old source shows in the new one.
void OVLPreviewRenderer::resetFeedbackStates() {
  feedbackState_->reset();
  programFeedbackState_->reset();
  compareFeedbackState_->reset();
}

}  // namespace orvelune::preview
