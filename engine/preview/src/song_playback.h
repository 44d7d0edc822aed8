// What the renderer keeps of the song: the file, its player, its analysis
// in file time and placed onto the movie or the clock, the placement, and
// where the looping player stands against the clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "orvelune/audio_track.h"
#include "orvelune/media/song_player.h"

namespace orvelune::preview {

struct SongPlayback {
  std::filesystem::path url;  // empty: no song
  std::uint64_t asset = 0;    // each load takes the next number
  std::unique_ptr<media::SongPlayer> player;
  bool looping = false;  // the player loops the placement (clock mode)
  double length = 0;     // 0 until known

  std::shared_ptr<const AudioTrack> fileAudio;  // file time
  std::shared_ptr<const AudioTrack> placed;     // movie time
  std::shared_ptr<const AudioTrack> shifted;    // clock time of the current pass
  double shiftedOffset = 0;
  std::shared_ptr<std::atomic<bool>> cancel;

  double in = 0;
  double out = 0;  // not after `in`: the file's end
  double offset = 0;
  bool playing = false;  // wanted, while no movie is loaded

  // Clock time at which the current pass was (or would have been) at `in`.
  double origin = 0;
  bool originSet = false;
  bool awaitingStart = false;
  double loopIn = 0;
  double loopEnd = 0;
  double rangeChangedAt = 0;
  double syncGrace = 0;

  bool seeking = false;
  double seekTarget = 0;
  double seekFrom = 0;
  std::uint64_t seekSerial = 0;
};

}  // namespace orvelune::preview
