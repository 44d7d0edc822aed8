// Which moment of a moving source each output frame shows: 3:2 pulldown with
// an interlaced scan, and Posterize Time at the look's Input FPS.
#pragma once

#include "orvelune/look.h"

namespace orvelune {

struct AudioTrack;

// The source time (seconds) shown at output time t and output rate fps.
// A non-finite t or an fps that is not a positive normal number gives t back.
double inputFrameTime(double t, double fps, const CRTParameters& look, const AudioTrack* track);

// True when the source is held over several output frames instead of
// advancing with every one.
bool holdsInput(const CRTParameters& look, double t, double fps, const AudioTrack* track);

// The source time shown n output frames before t.
double previousInputFrameTime(double t, int n, double fps, const CRTParameters& look,
                              const AudioTrack* track);

}  // namespace orvelune
