/*
 * Supplies upright movie pictures for a moment in host or item time, either as raw pixel buffers
 * or as frames made by the texture cache. The track loads asynchronously, and its frame rate and
 * turn are posted to the main queue, where they enter a state shared with the callbacks. Until
 * that has happened, every request returns null. Afterwards host times are mapped to item times, a
 * new picture is copied from the player, turned if needed and, for frames, handed to the cache.
 */
#include "orvelune/media/video_source.h"

#include <cmath>

namespace orvelune::media {

namespace {

// With two conversions unfinished, a further tick takes no picture; one can be taken again when
// the count drops to one.
constexpr std::size_t kConversionsAhead = 2;

}  // namespace

OVLVideoSource::OVLVideoSource(const std::filesystem::path& movie, std::shared_ptr<OVLTextureCache> cache,
                               std::shared_ptr<exec::Queue> mainQueue, std::shared_ptr<const MediaClock> clock)
    : cache_(std::move(cache)),
      state_(std::make_shared<State>()), player_(std::make_unique<MediaPlayer>(movie, std::move(clock))) {
  player_->setActionAtEnd(MediaPlayer::ActionAtEnd::Pause);
  // The callbacks hold the state weakly, so a load that ends after the source is destroyed finds
  // nothing to lock and does nothing.
  std::weak_ptr<State> weak = state_;
  player_->loadVideoTrack([weak, mainQueue](std::optional<VideoTrackInfo> track) {
    const double rate = track ? track->nominalFrameRate : 0.0;
    std::shared_ptr<OVLUprightConverter> upright;
    if (track) upright = OVLUprightConverter::converterForTransform(track->transform);
    mainQueue->async([weak, rate, upright] {
      auto state = weak.lock();
      if (state == nullptr) return;
      // A missing, zero or non-finite rate leaves the state's initial frame rate in place.
      if (rate > 0 && std::isfinite(rate)) state->frameRate = rate;
      state->upright = upright;
      state->orientationKnown = true;  // a failed load is known too: it has no turn
    });
  });
}

OVLVideoSource::~OVLVideoSource() = default;

std::shared_ptr<OVLFrame> OVLVideoSource::newFrameForHostTime(double hostSeconds, double* itemTime) {
  if (!state_->orientationKnown) return nullptr;
  return newFrameForItemTime(player_->itemTimeForHostTime(hostSeconds), itemTime);
}

std::shared_ptr<OVLFrame> OVLVideoSource::newFrameForItemTime(double itemSeconds, double* displayTime) {
  // Answering before the orientation is known would show a turned movie sideways at first. The
  // finite check also covers times that come from the host clock mapping.
  if (!state_->orientationKnown || !std::isfinite(itemSeconds)) return nullptr;
  // Conversions wait on the GPU behind the pictures before them, a heavy
  // look's for seconds each, while the movie goes on: a frame taken for
  // each tick meanwhile would hold its decoded picture and its conversion
  // until then. Those ticks show the frame already taken.
  if (cache_ && cache_->asynchronousDecode() && cache_->conversionsInFlight() >= kConversionsAhead) return nullptr;
  if (!player_->hasNewPixelBufferForItemTime(itemSeconds)) return nullptr;
  return frameForCopiedPixelBuffer(player_->copyPixelBufferForItemTime(itemSeconds, displayTime));
}

std::shared_ptr<OVLFrame> OVLVideoSource::frameForCopiedPixelBuffer(PixelBufferRef decoded) {
  PixelBufferRef upright = uprightPixelBuffer(std::move(decoded));
  if (upright == nullptr || cache_ == nullptr) return nullptr;
  return cache_->frameForPixelBuffer(upright, gpu::kTextureUsageShaderRead);
}

PixelBufferRef OVLVideoSource::newPixelBufferForHostTime(double hostSeconds, double* itemTime) {
  if (!state_->orientationKnown) return nullptr;
  return newPixelBufferForItemTime(player_->itemTimeForHostTime(hostSeconds), itemTime);
}

// Unlike the frame path, this one has no limit on conversions ahead, since it never enters the
// texture cache.
PixelBufferRef OVLVideoSource::newPixelBufferForItemTime(double itemSeconds, double* displayTime) {
  if (!state_->orientationKnown || !std::isfinite(itemSeconds)) return nullptr;
  if (!player_->hasNewPixelBufferForItemTime(itemSeconds)) return nullptr;
  return uprightPixelBuffer(player_->copyPixelBufferForItemTime(itemSeconds, displayTime));
}

// Without a converter the decoded buffer itself is passed on, not a copy. If turning fails the
// result is null, so callers never get a picture in the wrong orientation.
PixelBufferRef OVLVideoSource::uprightPixelBuffer(PixelBufferRef decoded) {
  if (decoded == nullptr || state_->upright == nullptr) return decoded;
  return state_->upright->copyUprightPixelBuffer(*decoded);
}

}  // namespace orvelune::media
