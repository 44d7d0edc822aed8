/*
 * Turns a parameter's description and value into what its cell shows: the kind of widget, the
 * unit, the wording of the value and the columns of the grid. The functions keep no state, so the
 * same description and value give the same text in the same locale. Wording starts from the
 * parameter's kind and then from its key, so a renamed key silently loses its unit or its special
 * case. numeric_text joins decimals and unit, while value_text and knob_text share option_at for
 * values that are indices into the option list.
 */
#include "ov_views/shell/inspector/cells.h"

#include <QLocale>
#include <QString>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "ov_host/core.h"
#include "ov_ui/numeric/numeric_text.h"

namespace ov_views::shell::inspector {
namespace {

using ov_host::core::ParamDesc;
using ov_host::core::ParamKind;

bool one_of(std::string_view key, std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys)
    if (k == key) return true;
  return false;
}

using ov_ui::numeric::fixed;

}  // namespace

CellKind cell_kind(const ParamDesc& desc) {
  // Only a Choice leaves this switch. The options "Off", "On" then give a Toggle, while three
  // options, or two that don't start with "Off", stay a Choice.
  switch (desc.kind) {
    case ParamKind::TriggerTime:
      return CellKind::Trigger;
    case ParamKind::Toggle:
      return CellKind::Toggle;
    case ParamKind::Number:
      return CellKind::Knob;
    case ParamKind::Choice:
      break;
  }
  if (desc.key == "tapeGenerations") return CellKind::SteppedKnob;
  if (desc.options.size() == 2 && desc.options[0] == "Off") return CellKind::Toggle;
  return CellKind::Choice;
}

// The text carries its own leading space where one belongs, so callers append it directly: 5 with
// "adcBits" becomes "5 bits", but a hue gets a bare degree sign. An unknown key gives an empty
// text.
std::string unit(std::string_view key) {
  if ((key.size() > 3 && key.starts_with("mod") && key.ends_with("Rate")) ||
      one_of(key, {"lfoRate", "wobbleSpeed", "refreshRate", "flickerRate", "burstSlipRate"}))
    return " Hz";
  if (one_of(key, {"hue", "tilt", "burstPhase", "feedbackHue", "colorizerHue", "rasterRotate", "shutterAngle",
                   "feedbackRotate", "feedbackDriftDirection"}) ||
      (key.size() > 10 && key.starts_with("ring") && (key.ends_with("HuePositive") || key.ends_with("HueNegative"))))
    return "\u00b0";
  if (one_of(key, {"pllTime", "scanlines"})) return " lines";
  if (key == "adcBits") return " bits";
  if (one_of(key, {"exposure", "preExposure", "footageGain", "cameraExposure"})) return " st";
  if (key == "echoTaps") return " taps";
  if (key == "echoDelay") return " \u00b5s";
  if (one_of(key, {"frameHold", "footageExposureMemory"})) return " fr";
  if (key == "maskPitch") return " mm";
  if (key == "resolution") return " TVL";
  if (key == "screenSize") return "\"";
  if (key == "chromaDelay") return " ns";
  if (key == "ringFrequency") return " MHz";
  if (key == "rollingReadout") return " ms";
  if (one_of(key, {"feedbackDiffuse", "feedbackInputBlur", "footageSharpenRadius"})) return " px";
  if (key == "subcarrierDetune") return " kHz";
  if (key == "burstSlipRecovery") return " s";
  if (key == "feedbackDriftSpeed") return " px/s";
  if (key == "footageSharpenThreshold") return " levels";
  return "";
}

int decimals(const ParamDesc& desc) {
  // Wider ranges get fewer places: 0 to 1 gives 3, 0 to 2 gives 2, 0 to 10 gives 1 and 0 to 100
  // gives none.
  const double range = desc.maximum - desc.minimum;
  if (range >= 100) return 0;
  if (range >= 10) return 1;
  if (range >= 2) return 2;
  return 3;
}

std::string option_at(const ParamDesc& desc, double value) {
  const double index = std::round(value);
  // Written as a negation so that a NaN also ends here, before the cast to an index.
  if (!(index >= 0) || index >= double(desc.options.size())) return "";
  return desc.options[std::size_t(index)];
}

std::string value_text(const ParamDesc& desc, double value) {
  switch (desc.kind) {
    case ParamKind::Toggle:
      return value != 0 ? "On" : "Off";
    case ParamKind::Choice: {
      const double index = std::round(value);
      // An index past the last option shows a dash, while a negative one falls through to
      // option_at and gives an empty text.
      if (index >= double(desc.options.size())) return "\u2014";
      return option_at(desc, value);
    }
    case ParamKind::Number:
    case ParamKind::TriggerTime:
      break;
  }
  std::string text = fixed(value, 6);
  // Zeros go only when there is a point, so 0.5 passes from "0.500000" to "0.5", and 2 from
  // "2.000000" to "2".
  if (text.find('.') != std::string::npos) {
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
  }
  return text;
}

std::string knob_text(const ParamDesc& desc, double value) {
  if (desc.key == "tapeGenerations") return option_at(desc, value);
  QLocale locale;
  // Clearing the flag asks for group separators, so 1234.5 reads "1,234.500" in a US English
  // locale.
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 3).toStdString();
}

std::string numeric_text(const ParamDesc& desc, double value) {
  return fixed(value, decimals(desc)) + unit(desc.key);
}

std::string trigger_text(const ParamDesc& desc, double value) {
  if (desc.key == "feedbackResetAt") return "Reset";
  // Negative values and NaN mean the trigger has no time to show; 12.34 gives "@12.3s" and a
  // cross.
  if (!(value >= 0)) return "Fire";
  return "@" + fixed(value, 1) + "s \u00d7";
}

std::string percent_text(double value) { return fixed(value * 100, 0) + "%"; }

GridColumns grid_columns(double available, double target, const std::vector<double>& legends) {
  constexpr double kGap = 8;
  const auto width_of = [&](int count) { return int((available - (count - 1) * kGap) / count); };
  // The target counts one gap with each column. With 300 available and a target of 100, 308 / 100
  // gives 3 columns of 94; a legend needing 100 then drops it to 2 columns of 146. One column is
  // the floor, even if a legend is wider than it.
  int count = std::max(1, int(std::floor((available + kGap) / target)));
  double widest = 0;
  for (const double need : legends) widest = std::max(widest, need);
  while (count > 1 && width_of(count) < widest) --count;
  return {count, width_of(count)};
}

}  // namespace ov_views::shell::inspector
