// The still or movie a host has loaded, as the interface follows it: its
// generation, what is known of the movie, the transport's chase seek, and the
// observers that turn the movie player's news into media events. Shared by
// the host's media slot, the observers and pending completions; each checks
// `alive` on the main queue before it does anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "listeners.h"
#include "orvelune/exec/queue.h"
#include "orvelune/media/media_player.h"
#include "orvelune/ov_capi.h"

namespace orvelune::media {
class OVLVideoSource;
}
namespace orvelune::preview {
class OVLPreviewRenderer;
}

namespace orvelune::capi {

// Seek targets are whole ticks of this many a second.
inline constexpr std::int64_t kChaseTimescale = 600;

class MediaSource : public std::enable_shared_from_this<MediaSource> {
 public:
  bool alive = true;
  std::uint64_t generation = 0;
  std::uint32_t kind = OV_MEDIA_STILL;
  double duration = 0;
  double frameRate = 0;
  bool loadedSent = false;
  bool readySent = false;
  bool seekInFlight = false;  // until the seek settles
  // A seek of the player has not come back yet. A seek the player ended
  // somewhere else waits for its frame with no player seek outstanding, and
  // the next target must still be sought.
  bool playerSeekOutstanding = false;
  std::int64_t chaseTicks = 0;  // the newest seek target
  std::weak_ptr<preview::OVLPreviewRenderer> renderer;
  std::weak_ptr<media::OVLVideoSource> player;  // the renderer's movie at the load
  std::filesystem::path url;
  std::vector<media::MediaPlayer::ObserverId> observers;
  std::shared_ptr<ListenerSet> listeners;
  std::shared_ptr<exec::MainQueue> main;

  ov_media_info info() const;
  // Delivers a media event while the source is alive.
  void emit(std::uint32_t eventKind, bool finished = false);
  // The first time the renderer shows a picture of this source, a movie's
  // once its LOADED is out.
  void emitReadyIfShown();
  // Periodic time, end and rate observers on the player, and the load of the
  // movie's duration and tracks.
  void observeMovie();
  void stopObserving();
  // Seeks the player to the chase time; when it lands, either settles or
  // seeks again to a newer target.
  void seekToChaseTime();

 private:
  void onMain(std::function<void(MediaSource&)> task);
  void seekLanded(std::int64_t sought);
};

struct MediaSlot {
  std::shared_ptr<MediaSource> source;
};

}  // namespace orvelune::capi
