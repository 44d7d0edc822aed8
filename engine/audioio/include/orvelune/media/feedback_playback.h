// The short feedback sounds of the control surface: a pool of ten players
// on one output, 48 kHz mono float, mixed at 0.55. A sound must start at
// once, so the players exist beforehand and a busy player is reused rather
// than a new one made: up to ten sounds overlap, an eleventh replaces the
// one that would have ended first.
//
// The pool is used on the main thread; the output mixes on its own thread.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "orvelune/media/media_player.h"

namespace orvelune::media {

inline constexpr double kFeedbackSampleRate = 48000;
inline constexpr std::size_t kFeedbackPlayers = 10;
inline constexpr float kFeedbackVolume = 0.55f;

// Where the players sound.
class FeedbackOutput {
 public:
  virtual ~FeedbackOutput() = default;
  virtual bool running() const = 0;
  // Starts the output; false with the system's reason (may be empty).
  virtual bool start(std::string* reason) = 0;
  // Cuts player `player` off and plays `samples` on it from now.
  virtual void play(std::size_t player, std::shared_ptr<const std::vector<float>> samples) = 0;
};

// One stream on the sound server; it cannot start without a server.
std::unique_ptr<FeedbackOutput> makeSoundServerFeedbackOutput();

using PlayerTimes = std::array<double, kFeedbackPlayers>;

// The first player, in pool order, that is free at `now`; when all are
// busy, the one that frees first (the lowest of equals).
std::size_t choosePlayer(const PlayerTimes& busyUntil, double now);

struct FeedbackResult {
  enum Outcome { Played, Unavailable, OutOfMemory };
  Outcome outcome = Played;
  std::string message;
  std::size_t player = 0;
};

class FeedbackPlayback {
 public:
  explicit FeedbackPlayback(std::unique_ptr<FeedbackOutput> output,
                            std::shared_ptr<const MediaClock> clock = hostClock());

  // Plays 48 kHz mono samples, already checked. A refused sound leaves the
  // pool unchanged.
  FeedbackResult play(std::span<const float> samples);
  const PlayerTimes& busyUntil() const { return busyUntil_; }

 private:
  std::unique_ptr<FeedbackOutput> output_;
  std::shared_ptr<const MediaClock> clock_;
  PlayerTimes busyUntil_{};
};

// The process's pool on the sound server, made on first use and kept.
FeedbackPlayback& feedbackPlayback();

}  // namespace orvelune::media
