// What a host of the engine must prepare for a look beyond the picture: a
// feedback loop it can rebuild from past frames, and how much sound the
// look's modulators listen to.
#pragma once

#include "orvelune/look.h"

namespace orvelune {

// The look with its feedback loop kept in history mode and never frozen, for
// hosts that render frames in any order: the loop is then rebuilt from
// earlier input frames and never holds a picture of its own.
CRTParameters timelineFeedbackParameters(const CRTParameters& look);

struct AudioRequirements {
  double seconds = 2.0;  // of sound before a frame that its reading depends on
  bool listens = false;  // an envelope or beat clock needs the sound's history
};

// Over the enabled audio modulators that have a target and a depth, own and
// carried global ones alike.
AudioRequirements audioAnalysisRequirements(const CRTParameters& look);

}  // namespace orvelune
