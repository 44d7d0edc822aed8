/*
 * Formats numbers for the drawer's readouts and finds the unit that belongs to a setting's key.
 * Units come from a few name patterns first and then from a table. The number texts share one
 * rounding helper and differ in how many decimals they keep and whether trailing zeros are
 * removed.
 */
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

// Each unit brings its own leading space, because the degree and inch signs stand directly after
// the number. The array size must grow with the rows, or the table does not compile.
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
  // Covers numbered keys without a row for each: "mod2Rate" starts with "mod" and ends with
  // "Rate", so it gives " Hz".
  if (key.size() > 3 && key.starts_with("mod") && key.ends_with("Rate")) return " Hz";
  if (key.size() >= 11 && key.starts_with("ring") && (key.ends_with("HuePositive") || key.ends_with("HueNegative")))
    return kDegree;
  for (const auto& [name, unit] : kSuffixes)
    if (name == key) return unit;
  return {};
}

std::string fixed(double value, int decimals) { return ov_ui::numeric::fixed(value, decimals); }

namespace {

// A fixed-point text without the zeros that say nothing: 1.50 is 1.5, 2.00
// is 2, -0 is 0.
std::string trimmed(std::string text) {
  // Zeros are removed only after a decimal point; without this test "100" would become "1".
  if (text.find('.') != std::string::npos) {
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
  }
  // A small negative number can round to "-0.00", which the steps above cut to "-0".
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

std::string readable(double value) {
  if (!std::isfinite(value)) {
    char buffer[16];
    // Writes infinities and NaN as words such as "inf", which fit the buffer.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string();
  }
  // Settings arrive in single precision, good for about seven digits; a
  // readout shows four of them, or the whole part of a larger number.
  const double size = std::abs(value);
  // The limits apply before rounding: 12.5 is set with two decimals and trimmed to "12.5", 250.25
  // gets one decimal and 1234.5 none.
  return trimmed(fixed(value, size < 100 ? 2 : (size < 1000 ? 1 : 0)));
}

std::string rate(bool per_line, double rate) {
  if (per_line) {
    // Below 10 the zero stays, as in "2.0 /pic", so the text keeps its form while the value moves;
    // from 10 on readable trims it.
    if (rate < 10) return fixed(rate, 1) + " /pic";
    return readable(rate) + " /pic";
  }
  if (rate < 1) return fixed(rate, 2) + " Hz";
  if (rate < 10) return fixed(rate, 1) + " Hz";
  return readable(rate) + " Hz";
}

std::string response(std::string_view field, std::string_view unit, double value, double scale) {
  const double v = value * scale;
  // A large scale, such as 1000 from seconds to milliseconds, gives big numbers that need fewer
  // decimals: 0.15 becomes 150.
  std::string text = scale >= 500 ? readable(v) : trimmed(fixed(v, field == "BPM" ? 1 : 2));
  text += ' ';
  text += unit;
  return text;
}

}  // namespace ov_views::shell::modulation::units
