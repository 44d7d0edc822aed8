// A movie playing in the preview: the player is exposed for starting,
// pausing, seeking and rate; the preview pulls upright pictures for the host
// time of each display tick. Nothing is shown before the movie's orientation
// is known.
#pragma once

#include <filesystem>
#include <memory>

#include "orvelune/exec/queue.h"
#include "orvelune/media/media_player.h"
#include "orvelune/media/texture_cache.h"

namespace orvelune::media {

class OVLVideoSource {
 public:
  // Never fails; a file that cannot play yields no pictures. The track's
  // orientation and rate are handed to `mainQueue`, where every request
  // below is made. Frames are made by `cache` (the preview's).
  OVLVideoSource(const std::filesystem::path& movie, std::shared_ptr<OVLTextureCache> cache,
                 std::shared_ptr<exec::Queue> mainQueue = exec::mainQueue(),
                 std::shared_ptr<const MediaClock> clock = hostClock());
  ~OVLVideoSource();

  MediaPlayer& player() { return *player_; }
  // 30 until the track tells a positive nominal rate.
  double frameRate() const { return state_->frameRate; }
  bool orientationKnown() const { return state_->orientationKnown; }

  // A frame of the picture for the host time (see newPixelBufferForHostTime).
  std::shared_ptr<OVLFrame> newFrameForHostTime(double hostSeconds, double* itemTime = nullptr);
  std::shared_ptr<OVLFrame> newFrameForItemTime(double itemSeconds, double* displayTime = nullptr);
  // Turns the decoded picture upright and asks the cache for a frame to
  // sample (usage shader read); none when either fails.
  std::shared_ptr<OVLFrame> frameForCopiedPixelBuffer(PixelBufferRef decoded);

  // The upright picture for the host time, writing its display time; none
  // before the orientation is known or when nothing new is decoded for that
  // time (the caller keeps showing its last picture).
  PixelBufferRef newPixelBufferForHostTime(double hostSeconds, double* itemTime = nullptr);
  // The same for an exact item time (after a seek).
  PixelBufferRef newPixelBufferForItemTime(double itemSeconds, double* displayTime = nullptr);
  // Turns a decoded picture upright (it is returned as is when the movie is
  // upright); none for none or a failed copy.
  PixelBufferRef uprightPixelBuffer(PixelBufferRef decoded);

 private:
  // Written on the main queue only; shared so a late track load can tell the
  // source is gone.
  struct State {
    std::shared_ptr<OVLUprightConverter> upright;
    bool orientationKnown = false;
    double frameRate = 30;
  };

  std::shared_ptr<OVLTextureCache> cache_;
  std::shared_ptr<State> state_;
  std::unique_ptr<MediaPlayer> player_;
};

}  // namespace orvelune::media
