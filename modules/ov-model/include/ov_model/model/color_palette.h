// Colours as the inspector edits them: the three parameters of one colour,
// the parameters of a palette, a gradient of up to four colour stops with its
// sampling and editing rules, and a palette sampled for preview swatches.
// Colours are HSV: hue in degrees, saturation and value 0 … 1.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov_model {

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;

  bool operator==(const Rgb&) const = default;
};

struct Hsv {
  double hue = 0;  // −180 … 180 when made from a colour
  double saturation = 0;
  double value = 0;

  bool operator==(const Hsv&) const = default;
};

Rgb hsv_to_rgb(double hue, double saturation, double value);
Hsv rgb_to_hsv(Rgb rgb);

// Hue, saturation and value parameters of one colour; named by its hue key.
struct ColorSource {
  std::string hue_key;
  std::string saturation_key;
  std::string value_key;
  std::string label;

  // The saturation and value keys are the prefix followed by "Saturation"
  // and "Value".
  static ColorSource create(std::string hue_key, std::string_view prefix, std::string label);
  // The keyer's matte, key and border colours by their hue keys; none for
  // any other key.
  static std::optional<ColorSource> parameter(std::string_view hue_key);

  std::array<std::string, 3> keys() const { return {hue_key, saturation_key, value_key}; }

  bool operator==(const ColorSource&) const = default;
};

enum class PaletteSource : std::uint8_t { Colorizer = 0, Synth = 1 };

// Palette modes the keys depend on.
inline constexpr std::uint32_t kSynthCustomGradient = 1;
inline constexpr std::uint32_t kColorizerGradient = 3;
inline constexpr std::uint32_t kColorizerDuotone = 4;
inline constexpr std::uint32_t kColorizerCustomGradient = 5;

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
  bool hsv = true;                  // interpolate in HSV (the shorter way round the hue), else in RGB

  // By position, equal positions by id.
  std::vector<GradientStop> sorted() const;
  // The colour at t of stops already sorted by position.
  Rgb sample_ordered(std::span<const GradientStop> sorted, double t) const;
  Rgb sample(double t) const { return sample_ordered(sorted(), t); }
  // The middle of the widest gap between 0, the stops and 1.
  double largest_gap_midpoint() const;
  // A stop at `position` (clamped) in the colour the gradient has there;
  // unchanged with four stops already.
  ColorGradient adding(double position) const;
  // Without that stop, the rest renumbered; unchanged with two stops or fewer.
  ColorGradient removing(std::uint64_t id) const;

  bool operator==(const ColorGradient&) const = default;
};

// The colour a palette editor shows for a mode: stop `stop` (1 … 4) of a
// custom gradient, or the duotone's second colour.
ColorSource palette_color(PaletteSource palette, std::uint32_t mode, bool second, std::uint32_t stop);
// The count, space and the four stops' hue, saturation, value and position.
std::vector<std::string> gradient_keys(PaletteSource palette);
// Every parameter of the palette, its gradient keys last.
std::vector<std::string> palette_keys(PaletteSource palette);
// The parameter values that make the palette show this gradient; none for
// fewer than 2 or more than 4 stops or a number that is not finite.
std::optional<std::map<std::string, double>> gradient_changes(PaletteSource palette, const ColorGradient& gradient);

// A palette's state, filled from a look by the palette editor, sampled for
// its swatches.
struct ColorPalette {
  std::optional<double> saturation;  // absent: each mode's own default
  ColorGradient gradient;
  double hue_a = 0;
  double hue_b = 0;
  double band_count = 2;
  double band_softness = 0;
  double mix = 1;
  double value_a = 1;
  double saturation_b = 0;
  double value_b = 1;
  std::uint32_t colorizer_mode = 0;  // 0 Off, 1 Bands, 2 Solarize, 3 Gradient, 4 Duotone, 5 Custom Gradient
  bool synth = false;
  bool synth_custom_gradient = false;

  // The colour a grey input of brightness t (0 … 1) becomes.
  Rgb sample(double t) const;
};

}  // namespace ov_model
