// Colour edits: a colour's three parameters, a palette's gradient, resets and
// the duotone swap, each one undo step however many parameters it moves.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

// Changes this small are below what a colour control can show.
constexpr double kColorEpsilon = 1e-7;

}  // namespace

// One bad component rejects the whole colour, so a finite hue is not written beside a not-a-number
// saturation.
void Model::set_color(const ColorSource& source, double h, double s, double v, bool base) {
  const auto hue_id = param(source.hue_key);
  if (!hue_id || inactive[index(*hue_id)] || !std::isfinite(h) || !std::isfinite(s) || !std::isfinite(v)) return;
  const double hue_now = value(source.hue_key, base);
  const double saturation_change = std::abs(value(source.saturation_key, base) - s);
  const double value_change = std::abs(value(source.value_key, base) - v);
  if (std::abs(hue_now - h) <= kColorEpsilon && saturation_change <= kColorEpsilon && value_change <= kColorEpsilon)
    return;

  const auto keys = source.keys();
  std::vector<std::string> components(keys.begin(), keys.end());
  // A chroma key colour chosen by saturation or value matches on all three.
  const bool chroma = source.hue_key == "keyChromaHue";
  // edit_colors drops a change whose key is not in its list, so the match has to be listed too.
  if (chroma) components.push_back("keyChromaMatch");

  // The group joins both writes below into one undo step. The match goes first because each
  // edit_colors call reads the inactive flags anew; in a single call, saturation and value would
  // be tested against the flags from before the match changed.
  begin_step_group("color:" + source.hue_key + ":hsv");
  if (chroma && (saturation_change > kColorEpsilon || value_change > kColorEpsilon))
    edit_colors(components, {{"keyChromaMatch", 1.0}}, "color-match", base, false);
  edit_colors(components, {{source.hue_key, h}, {source.saturation_key, s}, {source.value_key, v}}, "hsv", base,
              false);
  end_step_group();
}

// The keys are both the gate and the filter: one active key among them lets the edit through, and
// changes outside them are ignored. With every key inactive nothing is written, even when
// include_inactive is set.
void Model::edit_colors(const std::vector<std::string>& keys, const std::map<std::string, double>& changes,
                        const std::string& label, bool base, bool include_inactive) {
  const bool any_active = std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
    const auto id = param(key);
    return id && !inactive[index(*id)];
  });
  if (!any_active) return;

  std::vector<std::pair<ParamId, double>> edits;
  const Bank& bank = base ? base_values : values;
  for (const auto& [key, x] : changes) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end() || !std::isfinite(x)) continue;
    const auto id = param(key);
    if (!id || (inactive[index(*id)] && !include_inactive)) continue;
    const ParamDesc& desc = core->descriptor(*id);
    // Clamped before comparing, so asking for 1.5 when the maximum is 1 and the bank already holds
    // 1 makes no edit.
    const double clamped = std::min(std::max(x, desc.minimum), desc.maximum);
    if (std::abs(clamped - bank[index(*id)]) > kColorEpsilon) edits.emplace_back(*id, clamped);
  }
  if (edits.empty()) return;
  // The map yields names in alphabetical order; the edits are handed on in parameter order.
  std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // The first key names the edit, so a palette's gradient goes under "color:colorizer:gradient" or
  // "color:synthPalette:gradient".
  write_controls("color:" + keys.front() + ":" + label, edits, base);
}

void Model::set_gradient(PaletteSource palette, const ColorGradient& gradient, bool base) {
  const auto changes = gradient_changes(palette, gradient);
  if (!changes) return;
  // Inactive parameters are included because the same edit switches the palette to its custom
  // gradient, whose stops may be inactive under the mode being left.
  edit_colors(palette_keys(palette), *changes, "gradient", base, true);
}

void Model::reset_colors(const std::vector<std::string>& keys, bool base) {
  std::map<std::string, double> changes;
  for (const std::string& key : keys) {
    // The palette's mode stays: a reset brings back its colours, not another palette.
    if (key == "synthPalette" || key == "colorizer") continue;
    // An unknown key is left out rather than reset to some default.
    if (const auto id = param(key)) changes[key] = neutral_values[index(*id)];
  }
  edit_colors(keys, changes, "reset", base, true);
}

void Model::swap_duotone_colors() {
  const auto a = palette_color(PaletteSource::Colorizer, kColorizerDuotone, false, 1).keys();
  const auto b = palette_color(PaletteSource::Colorizer, kColorizerDuotone, true, 1).keys();
  std::map<std::string, double> changes;
  // Both directions are collected before anything is written, so no value is read back after being
  // overwritten: hues 200 and 30 become 30 and 200.
  for (std::size_t i = 0; i < a.size(); ++i) {
    changes[a[i]] = value(b[i], false);
    changes[b[i]] = value(a[i], false);
  }
  edit_colors(palette_keys(PaletteSource::Colorizer), changes, "swap", false, false);
}

}  // namespace ov_model::model
