/*
 * Turns palette settings into colours and gradients into parameter values. ColorPalette::sample
 * maps a picture level t to a colour by mode, through hsv_to_rgb and, for custom gradients, the
 * ordered stops of a ColorGradient. Gradients are edited as values: adding and removing return
 * changed copies, and gradient_changes turns a result into a map of keys and numbers. Those keys
 * come from palette_color and gradient_prefix, which have to spell them alike. Nothing here keeps
 * state between calls.
 */
#include "ov_model/model/color_palette.h"

#include <algorithm>
#include <cmath>

namespace ov_model {
namespace {

// Expects f within 0 to 1, which the caller clamps; 0.25 gives about 0.156 and 0.5 stays 0.5.
double smoothstep(double f) { return f * f * (3 - 2 * f); }

Rgb mixed(Rgb a, Rgb b, double u) { return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u}; }

// The signed shorter way round from one hue to another, in degrees, scaled
// so that a full half turn gives `half`; `fallback` when it cannot be told.
double hue_difference(double from, double to, double half, double fallback) {
  // From 350 to 10 with half 180, turns is -0.444, its fraction 0.556, and the result +20. Exactly
  // opposite hues give -half, so they go round backwards.
  const double turns = (to - from + 180) / 360;
  if (!std::isfinite(turns)) return fallback;
  return (turns - std::floor(turns) - 0.5) * 2 * half;
}

std::string gradient_prefix(PaletteSource palette) {
  return palette == PaletteSource::Colorizer ? "colorizerGradient" : "synthGradient";
}

// The weights add up to 1, so a grey's luma is its own level.
double luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

}  // namespace

// Any finite hue is wrapped, so -60 equals 300; any other counts as 0. Saturation and value are
// not clamped. Hue 210, saturation 0.5 and value 0.8 give h6 3.5, c 0.4, x 0.2 and m 0.4, hence
// 0.4, 0.6, 0.8.
Rgb hsv_to_rgb(double hue, double saturation, double value) {
  const double turns = hue / 360;
  const double h6 = std::isfinite(hue) ? (turns - std::floor(turns)) * 6 : 0;
  const double c = saturation * value;
  const double x = c * (1 - std::abs(std::fmod(h6, 2.0) - 1));
  const double m = value - c;
  switch (static_cast<int>(h6)) {
    case 0: return {m + c, m + x, m};
    case 1: return {m + x, m + c, m};
    case 2: return {m, m + c, m + x};
    case 3: return {m, m + x, m + c};
    case 4: return {m + x, m, m + c};
    // Besides the last sixth this takes h6 of exactly 6, which rounding gives for a tiny negative
    // hue; x is then 0 and the colour is still right.
    default: return {m + c, m, m + x};
  }
}

// Hue comes back above -180 and up to 180, not from 0 to 360: pure blue is -120. Greys have no hue
// and get 0, and black gets saturation 0 instead of a division by zero.
Hsv rgb_to_hsv(Rgb rgb) {
  const double max = std::fmax(std::fmax(rgb.r, rgb.g), rgb.b);
  const double min = std::fmin(std::fmin(rgb.r, rgb.g), rgb.b);
  const double d = max - min;
  double hue = 0;
  if (d > 1e-6) {
    const double k = rgb.r == max ? (rgb.g - rgb.b) / d : rgb.g == max ? (rgb.b - rgb.r) / d + 2 : (rgb.r - rgb.g) / d + 4;
    hue = std::fmod(k * 60, 360.0);
    if (hue < 0) hue += 360;
    if (hue > 180) hue -= 360;
    if (!std::isfinite(hue)) hue = 0;
  }
  return {hue, max > 0 ? d / max : 0, max};
}

// The hue key is passed whole because it need not share the prefix: colorizerHue goes with
// colorizerDuotoneSaturation.
ColorSource ColorSource::create(std::string hue_key, std::string_view prefix, std::string label) {
  const std::string p(prefix);
  return {std::move(hue_key), p + "Saturation", p + "Value", std::move(label)};
}

std::optional<ColorSource> ColorSource::parameter(std::string_view hue_key) {
  if (hue_key == "keyMatteHue") return create("keyMatteHue", "keyMatte", "Matte color");
  if (hue_key == "keyChromaHue") return create("keyChromaHue", "keyChroma", "Key color");
  if (hue_key == "keyBorderHue") return create("keyBorderHue", "keyBorder", "Border color");
  return std::nullopt;
}

std::vector<GradientStop> ColorGradient::sorted() const {
  std::vector<GradientStop> ordered = stops;
  std::stable_sort(ordered.begin(), ordered.end(), [](const GradientStop& a, const GradientStop& b) {
    // A total order of floats keeps a not-a-number position from breaking the sort.
    if (const auto order = std::strong_order(a.position, b.position); order != 0) return order < 0;
    // Stops at one position keep the order of their ids, so the result does not depend on how they
    // are stored.
    return a.id < b.id;
  });
  return ordered;
}

// The stops must already be sorted. Before the first stop its colour holds, since u clamps to 0;
// from the last stop on the last colour holds.
Rgb ColorGradient::sample_ordered(std::span<const GradientStop> ordered, double t) const {
  if (ordered.empty()) return {};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    const GradientStop& a = ordered[i];
    const GradientStop& b = ordered[i + 1];
    // Written as a negation so that a not-a-number t passes every pair and ends at the last
    // colour.
    if (!(t < b.position)) continue;
    // Between stops at 0.2 and 0.6, t 0.3 gives u 0.25. The lower limit keeps stops at one
    // position from dividing by zero.
    const double u = std::clamp((t - a.position) / std::max(b.position - a.position, 1e-6), 0.0, 1.0);
    if (hsv) {
      // Halfway from hue 0 to 240 this passes through -60, a full magenta, where the plain mix
      // below gives a darker purple.
      const double hue = a.hue + u * hue_difference(a.hue, b.hue, 180, -180);
      return hsv_to_rgb(hue, a.saturation + (b.saturation - a.saturation) * u, a.value + (b.value - a.value) * u);
    }
    return mixed(hsv_to_rgb(a.hue, a.saturation, a.value), hsv_to_rgb(b.hue, b.saturation, b.value), u);
  }
  const GradientStop& last = ordered.back();
  return hsv_to_rgb(last.hue, last.saturation, last.value);
}

double ColorGradient::largest_gap_midpoint() const {
  std::vector<double> positions{0};
  for (const GradientStop& stop : sorted()) positions.push_back(stop.position);
  positions.push_back(1);
  std::size_t widest = 0;
  // The ends 0 and 1 count as edges, and on a tie the later gap wins: stops at 0, 0.5 and 1 give
  // 0.75.
  for (std::size_t i = 1; i + 1 < positions.size(); ++i)
    if (positions[i + 1] - positions[i] >= positions[widest + 1] - positions[widest]) widest = i;
  return (positions[widest] + positions[widest + 1]) / 2;
}

// The new stop takes the colour the gradient already shows there. Its id is the count plus one,
// which is free as long as ids run from 1 without holes; removing restores that. A full gradient
// of four comes back unchanged.
ColorGradient ColorGradient::adding(double position) const {
  if (stops.size() >= 4) return *this;
  const double p = std::clamp(position, 0.0, 1.0);
  const Hsv colour = rgb_to_hsv(sample(p));
  ColorGradient result = *this;
  result.stops.push_back({stops.size() + 1, p, colour.hue, colour.saturation, colour.value});
  return result;
}

ColorGradient ColorGradient::removing(std::uint64_t id) const {
  if (stops.size() <= 2) return *this;
  ColorGradient result = *this;
  std::erase_if(result.stops, [id](const GradientStop& stop) { return stop.id == id; });
  // Ids held from before a removal may now mean another stop: after removing 2, the former 3 is 2.
  for (std::size_t i = 0; i < result.stops.size(); ++i) result.stops[i].id = i + 1;
  return result;
}

// The stop number matters just for the custom gradients, and second just for duotone. The other
// colorizer modes share colorizerHue but have saturation and value keys of their own.
ColorSource palette_color(PaletteSource palette, std::uint32_t mode, bool second, std::uint32_t stop) {
  const std::string n = std::to_string(stop);
  if (palette == PaletteSource::Synth) {
    if (mode == kSynthCustomGradient) return ColorSource::create("synthGradient" + n + "Hue", "synthGradient" + n, "Color " + n);
    return ColorSource::create("synthHue", "synth", "Spectrum");
  }
  switch (mode) {
    case kColorizerCustomGradient:
      return ColorSource::create("colorizerGradient" + n + "Hue", "colorizerGradient" + n, "Color " + n);
    case kColorizerDuotone:
      return second ? ColorSource::create("colorizerHue2", "colorizerDuotoneB", "Color B")
                    : ColorSource::create("colorizerHue", "colorizerDuotone", "Color A");
    case kColorizerGradient: return ColorSource::create("colorizerHue", "colorizerGradient", "Palette start");
    default: return ColorSource::create("colorizerHue", "colorizer", "Palette start");
  }
}

std::vector<std::string> gradient_keys(PaletteSource palette) {
  const std::string p = gradient_prefix(palette);
  std::vector<std::string> keys{p + "Count", p + "Space"};
  for (int n = 1; n <= 4; ++n)
    for (const char* field : {"Hue", "Saturation", "Value", "Position"}) keys.push_back(p + std::to_string(n) + field);
  return keys;
}

// The mode key must stay first, as edit_colors names the undo step after the first key.
std::vector<std::string> palette_keys(PaletteSource palette) {
  std::vector<std::string> keys =
      palette == PaletteSource::Colorizer
          ? std::vector<std::string>{"colorizer", "colorBands", "bandSoftness", "colorizerHue", "colorizerHue2",
                                     "colorizerMix", "colorizerSaturation", "colorizerValue",
                                     "colorizerGradientSaturation", "colorizerGradientValue",
                                     "colorizerDuotoneSaturation", "colorizerDuotoneValue",
                                     "colorizerDuotoneBSaturation", "colorizerDuotoneBValue"}
          : std::vector<std::string>{"synthPalette", "synthHue", "synthSaturation", "synthValue", "synthColor"};
  for (std::string& key : gradient_keys(palette)) keys.push_back(std::move(key));
  return keys;
}

std::optional<std::map<std::string, double>> gradient_changes(PaletteSource palette, const ColorGradient& gradient) {
  const std::size_t count = gradient.stops.size();
  if (count < 2 || count > 4) return std::nullopt;
  for (const GradientStop& stop : gradient.stops)
    if (!std::isfinite(stop.position) || !std::isfinite(stop.hue) || !std::isfinite(stop.saturation) ||
        !std::isfinite(stop.value))
      return std::nullopt;
  const bool colorizer = palette == PaletteSource::Colorizer;
  const std::string p = gradient_prefix(palette);
  std::map<std::string, double> changes;
  changes[colorizer ? "colorizer" : "synthPalette"] = colorizer ? kColorizerCustomGradient : kSynthCustomGradient;
  // The parameter counts from zero, so two stops are stored as 0 and four as 2.
  changes[p + "Count"] = static_cast<double>(count) - 2;
  changes[p + "Space"] = gradient.hsv ? 1 : 0;
  const std::uint32_t mode = colorizer ? kColorizerCustomGradient : kSynthCustomGradient;
  // Stops are numbered by their place in the vector, not by id or position. Slots beyond the count
  // are left out and so keep their old values.
  for (std::size_t i = 0; i < count; ++i) {
    const GradientStop& stop = gradient.stops[i];
    const std::uint32_t n = static_cast<std::uint32_t>(i + 1);
    const ColorSource colour = palette_color(palette, mode, false, n);
    changes[colour.hue_key] = stop.hue;
    changes[colour.saturation_key] = stop.saturation;
    changes[colour.value_key] = stop.value;
    changes[p + std::to_string(n) + "Position"] = stop.position;
  }
  return changes;
}

Rgb ColorPalette::sample(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  const Rgb grey{t, t, t};
  const auto with_mix = [&](Rgb c) { return mixed(grey, c, mix); };
  // A not-a-number band count counts as the least, 2.
  const double n = std::isnan(band_count) ? 2 : std::max(band_count, 2.0);

  if (synth) {
    if (synth_custom_gradient) return with_mix(gradient.sample(t));
    // The hue covers 288 degrees rather than a full turn, so the two ends do not meet in the same
    // colour.
    return with_mix(hsv_to_rgb(t * 288 + hue_a, saturation.value_or(0.9), (0.8 * t + 0.2) * value_a));
  }
  switch (colorizer_mode) {
    case 1: {
      // Later bands are brighter: with n 4 and value_a 1, band 0 has value 0.43 and band 3 has
      // 0.92.
      const auto band = [&](double k) {
        return hsv_to_rgb(hue_a + k * 360 / n, saturation.value_or(1), value_a * ((k + 0.5) * 0.65 / n + 0.35));
      };
      const double x = t * n;
      // Without the limit t of 1 would open a band past the last one; with n 4 it stays in band 3,
      // which then blends with itself.
      const double i = std::min(std::floor(x), n - 1);
      const double j = std::min(i + 1, n - 1);
      const double d = band_softness;
      // The blend fills the last d of each band: with n 4, d 0.5 and t 0.45, x is 1.8, i is 1 and
      // f is 0.6. A softness of 0 gives hard edges and avoids the division.
      const double f = d > 0 ? std::clamp((x - i - 1 + d) / d, 0.0, 1.0) : 0;
      return with_mix(mixed(band(i), band(j), smoothstep(f)));
    }
    case 2: {
      // Rises from black at 0 to white at 0.5 and falls back to black at 1.
      const double s = 1 - std::abs(2 * t - 1);
      return with_mix({s, s, s});
    }
    case 3: return with_mix(hsv_to_rgb(t * 306 + hue_a, saturation.value_or(0.9), std::pow(t, 0.8) * value_a));
    case 4: {
      const double k = std::min(std::floor(t * n), n - 1);
      // The colour at full value scaled to the grey's brightness, so the
      // duotone keeps the picture's tones.
      const auto toned = [](Rgb rgb, double brightness, double value) {
        // The floor of 0.05 limits how far a dark colour is scaled up. Channels are cut at 1
        // before value applies, so a strongly scaled blue loses some brightness.
        const double scale = brightness / std::max(luma(rgb), 0.05);
        const auto channel = [&](double c) { return std::min(std::min(c * scale, 1.0) * value, 1.0); };
        return Rgb{channel(rgb.r), channel(rgb.g), channel(rgb.b)};
      };
      // Above the darkest band the two colours alternate, A on odd bands and B on even ones.
      if (k >= 1) {
        const bool odd = std::fmod(k, 2.0) == 1;
        const double hue = odd ? hue_a : hue_b;
        const double sat = odd ? saturation.value_or(0.85) : saturation_b;
        return with_mix(toned(hsv_to_rgb(hue, sat, 1), t, odd ? value_a : value_b));
      }
      // A half of 90 gives half the shorter way, so this is the hue midway: 350 and 10 meet at
      // 360.
      const double hue = hue_a + hue_difference(hue_a, hue_b, 90, -90);
      // Dividing by 1.7 instead of 2 lifts the average: two saturations of 0.85 give 1.
      const double sat = std::min((saturation.value_or(0.85) + saturation_b) / 1.7, 1.0);
      const double brightness = 0.04 + 0.04 * std::min(t * n, 1.0);
      return with_mix(toned(hsv_to_rgb(hue, sat, 1), brightness, (value_a + value_b) / 2));
    }
    case 5: return with_mix(gradient.sample(t));
    default: return grey;  // Off, or a mode this build does not know
  }
}

}  // namespace ov_model
