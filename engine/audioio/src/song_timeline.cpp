/*
 * Derives the file time from an anchor plus the host time elapsed since it times the rate, and
 * re-anchors before a change so that time already played is kept.
 */
#include "song_timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvelune::media::detail {

SongTimeline::SongTimeline(std::optional<SongLoop> loop)
    : loop_(loop && loop->end > loop->start ? loop : std::nullopt),
      length_(std::numeric_limits<double>::quiet_NaN()) {
  if (loop_) anchorItem_ = loop_->start;
}

double SongTimeline::unwrapped(double host) const {
  // A host time before the anchor counts as no time elapsed, so a start set ahead waits at its
  // item time.
  return anchorItem_ + std::max(host - anchorHost_, 0.0) * rate_;
}

double SongTimeline::timeAt(double host) const {
  const double t = unwrapped(host);
  if (loop_) {
    const double n = loop_->end - loop_->start;
    if (t < loop_->end) return t;
    // With a loop from 2 to 5, an unwrapped time of 9 gives 2 + fmod(7, 3) = 3.
    return loop_->start + std::fmod(t - loop_->start, n);
  }
  // A NaN length fails this comparison, leaving the time unclamped.
  return length_ >= 0 ? std::min(t, length_) : t;
}

double SongTimeline::rateAt(double host) const {
  if (!loop_ && length_ >= 0 && unwrapped(host) >= length_) return 0;
  return rate_;
}

void SongTimeline::settle(double host) {
  anchorItem_ = timeAt(host);
  anchorHost_ = host;
  if (!loop_ && length_ >= 0 && anchorItem_ >= length_) rate_ = 0;
}

void SongTimeline::setRate(double rate, double host) {
  settle(host);
  rate_ = std::max(rate, 0.0);
}

void SongTimeline::setRate(double rate, double item, double hostStart) {
  rate_ = std::max(rate, 0.0);
  anchorItem_ = item;
  anchorHost_ = hostStart;
}

void SongTimeline::seek(double item, double host) {
  settle(host);
  anchorItem_ = std::max(item, 0.0);
}

}  // namespace orvelune::media::detail
