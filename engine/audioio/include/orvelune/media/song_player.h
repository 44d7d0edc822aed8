// The song's player: a sound file played on the sound server against the
// host clock. Its time is the clock's, so it keeps running (silently) where
// no sound server answers.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "orvelune/exec/queue.h"
#include "orvelune/media/media_player.h"

namespace orvelune::media {

// Why a file cannot be the song: it cannot be read, or it has no sound.
enum class SongProblem { None, Unreadable, NoSound };
// Opens the file briefly to tell; blocks.
SongProblem songProblem(const std::filesystem::path& song);
// The sound's length in seconds, NaN when the file does not tell; blocks.
double songDuration(const std::filesystem::path& song);

// A stretch of the file played over and over, in file seconds.
struct SongLoop {
  double start = 0;
  double end = 0;
};

class SongPlayer {
 public:
  enum class Status { Unknown, ReadyToPlay, Failed };

  virtual ~SongPlayer() = default;

  virtual Status status() const = 0;
  // File seconds.
  virtual double currentTime() const = 0;
  // 0 paused, 1 playing.
  virtual double rate() const = 0;
  virtual void setRate(double rate) = 0;
  void play() { setRate(1); }
  void pause() { setRate(0); }
  // From host time `hostSeconds` on, plays at `rate` from file time
  // `itemSeconds`; until then it waits there.
  virtual void setRate(double rate, double itemSeconds, double hostSeconds) = 0;
  // Jumps to a file time; `done` runs later on the main queue, with false
  // when a later seek cut this one short.
  virtual void seek(double itemSeconds, std::function<void(bool finished)> done) = 0;
};

// A player that starts at the loop's start and loops, or without a loop
// starts at 0 and pauses at the file's end.
using SongPlayerFactory =
    std::function<std::unique_ptr<SongPlayer>(const std::filesystem::path& song, std::optional<SongLoop> loop)>;

// Players on the sound server.
SongPlayerFactory soundServerSongPlayers(std::shared_ptr<const MediaClock> clock = hostClock(),
                                         std::shared_ptr<exec::Queue> mainQueue = exec::mainQueue());

}  // namespace orvelune::media
