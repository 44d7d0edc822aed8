/*
 * Maps clock time to song time by folding it over the loop length, and chooses where Source B
 * should stand. Everything is worked out from the arguments alone. songLoopDrift and songPassStart
 * divide by the length, so callers must pass one above zero.
 */
#include "song_timing.h"

#include <algorithm>
#include <cmath>

namespace orvelune::preview {
namespace {

// Stands in for the length until the file tells it.
constexpr double kUnknownLength = 1'000'000'000;
constexpr double kShortestClockLoop = 0.01;

}  // namespace

double songEnd(double length, double songIn, double songOut) {
  const double l = length > 0 ? length : kUnknownLength;
  return songOut > songIn ? std::min(l, songOut) : l;
}

double songTimeForClock(double clock, double songIn, double end, double origin) {
  const double n = end - songIn;
  if (!(n > kShortestClockLoop)) return songIn;
  double r = std::fmod(clock - origin, n);
  if (r < 0) r += n;
  return songIn + r;
}

double songLoopDrift(double playerTime, double expectedTime, double length) {
  const double apart = playerTime - expectedTime;
  // With the player at 30.1, 49.9 expected and a length of 20, apart is -19.8; leaving out one
  // pass gives a drift of 0.2.
  return apart - length * std::round(apart / length);
}

double songPassStart(double clock, double origin, double length, double songIn) {
  // Clock 125, origin 98, length 20 and in point 30: one whole pass is over, so this one began at
  // 118 and the result is 88.
  return origin + length * std::floor((clock - origin) / length) - songIn;
}

std::optional<SourceBSteering> steerSourceB(double current, double duration, double frameRate,
                                            std::optional<double> mainMovieTime) {
  if (!(duration > 0) || !std::isfinite(duration)) return std::nullopt;
  const double r = std::max(frameRate, 1.0);
  SourceBSteering steering;
  if (mainMovieTime) {
    // Source B loops in step with the main movie.
    steering.target = std::fmod(std::max(*mainMovieTime, 0.0), duration);
  } else if (current >= duration - 0.5 / r) {
    steering.target = 0;
    steering.restart = true;
  } else {
    steering.target = current;
  }
  steering.seek = std::abs(current - steering.target) > 2 / r;
  return steering;
}

}  // namespace orvelune::preview
