// The compact effect's page: a look menu, variation and amount, six knobs,
// a bent circuit with its three knobs, six groups of settings that can be
// taken over from the look, the loop settings, flat screen and mix, and the
// hidden parameters that keep the chosen look and each group's saved
// settings in the host's project.
#pragma once

#include <cstdint>

namespace orvelune::ofx {

class EffectDescriptor;

void describeHaldenParameters(EffectDescriptor& effect);

// Where the page starts the look menu: on the look the effect starts with.
std::int32_t startingHaldenMenuIndex();

}  // namespace orvelune::ofx
