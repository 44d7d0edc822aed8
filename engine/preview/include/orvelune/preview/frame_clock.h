// The rules of the preview's effect clock: a frame index and a rate, the
// movie's frames mapped onto it, and the times a frame's look and input
// frames are taken at. Pure functions.
#pragma once

#include <cstdint>
#include <optional>

#include "orvelune/look.h"

namespace orvelune {
struct AudioTrack;
}

namespace orvelune::preview {

// index / rate, or 0 while the rate is not above 0.
double clockSeconds(std::int64_t index, double rate);

// The clock frame of a movie's item time: the nearest frame, halves away
// from zero.
std::int64_t movieFrameIndex(double itemSeconds, double rate);
// A jump backwards, or forwards by more than half a second of frames, leaves
// held input frames meaningless.
bool movieJumpResetsInput(std::int64_t previous, std::int64_t next, double rate);

// Under 3:2 pulldown with two fields a frame, the first field of a frame
// still shows the film picture of the frame before: the time of the input
// frame that carries over into this frame's history. None when the look does
// not pull down at this rate.
std::optional<double> pulldownCarryOverTime(const CRTParameters& look, double clockSeconds, double rate,
                                            const AudioTrack* audio);

// How far trigger times move when a look evaluated in song time is drawn in
// clock time.
double triggerShift(std::int64_t clockIndex, double rate, double songSeconds);
// Moves every fired trigger time (0 or more) by `shift`; unfired ones
// (negative) stay.
void shiftTriggerTimes(CRTParameters& look, double shift);

}  // namespace orvelune::preview
