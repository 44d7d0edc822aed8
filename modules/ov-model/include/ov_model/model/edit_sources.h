// The control groups that colour and qualifier edits address: a colour's
// three parameters, a palette, a gradient of colour stops, and the windows
// over a signal axis that some stages act within.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov_model {

// Hue, saturation and value parameters of one colour; named by its hue key.
struct ColorSource {
  std::string hue_key;
  std::string saturation_key;
  std::string value_key;
  std::string label;

  bool operator==(const ColorSource&) const = default;
};

enum class PaletteSource : std::uint8_t { Colorizer = 0, Synth = 1 };

struct GradientStop {
  std::uint64_t id = 0;  // 1, 2, … in stored order
  double position = 0;
  double hue = 0;
  double saturation = 0;
  double value = 0;

  bool operator==(const GradientStop&) const = default;
};

struct ColorGradient {
  std::vector<GradientStop> stops;  // stored order, not by position
  bool hsv = true;                  // interpolate in HSV, else in RGB

  bool operator==(const ColorGradient&) const = default;
};

struct QualifierSource {
  enum class Kind : std::uint8_t { FeedbackKey, FmWindow, CarrierWindow, RingingWindow };
  Kind kind = Kind::FeedbackKey;
  std::uint64_t band = 1;  // ringing windows only: 1 … 3

  bool operator==(const QualifierSource&) const = default;
};

}  // namespace ov_model
