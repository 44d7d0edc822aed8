#include "ov_views/shell/modulation/rack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ov_model/model/model.h"
#include "ov_views/shell/modulation/route_summary.h"
#include "ov_views/shell/modulation/units.h"

namespace ov_views::shell::modulation {

std::int64_t round_setting(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

double bank_value(const Model& model, std::string_view key, bool global) {
  const auto id = ov_model::ParamId::from_key(key);
  if (!id) return 0;
  const auto& bank = global ? model.state.global_values : model.values;
  return bank[ov_model::index(*id)];
}

const ov_model::ParamDesc* destination(const Model& model, std::int64_t target) {
  const auto& keys = model.core->schema().modulation_destination_keys;
  if (target <= 0 || static_cast<std::uint64_t>(target) >= keys.size()) return nullptr;
  const auto id = ov_model::ParamId::from_key(keys[static_cast<std::size_t>(target)]);
  if (!id) return nullptr;
  return &model.core->descriptor(*id);
}

std::string Slot::key(std::string_view field) const {
  std::string text = "mod" + std::to_string(index + 1);
  text += field;
  return text;
}

double Slot::value(std::string_view field) const { return bank_value(*model, key(field), global); }

const ov_model::ParamDesc* Slot::descriptor(std::string_view field) const {
  const auto id = ov_model::ParamId::from_key(key(field));
  if (!id) return nullptr;
  return &model->core->descriptor(*id);
}

bool Slot::line_capable() const {
  const auto* desc = destination(*model, round_setting(value("Target")));
  if (!desc) return false;
  const auto& lines = model->core->schema().line_modulation_keys;
  return std::find(lines.begin(), lines.end(), desc->key) != lines.end();
}

double KnobScale::position(double stored) const {
  return kind == Kind::Log10 ? std::log10(stored) : stored * factor;
}

double KnobScale::stored(double position) const {
  return kind == Kind::Log10 ? std::pow(10.0, position) : position / factor;
}

bool SmallKnob::lit() const { return std::abs(position - reset_position) > 1e-6; }

namespace rack {
namespace {

constexpr std::string_view kMinus = "\u2212";

// A destination whose range has no width cannot be swept: its knob is built
// as if there were none, so that no position divides by zero.
const ov_model::ParamDesc* amount_destination(const Slot& slot) {
  const auto* desc = destination(*slot.model, round_setting(slot.value("Target")));
  if (desc && !(desc->maximum - desc->minimum > 0)) return nullptr;
  return desc;
}

SmallKnob amount_knob(const Slot& slot, bool sound) {
  const auto* desc = amount_destination(slot);
  const double d = slot.value("Depth");
  SmallKnob knob;
  knob.field = "Depth";
  knob.label = "Amount";
  knob.reset_position = 0;
  knob.entry_unit_factor = 1.0;
  knob.unit = unit_of(desc);
  knob.hint = ov_ui::hint::Hint(
      "Modulation Amount",
      sound ? "How far a full-strength sound pushes the control, in its own units. Negative pulls it down instead."
            : "How far the wave swings the destination either side of where it's set, in that control's own units. "
              "Negative flips the wave upside down.");
  if (!desc) {
    knob.hint.with_detail("Pick a destination first");
    const double percent = d * 100;
    knob.value_text = (percent < 0 ? "-" : "+") + units::readable(std::abs(percent)) + "%";
    knob.position = d;
    knob.knob_range = {-1, 1, false};
    knob.knob_scale = KnobScale::linear(1);
    knob.entry_value = percent;
    knob.entry_range = {-100, 100, false};
    knob.entry_scale = KnobScale::linear(100);
    return knob;
  }
  const double width = desc->maximum - desc->minimum;
  const int p = destination_decimals(width);
  const bool flicker = desc->key == "flicker";
  const double span = sound ? (flicker ? 0.3 : width) : (flicker ? 0.15 : width * 0.5);
  const std::string_view suffix = units::suffix(desc->key);
  knob.hint.with_detail("Up to \u00b1" + units::fixed(span, p) + std::string(suffix) + " for " + desc->target_label);
  const std::string_view sign = d < 0 ? kMinus : (sound ? "+" : "\u00b1");
  knob.value_text = std::string(sign) + units::fixed(std::abs(d) * span, p) + std::string(suffix);
  const double travel = sound ? span / 2 : span;
  knob.position = d * travel;
  knob.knob_range = {-travel, travel, false};
  knob.knob_scale = KnobScale::linear(travel);
  knob.entry_value = d * span;
  knob.entry_range = {-span, span, false};
  knob.entry_scale = KnobScale::linear(span);
  return knob;
}

}  // namespace

std::string unit_of(const ov_model::ParamDesc* desc) {
  if (!desc) return "%";
  std::string_view text = units::suffix(desc->key);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

SmallKnob response_knob(const Slot& slot, std::string_view field, std::string_view label, KnobRange range,
                        std::string_view unit, double reset, double scale) {
  SmallKnob knob;
  knob.field = field;
  knob.label = label;
  knob.position = slot.value(field);
  knob.reset_position = reset;
  knob.knob_range = range;
  knob.knob_scale = KnobScale::linear(1);
  knob.entry_scale = KnobScale::linear(scale);
  knob.entry_value = knob.position * scale;
  knob.entry_range = {range.minimum * scale, range.maximum * scale, false};
  knob.entry_unit_factor = 1.0;
  knob.unit = std::string(unit);
  knob.value_text = units::response(field, unit, knob.position, scale);
  const auto* desc = slot.descriptor(field);
  knob.hint = ov_ui::hint::Hint(std::string(label), desc ? desc->hint : std::string());
  return knob;
}

SmallKnob audio_amount_knob(const Slot& slot) { return amount_knob(slot, true); }
SmallKnob oscillator_amount_knob(const Slot& slot) { return amount_knob(slot, false); }
SmallKnob amount_knob(const Slot& slot) {
  return round_setting(slot.value("Shape")) == 6 ? audio_amount_knob(slot) : oscillator_amount_knob(slot);
}

SmallKnob rate_knob(const Slot& slot, bool per_line) {
  static const double kLow = std::log10(0.02);
  static const double kHigh = std::log10(240.0);
  const double rate = slot.value("Rate");
  SmallKnob knob;
  knob.field = "Rate";
  knob.label = per_line ? "Waves" : "Rate";
  knob.knob_scale = KnobScale::log10();
  knob.entry_scale = KnobScale::linear(1);
  knob.position = std::log10(std::max(rate, 0.02));
  knob.reset_position = std::log10(0.5);
  knob.knob_range = {kLow, kHigh, false};
  knob.entry_range = {0.02, 240, false};
  knob.entry_value = rate;
  knob.value_text = units::rate(per_line, rate);
  knob.unit = per_line ? "/pic" : "Hz";
  if (per_line) {
    knob.hint = ov_ui::hint::Hint("Waves",
                                  "How many cycles of the wave fit down the picture. Low values bend the picture in broad "
                                  "curves; high values make fine bars and ripples.");
    knob.hint.with_detail("0.02 to 240 cycles per picture height");
  } else {
    knob.hint = ov_ui::hint::Hint(
        "Rate",
        "How fast this modulator cycles. The picture changes once per frame, so above half the frame rate the wave "
        "strobes and steps from frame to frame instead of moving smoothly. That can be a glitch effect of its own.");
    knob.hint.with_detail("0.02 to 240 Hz (cycles per second)");
  }
  return knob;
}

SmallKnob scroll_knob(const Slot& slot) {
  const double scroll = slot.value("Scroll");
  SmallKnob knob;
  knob.field = "Scroll";
  knob.label = "Scroll";
  knob.knob_scale = KnobScale::linear(1);
  knob.entry_scale = KnobScale::linear(1);
  knob.position = scroll;
  knob.reset_position = 0;
  knob.knob_range = {-20, 20, false};
  knob.entry_range = {-20, 20, false};
  knob.entry_value = scroll;
  knob.value_text = (scroll < 0 ? "-" : "+") + units::fixed(std::abs(scroll), 1) + " /s";
  knob.unit = "/s";
  knob.hint = ov_ui::hint::Hint("Scroll",
                                "How fast the pattern rolls down the picture (up, when negative), in cycles per second. "
                                "At zero it stands still.");
  knob.hint.with_detail("\u221220 to 20 cycles per second");
  return knob;
}

std::optional<SweepReading> sweep(const Slot& slot) {
  const auto* desc = destination(*slot.model, round_setting(slot.value("Target")));
  if (!desc) return std::nullopt;
  SweepReading r;
  r.label = desc->target_label;
  r.min = desc->minimum;
  r.max = desc->maximum;
  const double w = r.max - r.min;
  r.span = desc->key == "flicker" ? 0.3 : w;
  r.base = bank_value(*slot.model, desc->key, false);
  r.sound = round_setting(slot.value("Shape")) == 6;
  const double d = slot.value("Depth");
  const bool enabled = slot.model->modulator_enabled(slot.index, slot.global);
  r.depth = enabled ? d : 0;
  const int p = w >= 100 ? 0 : (w >= 10 ? 1 : (w >= 2 ? 2 : 3));
  const std::string suffix(units::suffix(desc->key));
  const auto number = [&](double value) { return units::fixed(value, p) + suffix; };
  r.minimum = number(r.min);
  r.maximum = number(r.max);
  if (enabled && d != 0) {
    double low = 0;
    double high = 0;
    if (r.sound) {
      low = std::max(r.min, std::min(r.base, r.base + r.span * d));
      high = std::min(r.max, std::max(r.base, r.base + r.span * d));
    } else {
      low = std::max(r.min, r.base - r.span * std::abs(d) * 0.5);
      high = std::min(r.max, r.base + r.span * std::abs(d) * 0.5);
    }
    r.text = "sweeps " + number(low) + " \u2192 " + number(high);
  } else {
    r.text = "at " + number(r.base) + ", not moving";
  }
  return r;
}

}  // namespace rack

namespace slider {

Travel travel(const SmallKnob& knob) {
  return {knob.knob_range.minimum, knob.knob_range.maximum - knob.knob_range.minimum};
}

double fraction(const SmallKnob& knob) {
  const auto t = travel(knob);
  if (!(t.width > 0)) return 0.5;
  const double f = (knob.position - t.min) / t.width;
  return std::isnan(f) ? 0.5 : std::clamp(f, 0.0, 1.0);
}

double position_at(const Travel& t, double r) { return t.min + r * t.width; }

double wheel_step(const Wheel& wheel) {
  double step = wheel.unit == WheelUnit::Lines ? wheel.delta * 0.02 : wheel.delta / 330;
  if (wheel.fine) step *= 0.1;
  if (wheel.inverted) step = -step;
  return step;
}

double wheel_position(const SmallKnob& knob, double step) {
  const auto t = travel(knob);
  return std::clamp(knob.position + step * t.width, t.min, t.min + t.width);
}

}  // namespace slider

}  // namespace ov_views::shell::modulation
