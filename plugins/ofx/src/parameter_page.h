// The full effect's page: every look parameter as a host parameter, the
// quick section (look menu, look actions, key controls, the Shape knobs),
// the modulators with their target pickers, the focus-mask controls, the
// audio file controls and the trigger times under "Moments". The names are
// stored in hosts' projects and never change.
#pragma once

#include <string_view>

namespace orvelune::ofx {

class EffectDescriptor;

void describeParameters(EffectDescriptor& effect);

// Where the page starts the controls that the instance reads besides the
// look parameters.
int startingLookIndex();  // "Living Room TV" in the Look menu
inline constexpr double kStartingMaskFeather = 12.0;
inline constexpr std::string_view kNoAudioFile = "No file selected. Resolve cannot supply timeline audio.";

}  // namespace orvelune::ofx
