// The control groups that colour and qualifier edits address: colours,
// palettes and gradients, and the windows over a signal axis that some
// stages act within.
#pragma once

#include <cstdint>

#include "ov_model/model/color_palette.h"

namespace ov_model {

struct QualifierSource {
  enum class Kind : std::uint8_t { FeedbackKey, FmWindow, CarrierWindow, RingingWindow };
  Kind kind = Kind::FeedbackKey;
  std::uint64_t band = 1;  // ringing windows only: 1 … 3

  bool operator==(const QualifierSource&) const = default;
};

}  // namespace ov_model
