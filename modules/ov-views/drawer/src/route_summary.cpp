#include "ov_views/shell/modulation/route_summary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_views/shell/modulation/rack.h"
#include "ov_views/shell/modulation/units.h"

namespace ov_views::shell::modulation {
namespace {

constexpr std::array<std::string_view, 6> kWaves{"Sine", "Triangle", "Saw", "Square", "Sample & hold", "Drift"};
constexpr std::array<std::string_view, 8> kListens{"Level",     "Bass",      "Mids", "Highs",
                                                   "Bass hits", "Frequency", "Hits", "Beat sync"};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string beat_source(const Model& model, double division) {
  const double rounded = std::isnan(division) ? 0 : std::round(division);
  const std::size_t index = rounded > 0 ? static_cast<std::size_t>(std::min(rounded, 1e9)) : 0;
  std::string label = "Beat";
  if (const auto id = ov_model::ParamId::from_key("mod1Division")) {
    const auto& options = model.core->descriptor(*id).options;
    if (index < options.size()) label = options[index];
  }
  return "Every " + lower(label);
}

std::string frequency_source(double f) {
  if (f < 1000) return units::fixed(f, 0) + " Hz";
  return units::fixed(f / 1000, 1) + " kHz";
}

}  // namespace

std::string_view wave_name(std::int64_t shape) { return kWaves[static_cast<std::size_t>(std::clamp<std::int64_t>(shape, 0, 5))]; }

std::string_view listen_name(std::int64_t listen) {
  return kListens[static_cast<std::size_t>(std::clamp<std::int64_t>(listen, 0, 7))];
}

int destination_decimals(double width) {
  if (width >= 100) return 0;
  if (width >= 10) return 1;
  if (width >= 2) return 2;
  return 3;
}

std::string destination_number(double value, double width, std::string_view key) {
  return units::fixed(value, destination_decimals(width)) + std::string(units::suffix(key));
}

RouteSummary RouteSummary::read(const Model& model, std::uint32_t slot, bool global) {
  const Slot view{&model, slot, global};
  RouteSummary r;
  r.slot = slot;
  r.global = global;
  const auto target = round_setting(view.value("Target"));
  const double depth = view.value("Depth");
  r.shape = round_setting(view.value("Shape"));
  r.listen = round_setting(view.value("Audio"));
  const auto* desc = destination(model, target);
  const bool sound = r.shape == 6;
  r.source_name = sound ? listen_name(r.listen) : wave_name(r.shape);
  if (!sound)
    r.source = std::string(r.source_name);
  else if (r.listen == 7)
    r.source = beat_source(model, view.value("Division"));
  else if (r.listen == 5)
    r.source = frequency_source(view.value("Freq"));
  else
    r.source = std::string(r.source_name);

  r.enabled = slot < model.core->schema().modulator_count && model.modulator_enabled(slot, global);
  if (!desc) {
    const double percent = depth * 100;
    r.amount = (percent < 0 ? "-" : "+") + units::fixed(std::abs(percent), 0) + "%";
    return r;
  }
  const double lo = desc->minimum;
  const double hi = desc->maximum;
  const double width = hi - lo;
  const double scale = desc->key == "flicker" ? 0.3 : width;
  double v = depth * scale;
  std::string_view sign;
  if (sound) {
    sign = v < 0 ? "\u2212" : "+";
  } else {
    v *= 0.5;
    sign = v < 0 ? "\u2212" : "\u00b1";
  }
  r.amount = std::string(sign) + destination_number(std::abs(v), width, desc->key);
  r.target = desc->target_label;
  r.active = depth != 0 && r.enabled;
  const double base = model.values[ov_model::index(desc->id)];
  r.value = destination_number(base, width, desc->key);
  if (r.active) {
    double low = 0;
    double high = 0;
    if (sound) {
      const double end = base + depth * scale;
      low = std::max(lo, std::min(base, end));
      high = std::min(hi, std::max(base, end));
    } else {
      const double half = std::abs(depth) * scale * 0.5;
      low = std::max(lo, base - half);
      high = std::min(hi, base + half);
    }
    r.sweep = destination_number(low, width, desc->key) + " \u2192 " + destination_number(high, width, desc->key);
  }
  return r;
}

}  // namespace ov_views::shell::modulation
