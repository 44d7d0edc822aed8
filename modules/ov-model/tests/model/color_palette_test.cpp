// Colours, palettes and gradients: the keys each editor addresses, gradient
// sampling and editing, the parameter changes of a gradient and the swatch
// colours of each palette mode.
#include <gtest/gtest.h>

#include <cmath>

#include "ov_model/model/bank.h"
#include "ov_model/model/color_palette.h"

namespace ov_model {
namespace {

// Compares each channel within 1e-9, since conversions between HSV and RGB leave rounding errors.
// The text names the failing case.
void expect_rgb(Rgb actual, Rgb expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-9) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-9) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-9) << what;
}

GradientStop stop(std::uint64_t id, double position, double hue, double saturation = 1, double value = 1) {
  return {id, position, hue, saturation, value};
}

// The keys are plain strings, so a misspelt one would compile and fail only when used. Looking up
// each key catches that here, and the fixed counts catch keys that were dropped or added.
TEST(ColorKeys, EveryKeyAnEditorAddressesIsAParameter) {
  EXPECT_EQ(palette_keys(PaletteSource::Colorizer).size(), 32u);
  EXPECT_EQ(palette_keys(PaletteSource::Synth).size(), 23u);
  EXPECT_EQ(gradient_keys(PaletteSource::Synth).size(), 18u);
  std::vector<std::string> keys = palette_keys(PaletteSource::Colorizer);
  for (const std::string& key : palette_keys(PaletteSource::Synth)) keys.push_back(key);
  for (const char* hue : {"keyMatteHue", "keyChromaHue", "keyBorderHue"})
    for (const std::string& key : ColorSource::parameter(hue)->keys()) keys.push_back(key);
  for (const std::string& key : keys) EXPECT_TRUE(ParamId::from_key(key)) << key;
}

TEST(ColorKeys, PaletteColoursFollowTheMode) {
  struct Case {
    PaletteSource palette;
    std::uint32_t mode;
    bool second;
    ColorSource expected;
  };
  // All cases pass 3 as the last argument, but only the synth's gradient mode shows it, by
  // choosing the third stop and the label "Color 3". In colorizer mode 1 the second colour still
  // resolves to the main colorizer hue.
  const Case cases[] = {
      {PaletteSource::Synth, 1, false, {"synthGradient3Hue", "synthGradient3Saturation", "synthGradient3Value", "Color 3"}},
      {PaletteSource::Synth, 0, false, {"synthHue", "synthSaturation", "synthValue", "Spectrum"}},
      {PaletteSource::Colorizer, 4, true,
       {"colorizerHue2", "colorizerDuotoneBSaturation", "colorizerDuotoneBValue", "Color B"}},
      {PaletteSource::Colorizer, 3, false,
       {"colorizerHue", "colorizerGradientSaturation", "colorizerGradientValue", "Palette start"}},
      {PaletteSource::Colorizer, 1, true, {"colorizerHue", "colorizerSaturation", "colorizerValue", "Palette start"}},
  };
  for (const Case& c : cases) EXPECT_EQ(palette_color(c.palette, c.mode, c.second, 3), c.expected) << c.expected.label;
  EXPECT_EQ(ColorSource::parameter("keyChromaHue")->label, "Key color");
  // This key belongs to a palette, so it gives no single-parameter source, unlike the hue of the
  // chroma key above.
  EXPECT_FALSE(ColorSource::parameter("colorizerHue"));
}

TEST(ColorGradient, SamplesTheShorterWayRoundInHsvAndStraightInRgb) {
  // The stops are stored in reverse order of position, so sampling has to order them itself. From
  // 170 to −170 the shorter way is 20 degrees, with 180 in the middle.
  ColorGradient gradient{{stop(1, 1, -170), stop(2, 0, 170)}, true};
  // 170 to −170 passes through 180 (cyan), not through 0 (red).
  expect_rgb(gradient.sample(0.5), {0, 1, 1}, "hsv");
  // Mixing red and blue channel by channel gives half of each. The shorter way in HSV would pass
  // through −60 instead and give full magenta, so the result tells the two spaces apart.
  gradient = {{stop(1, 0, 0), stop(2, 1, 240)}, false};
  expect_rgb(gradient.sample(0.5), {0.5, 0, 0.5}, "rgb");
  expect_rgb(gradient.sample(-3), {1, 0, 0}, "before the first stop");
  expect_rgb(gradient.sample(1), {0, 0, 1}, "at the last stop");
  expect_rgb(ColorGradient{{stop(1, 0.4, 120)}, true}.sample(0.9), {0, 1, 0}, "one stop");
  expect_rgb(ColorGradient{}.sample(0.5), {0, 0, 0}, "no stops");
}

TEST(ColorGradient, AddingAndRemovingStops) {
  const ColorGradient three{{stop(1, 0, 0), stop(2, 0.5, 120), stop(3, 1, 200)}, true};
  // Removing the middle stop renumbers the rest: the stop with hue 200 had id 3 and now has id 2.
  // Ids therefore can't be kept across an edit.
  const ColorGradient removed = three.removing(2);
  ASSERT_EQ(removed.stops.size(), 2u);
  EXPECT_EQ(removed.stops[0].id, 1u);
  EXPECT_EQ(removed.stops[1].id, 2u);
  EXPECT_EQ(removed.stops[1].hue, 200);
  EXPECT_EQ(removed.removing(1), removed);  // two stops stay

  // The position 1.7 is limited to 1, and the new stop takes the colour already found there. Its
  // hue of 200 reads back as 200 − 360 = −160.
  const ColorGradient four = three.adding(1.7);
  ASSERT_EQ(four.stops.size(), 4u);
  EXPECT_EQ(four.stops[3].id, 4u);
  EXPECT_EQ(four.stops[3].position, 1);
  // The colour there, its hue read back within −180 … 180.
  EXPECT_NEAR(four.stops[3].hue, -160, 1e-9);
  EXPECT_NEAR(four.stops[3].saturation, 1, 1e-12);
  // Four stops are the maximum, so adding another returns the gradient unchanged.
  EXPECT_EQ(four.adding(0.25), four);

  // The ends of the range count as borders of a gap: the stretch from 0.6 to 1 has its middle at
  // 0.8. The stretch from 0.2 to 0.6 is nominally just as wide, yet the later one is expected.
  EXPECT_DOUBLE_EQ((ColorGradient{{stop(1, 0.6, 0), stop(2, 0.2, 0)}, true}).largest_gap_midpoint(), 0.8);
}

TEST(ColorGradient, ChangesOnlyForTwoToFourFiniteStops) {
  const ColorGradient two{{stop(1, 0.9, 30, 0.5, 0.25), stop(2, 0.1, 200)}, false};
  const auto changes = gradient_changes(PaletteSource::Colorizer, two);
  ASSERT_TRUE(changes);
  EXPECT_EQ(changes->at("colorizer"), 5);
  // The count parameter holds a choice, not the number of stops: two stops are stored as 0. The
  // space is 0 because the gradient mixes in RGB.
  EXPECT_EQ(changes->at("colorizerGradientCount"), 0);
  EXPECT_EQ(changes->at("colorizerGradientSpace"), 0);
  // Stops keep their stored order, not their positions.
  EXPECT_EQ(changes->at("colorizerGradient1Position"), 0.9);
  EXPECT_EQ(changes->at("colorizerGradient1Saturation"), 0.5);
  EXPECT_EQ(changes->at("colorizerGradient2Hue"), 200);
  // Only stops that exist produce changes, so the parameters of a third stop are left alone.
  EXPECT_FALSE(changes->contains("colorizerGradient3Hue"));
  EXPECT_EQ(gradient_changes(PaletteSource::Synth, ColorGradient{two.stops, true})->at("synthPalette"), 1);

  ColorGradient five = two;
  for (std::uint64_t id = 3; id <= 5; ++id) five.stops.push_back(stop(id, 0.5, 0));
  ColorGradient not_finite = two;
  not_finite.stops[1].value = NAN;
  // Each gradient breaks one rule: five stops are too many, one has a NaN value and one has a
  // single stop. Refusal means no changes at all, not a partial set.
  for (const ColorGradient& refused : {five, not_finite, ColorGradient{{stop(1, 0, 0)}, true}})
    EXPECT_FALSE(gradient_changes(PaletteSource::Synth, refused));
}

TEST(ColorPalette, SwatchColoursOfEachMode) {
  // Fields not set here keep the defaults of ColorPalette, and the expected colours depend on
  // them. Changing a default can therefore fail these cases without any change to the sampling.
  ColorPalette off;
  off.mix = 0.3;
  ColorPalette solarize;
  solarize.colorizer_mode = 2;
  ColorPalette gradient;
  gradient.colorizer_mode = 3;
  ColorPalette bands;
  bands.colorizer_mode = 1;
  bands.band_count = 4;
  bands.band_softness = 0.5;
  ColorPalette duotone;
  duotone.colorizer_mode = 4;
  duotone.hue_b = 120;
  duotone.saturation_b = 0.5;
  duotone.value_b = 0.6;
  ColorPalette spectrum;
  spectrum.synth = true;
  spectrum.hue_a = 10;
  struct Case {
    const char* name;
    // Refers to the palettes declared above, which must outlive the table; a change to one of them
    // after this point would reach its cases.
    const ColorPalette& palette;
    double t;
    Rgb expected;
  };
  // Solarize rises and falls again: 0.25 gives 0.5, and the end gives black. That makes the
  // clamped case readable, since 7 becomes 1 and gives 0. For the soft bands, 0.45 × 4 = 1.8 puts
  // t late in the second of four bands, near its edge.
  const Case cases[] = {
      {"off keeps the grey", off, 0.4, {0.4, 0.4, 0.4}},
      {"solarize", solarize, 0.25, {0.5, 0.5, 0.5}},
      {"gradient", gradient, 1, {1, 0.1, 0.91}},
      {"soft bands", bands, 0.45, {0.1045, 0.69905, 0.49005}},
      {"duotone second band", duotone, 0.75, {1, 0.27836199430904, 0.27836199430904}},
      {"duotone shadows", duotone, 0.25, {0.05277795744130, 0.05277795744130, 0.01086605006144}},
      {"spectrum", spectrum, 0.5, {0.06, 0.6, 0.366}},
      {"t is clamped", solarize, 7, {0, 0, 0}},
  };
  for (const Case& c : cases) expect_rgb(c.palette.sample(c.t), c.expected, c.name);
}

TEST(ColorConversions, HueWrapsIntoHalfTurns) {
  // Black has no hue or saturation of its own, so both are expected to be 0 and not NaN.
  EXPECT_EQ(rgb_to_hsv({0, 0, 0}), (Hsv{0, 0, 0}));
  const Hsv magenta = rgb_to_hsv({1, 0, 1});
  // Magenta lies at 300 degrees, which becomes −60 in the range of half turns. The next check
  // takes −60 back to the same colour.
  EXPECT_DOUBLE_EQ(magenta.hue, -60);
  expect_rgb(hsv_to_rgb(-60, 1, 1), {1, 0, 1}, "negative hue");
  // A hue that isn't a number is treated as 0, which is red.
  expect_rgb(hsv_to_rgb(NAN, 1, 1), {1, 0, 0}, "no hue");
}

}  // namespace
}  // namespace ov_model
