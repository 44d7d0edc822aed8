// The drawer's read view of one modulator slot and the records its knobs are
// drawn from; plain logic, rebuilt from the model on every render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ov_model/model/bank.h"
#include "ov_ui/hint/hint.h"

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::modulation {

using ov_model::model::Model;

// Halves away from zero, saturating; a non-number gives 0.
std::int64_t round_setting(double value);

// The value of `key` in the program bank, or in the bank of the modulators
// kept across looks when `global`; 0 for a key that names no parameter.
double bank_value(const Model& model, std::string_view key, bool global);

// The descriptor of a modulation destination index, none for 0, a negative
// index, one beyond the list or one that names no parameter.
const ov_model::ParamDesc* destination(const Model& model, std::int64_t target);

// One modulator slot as the drawer reads it.
struct Slot {
  const Model* model = nullptr;
  std::uint32_t index = 0;
  bool global = false;

  std::string key(std::string_view field) const;
  double value(std::string_view field) const;
  const ov_model::ParamDesc* descriptor(std::string_view field) const;
  // Whether the slot's destination can be modulated per scan line.
  bool line_capable() const;
};

struct KnobScale {
  enum class Kind : std::uint8_t { Linear, Log10 };
  Kind kind = Kind::Linear;
  double factor = 1;

  static KnobScale linear(double factor) { return {Kind::Linear, factor}; }
  static KnobScale log10() { return {Kind::Log10, 1}; }
  double position(double stored) const;
  double stored(double position) const;
};

struct KnobRange {
  double minimum = 0;
  double maximum = 1;
  bool flag = false;
};

struct SmallKnob {
  KnobScale knob_scale;
  KnobScale entry_scale;
  std::string value_text;
  std::string unit;
  KnobRange knob_range;
  KnobRange entry_range;
  ov_ui::hint::Hint hint{"", ""};
  std::string_view field;
  std::string_view label;
  double position = 0;
  double reset_position = 0;
  double entry_value = 0;
  double entry_unit_factor = 1;

  // The setting moves its target: the indicator lamp is lit.
  bool lit() const;
};

namespace rack {

// The unit of a destination without its leading blank; "%" without one.
std::string unit_of(const ov_model::ParamDesc* destination);

SmallKnob response_knob(const Slot& slot, std::string_view field, std::string_view label, KnobRange range,
                        std::string_view unit, double reset, double scale);
SmallKnob audio_amount_knob(const Slot& slot);
SmallKnob oscillator_amount_knob(const Slot& slot);
// The amount knob of a route by its current shape: sound or wave.
SmallKnob amount_knob(const Slot& slot);
// A wave's rate on a logarithmic knob, in cycles per second or, per line,
// per picture height; and the per-line pattern's scroll.
SmallKnob rate_knob(const Slot& slot, bool per_line);
SmallKnob scroll_knob(const Slot& slot);

// How far a route moves its destination now, as the route detail says it.
struct SweepReading {
  std::string label;  // the destination's label in destination lists
  std::string text;   // "sweeps 0.20 → 0.60" or "at 0.40, not moving"
  std::string minimum;
  std::string maximum;
  double min = 0;
  double max = 1;
  double span = 0;
  double base = 0;
  double depth = 0;  // 0 while the route is off
  bool sound = false;
};
// None for a route without a destination.
std::optional<SweepReading> sweep(const Slot& slot);

}  // namespace rack

// The amount slider's arithmetic over an amount knob.
namespace slider {

struct Travel {
  double min = 0;
  double width = 0;
};
Travel travel(const SmallKnob& knob);
// Where the thumb sits, 0..1; the middle of a travel without width.
double fraction(const SmallKnob& knob);
// The knob position at horizontal fraction r of the groove.
double position_at(const Travel& travel, double r);

enum class WheelUnit : std::uint8_t { Lines, Pixels };
struct Wheel {
  double delta = 0;
  WheelUnit unit = WheelUnit::Lines;
  bool fine = false;      // Alt held
  bool inverted = false;  // the platform reports the direction inverted
};
// The step of one wheel event as a fraction of the travel; 0 does nothing.
double wheel_step(const Wheel& wheel);
// The position one wheel event leads to, kept within the travel.
double wheel_position(const SmallKnob& knob, double step);

}  // namespace slider

}  // namespace ov_views::shell::modulation
