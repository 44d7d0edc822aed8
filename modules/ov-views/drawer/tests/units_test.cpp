/*
 * Checks the text put after modulation values: the unit chosen from a parameter's key, a rate per
 * second or per picture, and a response setting scaled into its display unit. Each test walks a
 * table of inputs and exact strings, so spacing and rounding are pinned too.
 */
#include "ov_views/shell/modulation/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ov_views::shell::modulation::units {
namespace {

// Near misses matter here: "mod7Rate" has a unit but "mod" has none, and "ringHueNegative" gets
// degrees while "ringHuePos" doesn't.
TEST(UnitSuffix, ByKey) {
  const struct {
    const char* key;
    std::string_view suffix;
  } cases[] = {
      {"mod7Rate", " Hz"},
      {"mod1Rate", " Hz"},
      {"mod", ""},
      {"hue", "\u00b0"},
      {"tvl", ""},
      {"ringXHuePositive", "\u00b0"},
      {"ringHueNegative", "\u00b0"},
      {"ringHuePos", ""},
      {"screenSize", "\""},
      {"chromaDelay", " ns"},
      {"echoDelay", " \u00b5s"},
      {"footageSharpenThreshold", " levels"},
      {"flicker", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(suffix(c.key), c.suffix) << c.key;
}

// Decimals fit the value before rounding: 0.999 keeps two and reads 1.00, and 9.99 keeps one and
// reads 10.0, while an exact 10 has none.
TEST(UnitRate, PerSecondAndPerPicture) {
  const struct {
    bool per_line;
    double rate;
    const char* text;
  } cases[] = {
      {false, 0.25, "0.25 Hz"}, {false, 0.999, "1.00 Hz"}, {false, 2.5, "2.5 Hz"},   {false, 9.99, "10.0 Hz"},
      {false, 10, "10 Hz"},     {false, 120, "120 Hz"},    {false, 12.25, "12.25 Hz"}, {true, 2.5, "2.5 /pic"},
      {true, 12, "12 /pic"},    {true, 12.25, "12.25 /pic"},
  };
  for (const auto& c : cases) EXPECT_EQ(rate(c.per_line, c.rate), c.text) << c.rate;
  EXPECT_TRUE(rate(false, std::nan("")).ends_with(" Hz")) << "a NaN rate still carries its unit";
}

// The value is multiplied by the scale, rounded, then stripped of trailing zeros: 0.0125 × 1000
// gives 12.5. A tiny negative such as -0.001 must read 0, without a minus sign.
TEST(UnitResponse, TrimsAndScales) {
  const struct {
    const char* field;
    const char* unit;
    double value;
    double scale;
    const char* text;
  } cases[] = {
      {"Gain", "\u00d7", 0.999, 1, "1 \u00d7"},
      {"Gain", "\u00d7", 1.5, 1, "1.5 \u00d7"},
      {"Gain", "\u00d7", 2, 1, "2 \u00d7"},
      {"Gate", "%", -0.001, 1, "0 %"},
      {"Attack", "ms", 2, 1000, "2000 ms"},
      {"Attack", "ms", 0.0125, 1000, "12.5 ms"},
      // Stored in single precision.
      {"Release", "ms", double(0.15f), 1000, "150 ms"},
      {"Attack", "ms", double(0.005f), 1000, "5 ms"},
      {"Smooth", "ms", double(0.3f), 500, "150 ms"},
      {"BPM", "BPM", 120, 1, "120 BPM"},
      {"BPM", "BPM", 120.26, 1, "120.3 BPM"},
      {"Smooth", "s", 0.126, 1, "0.13 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(response(c.field, c.unit, c.value, c.scale), c.text) << c.value;
}

}  // namespace
}  // namespace ov_views::shell::modulation::units
