// Where a song player is in its file at a host time: anchored at a file time
// and a host time, moving at its rate, looping or stopping at the end.
#pragma once

#include <optional>

#include "orvelune/media/song_player.h"

namespace orvelune::media::detail {

class SongTimeline {
 public:
  explicit SongTimeline(std::optional<SongLoop> loop);

  // The file's length once known (NaN before): without a loop the player
  // stops there.
  void setLength(double seconds) { length_ = seconds; }
  // The rate at a host time: 0 once the end is reached without a loop.
  double rateAt(double host) const;
  double timeAt(double host) const;
  void setRate(double rate, double host);
  void setRate(double rate, double item, double hostStart);
  void seek(double item, double host);
  const std::optional<SongLoop>& loop() const { return loop_; }

 private:
  // A rate that reached the end without a loop falls to 0 there.
  void settle(double host);
  double unwrapped(double host) const;

  std::optional<SongLoop> loop_;
  double length_;
  double rate_ = 0;
  double anchorItem_ = 0;
  double anchorHost_ = 0;
};

}  // namespace orvelune::media::detail
