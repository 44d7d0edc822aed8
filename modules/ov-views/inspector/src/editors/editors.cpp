/*
 * Turns the model's parameter values into what the inspector's editors show and grab: gradients,
 * summaries, titles, preview colours, handle positions and ringing bands. Parameter keys are built
 * from text prefixes and read through one helper; read_gradient and palette_mode feed the palette
 * description, which in turn feeds the preview. The qualifier half is plain geometry, where
 * handle_position gives a handle's raw place, display_position brings it onto the axis, and
 * grab_handle compares it with the pointer. Nothing here writes to the model: the functions take
 * values or a const model and return new values, so an edited gradient still has to be stored by
 * the caller.
 */
#include "ov_views/shell/inspector/editors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "ov_model/model/inspector_order.h"
#include "ov_model/model/model.h"
#include "ov_ui/numeric/numeric_text.h"

namespace ov_views::shell::inspector::editors {

using ov_model::ColorGradient;
using ov_model::GradientStop;
using ov_model::PaletteSource;
using ov_model::QualifierHandle;
using ov_model::QualifierRange;
using ov_model::QualifierSource;

namespace {

// The gradient rail's inner width and how near a marker a press must land.
constexpr double kRailWidth = 240;
// Both are in pixels. The palette editor's rail is 260 wide with an inset of 10 on each side, so
// positions 0 to 1 span 240 and a reach of 12 is 0.05 of the range.
constexpr double kStopReach = 12;
// The qualifier graph's axis and the band's grab distance from an edge.
constexpr double kAxisWidth = 264;
constexpr double kBandReach = 12;
// A fraction of the graph's height. On the editor's 78 px graph it comes to 58 px, which leaves a
// 20 px strip for the feather handles.
constexpr double kFeatherStrip = 29.0 / 39.0;

// The lookups by key below go through here so that they share the same second argument; otherwise
// a summary and its preview could read different values.
double shown_value(const Model& model, std::string_view key) { return model.value(key, false); }

std::string two_decimals(double value) { return ov_ui::numeric::fixed(value, 2); }

}  // namespace

// ---- Colours ----

std::string hex_text(double hue, double saturation, double value) {
  const ov_model::Rgb rgb = ov_model::hsv_to_rgb(hue, saturation, value);
  // Room for the hash sign, six digits and the terminator. The clamp below keeps each channel to
  // two digits, so the text is not cut; a channel of 0.5 becomes 127.5, rounds to 128 and prints
  // as 80.
  char text[8];
  const auto byte = [](double c) { return int(std::clamp(std::round(c * 255), 0.0, 255.0)); };
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(rgb.r), byte(rgb.g), byte(rgb.b));
  return text;
}

ov_model::Hsv hex_to_hsv(std::uint32_t rgb, double current_hue) {
  const ov_model::Rgb colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
  ov_model::Hsv hsv = ov_model::rgb_to_hsv(colour);
  // Black and grey carry no hue, so the hue in use is kept. Without this, entering a grey and then
  // raising the saturation would jump to an unrelated colour.
  if (hsv.value < 1e-6 || hsv.saturation < 1e-6) hsv.hue = current_hue;
  return hsv;
}

// ---- Palettes ----

std::string gradient_prefix(PaletteSource palette) {
  // The stem of the gradient's parameter keys: adding "Count" or "Space" gives a setting, and
  // adding a slot number and a field gives a stop value, as in "synthGradient2Hue".
  return palette == PaletteSource::Colorizer ? "colorizerGradient" : "synthGradient";
}

std::string palette_mode_key(PaletteSource palette) {
  return palette == PaletteSource::Colorizer ? "colorizer" : "synthPalette";
}

std::uint32_t custom_gradient_mode(PaletteSource palette) {
  return palette == PaletteSource::Colorizer ? ov_model::kColorizerCustomGradient : ov_model::kSynthCustomGradient;
}

std::int32_t palette_mode(const Model& model, PaletteSource palette) {
  const double m = std::trunc(shown_value(model, palette_mode_key(palette)));
  // The clamp comes before the cast because converting an out-of-range double to an integer is
  // undefined; 1e9 fits in 32 bits. NaN and infinity become mode 0.
  return std::isfinite(m) ? std::int32_t(std::clamp(m, -1e9, 1e9)) : 0;
}

ColorGradient read_gradient(const Model& model, PaletteSource palette) {
  const std::string p = gradient_prefix(palette);
  const double t = std::trunc(shown_value(model, p + "Count"));
  // The parameter counts the stops beyond the first two: 0 gives 2 stops, 1 gives 3, and 2 or more
  // gives 4. A value that is not finite gives 2.
  const int n = std::isfinite(t) ? int(std::clamp(t + 2, 2.0, 4.0)) : 2;
  ColorGradient gradient;
  gradient.hsv = shown_value(model, p + "Space") == 1.0;
  // The slot number becomes the stop's id, so ids run from 1 to n and can be turned back into a
  // key. Stops stay in slot order, not position order; sampling needs sorted() first.
  for (int i = 1; i <= n; ++i) {
    const std::string slot = p + std::to_string(i);
    gradient.stops.push_back({std::uint64_t(i), shown_value(model, slot + "Position"), shown_value(model, slot + "Hue"),
                              shown_value(model, slot + "Saturation"), shown_value(model, slot + "Value")});
  }
  return gradient;
}

std::string palette_summary(const Model& model, PaletteSource palette) {
  const std::int32_t m = palette_mode(model, palette);
  // A custom gradient is summed up by its size, such as "3 colors"; other modes use the option's
  // own label.
  if (m == std::int32_t(custom_gradient_mode(palette)))
    return std::to_string(read_gradient(model, palette).stops.size()) + " colors";
  const auto id = ov_schema::ParamId::from_key(palette_mode_key(palette));
  if (!id) return "Off";
  const auto& options = model.core->descriptor(*id).options;
  // A negative mode reads as option 0, and one past the end of the list falls back to "Off"
  // instead of indexing outside it.
  const std::size_t index = std::size_t(std::max(m, 0));
  return index < options.size() ? options[index] : "Off";
}

ov_model::ColorPalette palette_description(const Model& model, PaletteSource palette) {
  const std::int32_t m = palette_mode(model, palette);
  const std::uint32_t mode = std::uint32_t(std::max(m, 0));
  // The same mode is asked for twice, with the flag off and on, to get the keys of the palette's
  // two colours. The keys differ by mode, so they are not spelled out here.
  const ov_model::ColorSource a = ov_model::palette_color(palette, mode, false, 1);
  const ov_model::ColorSource b = ov_model::palette_color(palette, mode, true, 1);
  ov_model::ColorPalette description;
  description.saturation = shown_value(model, a.saturation_key);
  description.hue_a = shown_value(model, a.hue_key);
  description.value_a = shown_value(model, a.value_key);
  description.hue_b = shown_value(model, b.hue_key);
  description.saturation_b = shown_value(model, b.saturation_key);
  description.value_b = shown_value(model, b.value_key);
  description.band_count = std::round(shown_value(model, "colorBands"));
  description.band_softness = shown_value(model, "bandSoftness");
  description.mix = shown_value(model, palette == PaletteSource::Colorizer ? "colorizerMix" : "synthColor");
  description.gradient = read_gradient(model, palette);
  // Filled for both palettes; the synth flag on the next line tells whose mode the number is.
  description.colorizer_mode = mode;
  description.synth = palette == PaletteSource::Synth;
  description.synth_custom_gradient = description.synth && mode == ov_model::kSynthCustomGradient;
  return description;
}

ov_model::Rgb palette_preview(const Model& model, PaletteSource palette, double t) {
  const ov_model::ColorPalette description = palette_description(model, palette);
  // Every mode but the custom gradient is sampled by the description itself. The custom gradient
  // is mixed here, over a grey ramp.
  if (palette_mode(model, palette) != std::int32_t(custom_gradient_mode(palette))) return description.sample(t);
  const auto sorted = description.gradient.sorted();
  const ov_model::Rgb g = description.gradient.sample_ordered(sorted, t);
  const double a = description.mix;
  // Position t doubles as the grey level, and the mix moves each channel from it towards the
  // gradient. With t 0.5, mix 0.5 and a red of 1, the result is 0.75; a mix of 0 leaves plain
  // grey.
  return {t + a * (g.r - t), t + a * (g.g - t), t + a * (g.b - t)};
}

std::optional<std::uint64_t> pick_stop(const ColorGradient& gradient, double x) {
  std::optional<std::uint64_t> picked;
  double nearest = 0;
  for (const GradientStop& stop : gradient.stops) {
    const double distance = std::abs(stop.position - x) * kRailWidth;
    if (distance > kStopReach + 1e-9) continue;  // pointer fractions are not exact
    // Strictly nearer wins, so of two stops at the same distance the lower slot is picked. With
    // none in reach the result stays empty.
    if (!picked || distance < nearest) {
      picked = stop.id;
      nearest = distance;
    }
  }
  return picked;
}

ColorGradient preset_gradient(std::string_view name) {
  struct Colour {
    double hue, saturation, value;
  };
  std::vector<Colour> colours;
  // Hues are in degrees and may be negative. A name outside these three, "Mono" included, gets
  // black to white.
  if (name == "Neon") colours = {{-120, 1, 0.06}, {-55, 1, 1}, {180, 1, 1}};
  else if (name == "Warm") colours = {{-10, 0.9, 0.08}, {20, 1, 1}, {48, 0.35, 1}};
  else if (name == "Pastel") colours = {{-110, 0.35, 0.55}, {-40, 0.3, 1}, {40, 0.35, 1}, {165, 0.3, 1}};
  else colours = {{0, 0, 0}, {0, 0, 1}};
  ColorGradient gradient;
  gradient.hsv = false;
  // Each list has at least two colours, so the divisor is not zero. Four colours land at 0, 1/3,
  // 2/3 and 1, with ids from 1 as read_gradient numbers them.
  const double last = double(colours.size() - 1);
  for (std::size_t j = 0; j < colours.size(); ++j)
    gradient.stops.push_back({j + 1, double(j) / last, colours[j].hue, colours[j].saturation, colours[j].value});
  return gradient;
}

ColorGradient with_stop_at(ColorGradient gradient, std::uint64_t id, double position) {
  // Works on its own copy. An unknown id returns the gradient unchanged, and the order of the
  // stops is kept even when one passes another.
  for (GradientStop& stop : gradient.stops)
    if (stop.id == id) {
      stop.position = std::clamp(position, 0.0, 1.0);
      break;
    }
  return gradient;
}

// ---- Qualifier windows ----

QualifierRange full_range() {
  QualifierRange range;
  range.low = 0;
  range.high = 1;
  range.softness = 0;
  range.amount = 1;
  range.open_ends = true;
  return range;
}

double handle_position(const QualifierRange& range, QualifierHandle handle) {
  // Feathers lie outside the window unless the placement is Inside, which flips the sign. With low
  // 0.3 and softness 0.1 the lower feather is at 0.2, or at 0.4 when inside. The result may leave
  // 0 to 1.
  const double t = range.placement == ov_model::FeatherPlacement::Inside ? -range.softness : range.softness;
  switch (handle) {
    case QualifierHandle::Lower: return range.low;
    case QualifierHandle::Upper: return range.high;
    case QualifierHandle::Band: return (range.low + range.high) / 2;
    case QualifierHandle::LowerFeather: return range.low - t;
    case QualifierHandle::UpperFeather: return range.high + t;
  }
  return 0;
}

double display_position(const QualifierRange& range, double position) {
  if (!range.cyclic) return std::clamp(position, 0.0, 1.0);
  // Exactly 1 stays at the right end; the wrap below would send it to 0. Other values wrap, so 1.2
  // shows at 0.2 and -0.1 at 0.9.
  if (position == 1) return 1;
  return position - std::floor(position);
}

QualifierHandle grab_handle(const QualifierRange& range, double x, double y) {
  const bool feathers = y > kFeatherStrip;
  const QualifierHandle lower = feathers ? QualifierHandle::LowerFeather : QualifierHandle::Lower;
  const QualifierHandle upper = feathers ? QualifierHandle::UpperFeather : QualifierHandle::Upper;
  const auto distance = [&](QualifierHandle h) { return std::abs(display_position(range, handle_position(range, h)) - x); };
  // A tie goes to the lower handle. Distance is measured straight along the axis, not around the
  // wrap of a cyclic range.
  const QualifierHandle chosen = distance(lower) > distance(upper) ? upper : lower;
  if (feathers) return chosen;
  // Deep inside the band the press moves the whole band; an inverted window
  // is grabbed as if it were not inverted.
  QualifierRange plain = range;
  plain.amount = 1;
  plain.invert = false;
  // The handle wins within 12 px, about 0.045 of the axis, so the edges of a narrow band can still
  // be grabbed. Outside that reach and outside the band, the nearest edge is taken.
  if (distance(chosen) * kAxisWidth > kBandReach + 1e-9 && plain.weight(x) > 0.5) return QualifierHandle::Band;
  return chosen;
}

std::vector<std::uint32_t> qualifier_modes(const QualifierSource& source) {
  if (source.kind == QualifierSource::Kind::FeedbackKey) return {0, 1, 2};
  return {0, 1};
}

std::string qualifier_summary(const Model& model, const QualifierSource& source) {
  const auto state = model.qualifier(source, false);
  if (!state || state->activation == 0) return "All";
  const std::string prefix = state->range.invert ? "Outside \u00b7 " : "";
  if (state->activation == ov_model::kHueKeying) {
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%.0f", shown_value(model, "feedbackKeyHue"));
    return prefix + "Color \u00b7 " + degrees + "\u00b0";
  }
  const auto fields = source.fields();
  const double low = shown_value(model, fields[0]);
  const double high = shown_value(model, fields[1]);
  // The ends may be stored crossed, so they are put in order: 0.8 and 0.2 read as 0.20 to 0.80.
  return prefix + two_decimals(std::min(low, high)) + "\u2013" + two_decimals(std::max(low, high));
}

std::string qualifier_title(const Model& model, const QualifierSource& source) {
  if (source.kind != QualifierSource::Kind::FeedbackKey) return "WINDOW";
  const bool input = shown_value(model, "feedbackStyle") == 1 || shown_value(model, "feedbackBlendMode") == 5;
  return input ? "INPUT KEY" : "LOOP KEY";
}

std::string editor_title(const Model& model, const Editor& editor) {
  if (const auto* colour = std::get_if<ov_model::ColorSource>(&editor)) return colour->label;
  if (const auto* palette = std::get_if<ov_model::PaletteSource>(&editor))
    return *palette == ov_model::PaletteSource::Synth ? "Synth palette" : "Colorizer palette";
  const auto& qualifier = std::get<ov_model::QualifierSource>(editor);
  if (qualifier.kind != QualifierSource::Kind::FeedbackKey) return "Window qualifier";
  std::string title = qualifier_title(model, qualifier);
  // Keeps the first letter and lowers the rest, so "LOOP KEY" becomes "Loop key". The cast is
  // needed because tolower is undefined for negative characters.
  for (std::size_t i = 1; i < title.size(); ++i) title[i] = char(std::tolower(static_cast<unsigned char>(title[i])));
  return title;
}

// ---- Ringing bands ----

const std::vector<std::string>& ringing_fields() {
  static const std::vector<std::string> fields{
      "Present", "Enabled", "Strength",  "Frequency",  "Q",              "Direction",    "Protect",     "LumaFM",
      "Excite",  "Instability", "Window", "WindowLow", "WindowHigh", "WindowSoftness", "WindowInvert", "Color",
      "HuePositive", "HueNegative"};
  return fields;
}

std::vector<std::uint64_t> ringing_bands(const Model& model) {
  // Band 1 is listed without a check, so the list is not empty and shown_band can fall back to it.
  std::vector<std::uint64_t> bands{1};
  for (std::uint64_t band : {2, 3}) {
    const std::string key = ov_model::inspector::ringing_key("Present", band);
    // Not a number is not above 0 either.
    if (ov_schema::ParamId::from_key(key) && shown_value(model, key) > 0) bands.push_back(band);
  }
  return bands;
}

std::uint64_t shown_band(const Model& model, std::uint64_t selected) {
  const auto bands = ringing_bands(model);
  return std::find(bands.begin(), bands.end(), selected) != bands.end() ? selected : 1;
}

}  // namespace ov_views::shell::inspector::editors
