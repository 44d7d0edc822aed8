// The control groups that colour and qualifier edits address: colours,
// palettes and gradients, and the windows over a signal axis that some
// stages act within.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ov_model/model/color_palette.h"

namespace ov_model {

// A window over a signal axis that a stage acts within.
struct QualifierSource {
  enum class Kind : std::uint8_t { FeedbackKey, FmWindow, CarrierWindow, RingingWindow };
  Kind kind = Kind::FeedbackKey;
  std::uint64_t band = 1;  // ringing windows only: 1 … 3

  // Only the three ringing bands have windows.
  bool exists() const { return kind != Kind::RingingWindow || (band >= 1 && band <= 3); }
  // The low, high, softness and invert keys.
  std::array<std::string, 4> fields() const;
  // The fields, then the key mode, hue and tolerance of the feedback key or
  // a ringing band's window amount.
  std::vector<std::string> keys() const;

  bool operator==(const QualifierSource&) const = default;
};

}  // namespace ov_model
