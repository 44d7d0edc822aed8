/*
 * Checks the drawer's painting functions without a window, by reading the list of primitives each
 * one returns. Shapes are picked out by their index, so the tests fix the paint order and the
 * number of shapes as well as positions and colours. Expected positions are worked out from the
 * bounds passed in, with y growing downwards, so a higher value has a smaller y. Time is an
 * argument to the moving pictures, which makes each result repeatable.
 */
#include "ov_views/shell/modulation/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ov_model/model/modulator_wave.h"

namespace ov_views::shell::modulation::graphics {
namespace {

using Kind = Primitive::Kind;

TEST(WaveScope, WindowAndStrobing) {
  const Bounds b{0, 0, 96, 22};
  const struct {
    double rate;
    double fps;
    double window;
  } cases[] = {{40, 30, 0.8}, {0.01, 30, 20}, {100, 240, 0.2}, {1, 30, 2}, {15, 30, 0.2}};
  for (const auto& c : cases) {
    const WaveDescription w{0, c.rate, 1, true, 0, false};
    const auto picture = scope(b, 100, c.fps, 0, w);
    ASSERT_EQ(picture.size(), 3u) << c.rate;
    const auto& trace = picture[1];
    ASSERT_EQ(trace.points.size(), 97u);
    EXPECT_EQ(trace.stroke, 1.4);
    EXPECT_EQ(picture[0].color.a, 0.15);
    // The first sample sits one window back: the sampled sine at that time.
    const double tau0 = c.rate > c.fps / 2 ? std::floor((100 - c.window) * c.fps) / c.fps : 100 - c.window;
    const double expected = 11 - 8 * 1 * ov_model::modulator_wave(0, 81, c.rate, tau0);
    EXPECT_NEAR(trace.points[0].y, expected, 1e-9) << c.rate << "@" << c.fps;
    EXPECT_EQ(picture[2].quad.w, 6);
    EXPECT_EQ(picture[2].radius, 3);
  }
}

TEST(WaveScope, StillWavesDrawOnlyTheCentreLine) {
  for (const WaveDescription& w : {WaveDescription{0, 1, 0, true, 0, false}, WaveDescription{0, 1, 1, false, 0, false}}) {
    const auto picture = scope({0, 0, 96, 22}, 1, 30, 2, w);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].color.a, 0.5);
  }
  const auto small = scope({0, 0, 96, 22}, 1, 30, 0, {0, 1, 0.1, true, 0, false});
  const auto& trace = small[1].points;
  double top = 11;
  // The smallest y is the crest. A depth of 0.1 drawn to scale would reach only 10.2, while the
  // floor of 0.4 lifts it to 7.8. The tolerance allows for samples that straddle the peak.
  for (const auto& p : trace) top = std::min(top, p.y);
  EXPECT_NEAR(top, 11 - 8 * 0.4, 0.2) << "a small depth still shows at the floor amplitude";
  const auto lines = scope({0, 0, 96, 22}, 1, 30, 0, {0, 3, 1, true, 0.5, true});
  // This wave gets 241 points across the same 96 pixels where the plain ones get 97.
  EXPECT_EQ(lines[1].points.size(), 241u);
}

TEST(History, FillsFromTheRight) {
  Picture out;
  paint_history(out, {0, 0, 89, 26}, std::vector<double>{0.5}, std::nullopt, kSignal);
  EXPECT_TRUE(out.empty()) << "one value draws nothing";
  const std::vector<double> values(45, 2.0);
  // With a fill colour the area comes first and the line is painted over it. The 45 values sit one
  // pixel apart and end at the right edge, so the oldest is at 89 - 44 = 45 and the space to its
  // left stays empty.
  paint_history(out, {0, 0, 89, 26}, values, with_alpha(kSignal, 0.35), kSignal);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::Area);
  EXPECT_DOUBLE_EQ(out[1].points.front().x, 89 - 44);
  EXPECT_DOUBLE_EQ(out[1].points.back().x, 89);
  EXPECT_DOUBLE_EQ(out[1].points.back().y, 3) << "values are clamped to 1";
  EXPECT_EQ(out[1].stroke, 1.2);
}

TEST(ResponseScope, StatusHidesTheTraceExceptSilence) {
  const std::vector<double> values(10, 0.2);
  EXPECT_EQ(response_scope({0, 0, 80, 22}, values, "NO SOUND", true).size(), 1u);
  // Silence keeps all three shapes, whereas the missing sound above leaves a single one.
  const auto silent = response_scope({0, 0, 80, 22}, values, "SILENT", true);
  EXPECT_EQ(silent.size(), 3u);
  EXPECT_EQ(silent[0].color.a, 0.5);
  EXPECT_EQ(response_scope({0, 0, 80, 22}, values, "NO BEAT YET", true).size(), 3u) << "a beat route still listens";
  EXPECT_EQ(response_scope({0, 0, 80, 22}, values, std::nullopt, false)[0].color.a, 0.2);
}

TEST(AmountSliderPaint, GrowsFromTheCentre) {
  const auto centre = amount_slider({0, 0, 120, 24}, 0.5, true);
  ASSERT_EQ(centre.size(), 3u) << "depth 0: no fill";
  EXPECT_DOUBLE_EQ(centre[1].quad.x, 60);
  EXPECT_DOUBLE_EQ(centre[2].quad.x, 57) << "the thumb sits on the tick";
  const auto left = amount_slider({0, 0, 120, 24}, 0.25, false);
  ASSERT_EQ(left.size(), 4u);
  // The fill runs from the setting to the centre tick. The numbers fit a travel inset by 6 at both
  // ends: 6 + 0.25 × 108 = 33, and 60 - 33 = 27 wide.
  EXPECT_DOUBLE_EQ(left[1].quad.x, 33);
  EXPECT_DOUBLE_EQ(left[1].quad.w, 27);
  EXPECT_EQ(left[2].color, (Hsla{0.1, 0.050505, 0.2475, 1}));
}

TEST(SweepBar, SweptRangeAndMarker) {
  const Bounds b{10, 0, 100, 6};
  const struct {
    Sweep sweep;
    std::size_t quads;
    // The marker is given by its left edge, one pixel before the base: a base of 0.5 lies at 60,
    // so 59. In the first case the swing is 0.5 × 0.4 / 2 = 0.1 either side, hence 50 to 70. In
    // the last the marker would start at 9 and is held at 10, and the empty range is still drawn
    // one pixel wide.
    double from, to, marker;
  } cases[] = {
      // A wave swings either side of its base.
      {{0, 1, 0.4, 0.5, 0.5, false}, 3, 10 + 40, 10 + 60, 10 + 49},
      // A sound pushes one way; a negative depth pulls below, stopped at the minimum.
      {{0, 1, 1, 0.25, -0.5, true}, 3, 10, 10 + 25, 10 + 24},
      // Off: only the track and the base.
      {{0, 1, 1, 0.25, 0, true}, 2, 0, 0, 10 + 24},
      // A range without width neither divides by zero nor leaves the bar.
      {{2, 2, 0, 2, 0.5, false}, 3, 10, 11, 10},
  };
  for (const auto& c : cases) {
    const auto picture = sweep_bar(b, c.sweep);
    ASSERT_EQ(picture.size(), c.quads);
    EXPECT_EQ(picture.front().color, with_alpha(kSignal, 0.08));
    // With two shapes there is no range between track and marker, so the from and to of the off
    // case are not read.
    if (c.quads == 3) {
      EXPECT_NEAR(picture[1].quad.x, c.from, 1e-9);
      EXPECT_NEAR(picture[1].quad.x + picture[1].quad.w, c.to, 1e-9);
    }
    EXPECT_NEAR(picture.back().quad.x, c.marker, 1e-9);
    for (const auto& p : picture) EXPECT_TRUE(std::isfinite(p.quad.x) && std::isfinite(p.quad.w));
  }
}

TEST(AudioScope, RawReadingOverTheShapedOne) {
  const std::vector<double> values(90, 0.5);
  const auto picture = audio_scope({0, 0, 89, 30}, values, values, std::nullopt, false);
  // The raw line comes last, so it is painted over the shaped one.
  ASSERT_EQ(picture.size(), 4u) << "baseline, area, shaped line, raw line";
  EXPECT_EQ(picture.back().color, (Hsla{0, 0, 1.0, 0.6}));
  EXPECT_EQ(audio_scope({0, 0, 89, 30}, values, values, "NO SOUND", true).size(), 1u);
}

TEST(RecipePreview, MovesWithTime) {
  const Bounds b{0, 0, 96, 24};
  for (std::size_t recipe = 0; recipe < 3; ++recipe) {
    const auto picture = recipe_preview(b, recipe, 0.25);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].points.size(), 97u);
    EXPECT_DOUBLE_EQ(picture[0].stroke, 1.4);
  }
  // The flicker is struck at every half second and has died away just before the next.
  EXPECT_NEAR(recipe_preview(b, 1, 1.0)[0].points[48].y, 12 - 9, 1e-9);
  // The time stops just short of 1.5 because at 1.5 itself the next strike would be back at full
  // height.
  EXPECT_NEAR(recipe_preview(b, 1, 1.4999999)[0].points[48].y, 12, 1e-6);
  // The glow breathes between 0.45 and 1 of its swing.
  EXPECT_NEAR(recipe_preview(b, 0, 3.0)[0].points[24].y, 12 - 9 * 0.45, 1e-9);
  // Point 24 is a quarter of the way across. At full swing it rises 9 above the centre line at 12,
  // to 3, and at the weakest only to 7.95.
  EXPECT_NEAR(recipe_preview(b, 0, 1.0)[0].points[24].y, 12 - 9, 1e-9);
}

}  // namespace
}  // namespace ov_views::shell::modulation::graphics
