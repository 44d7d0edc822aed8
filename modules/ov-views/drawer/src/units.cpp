#include "ov_views/shell/modulation/units.h"

#include "ov_ui/numeric/numeric_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace ov_views::shell::modulation::units {
namespace {

constexpr std::string_view kDegree = "\u00b0";

constexpr std::array<std::pair<std::string_view, std::string_view>, 37> kSuffixes{{
    {"tilt", kDegree},
    {"burstPhase", kDegree},
    {"feedbackHue", kDegree},
    {"colorizerHue", kDegree},
    {"rasterRotate", kDegree},
    {"shutterAngle", kDegree},
    {"feedbackRotate", kDegree},
    {"feedbackDriftDirection", kDegree},
    {"lfoRate", " Hz"},
    {"wobbleSpeed", " Hz"},
    {"refreshRate", " Hz"},
    {"flickerRate", " Hz"},
    {"burstSlipRate", " Hz"},
    {"subcarrierDetune", " kHz"},
    {"ringFrequency", " MHz"},
    {"echoDelay", " \u00b5s"},
    {"chromaDelay", " ns"},
    {"rollingReadout", " ms"},
    {"burstSlipRecovery", " s"},
    {"frameHold", " fr"},
    {"footageExposureMemory", " fr"},
    {"pllTime", " lines"},
    {"scanlines", " lines"},
    {"resolution", " TVL"},
    {"feedbackDiffuse", " px"},
    {"feedbackInputBlur", " px"},
    {"footageSharpenRadius", " px"},
    {"feedbackDriftSpeed", " px/s"},
    {"maskPitch", " mm"},
    {"screenSize", "\""},
    {"exposure", " st"},
    {"preExposure", " st"},
    {"footageGain", " st"},
    {"cameraExposure", " st"},
    {"echoTaps", " taps"},
    {"adcBits", " bits"},
    {"footageSharpenThreshold", " levels"},
}};

}  // namespace

std::string_view suffix(std::string_view key) {
  if (key.size() == 3) return key == "hue" ? kDegree : std::string_view{};
  if (key.size() > 3 && key.starts_with("mod") && key.ends_with("Rate")) return " Hz";
  if (key.size() >= 11 && key.starts_with("ring") && (key.ends_with("HuePositive") || key.ends_with("HueNegative")))
    return kDegree;
  for (const auto& [name, unit] : kSuffixes)
    if (name == key) return unit;
  return {};
}

std::string fixed(double value, int decimals) { return ov_ui::numeric::fixed(value, decimals); }

std::string shortest(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc{}) return fixed(value, 6);
  return std::string(buffer, end);
}

std::string rate(bool per_line, double rate) {
  if (per_line) {
    if (rate < 10) return fixed(rate, 1) + " /pic";
    return shortest(rate) + " /pic";
  }
  if (rate < 1) return fixed(rate, 2) + " Hz";
  if (rate < 10) return fixed(rate, 1) + " Hz";
  return shortest(rate) + " Hz";
}

namespace {

// Settings come from single-precision storage, good for about seven
// digits: 0.15 s arrives as 0.15000000596 and must read 150 ms.
double single_precision(double v) {
  if (v == 0 || !std::isfinite(v)) return v;
  const double factor = std::pow(10.0, 5 - std::floor(std::log10(std::abs(v))));
  return std::round(v * factor) / factor;
}

}  // namespace

std::string response(std::string_view field, std::string_view unit, double value, double scale) {
  const double v = value * scale;
  std::string text;
  if (scale >= 500) {
    text = shortest(single_precision(v));
  } else {
    text = fixed(v, field == "BPM" ? 1 : 2);
    if (text.find('.') != std::string::npos) {
      while (text.ends_with('0')) text.pop_back();
      if (text.ends_with('.')) text.pop_back();
    }
    if (text == "-0") text = "0";
  }
  text += ' ';
  text += unit;
  return text;
}

}  // namespace ov_views::shell::modulation::units
