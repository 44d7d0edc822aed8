// The arithmetic of the song against the clock and of Source B against the
// movie. Pure functions.
#pragma once

#include <optional>

namespace orvelune::preview {

// Where the song ends in file time: the out point when it lies after the in
// point, never past the file's length (a billion seconds while unknown).
double songEnd(double length, double songIn, double songOut);

// The file time heard at clock time `clock` while the song loops from
// `songIn` to `end`, its pass having been at `songIn` at clock time
// `origin`. The in point for a loop of 0.01 s or less.
double songTimeForClock(double clock, double songIn, double end, double origin);

// How far the player's file time lies from the expected one, leaving out
// whole passes of `length` seconds.
double songLoopDrift(double playerTime, double expectedTime, double length);

// Clock time at which the current pass began, less the in point.
double songPassStart(double clock, double origin, double length, double songIn);

// What the Source B movie is steered to: `target`, sought only when it is
// more than two frames away; near its end without a main movie it starts
// over.
struct SourceBSteering {
  double target = 0;
  bool seek = false;
  bool restart = false;
};
// None when its duration is not yet a positive number.
std::optional<SourceBSteering> steerSourceB(double current, double duration, double frameRate,
                                            std::optional<double> mainMovieTime);

}  // namespace orvelune::preview
