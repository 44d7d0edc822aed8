// The modulator Target value that aims at a parameter.
#pragma once

#include <algorithm>
#include <cstdint>

#include "orvelune/modulation.h"

namespace orvelune::testing {

inline std::int32_t targetOf(ParamId p) {
  const auto destinations = modulationDestinations();
  return static_cast<std::int32_t>(std::find(destinations.begin(), destinations.end(), p) - destinations.begin());
}

}  // namespace orvelune::testing
