#include "ov_ui/deck/text_fit.h"

#include <gtest/gtest.h>

namespace ov_ui::deck {
namespace {

struct FitCase {
  float natural;
  float min_scale;
  float available;
  float box;
  float scale;
};

TEST(DeckTextFit, DefiniteWidthShrinksDownToTheFloor) {
  const FitCase cases[] = {
      {100, 0.8f, 120, 100, 1},                              // room to spare: natural width, full size
      {100, 0.8f, 100, 100, 1},  {100, 0.8f, 90, 90, 0.9f},  // shrinks to fit
      {100, 0.8f, 50, 80, 0.8f},                             // no further than the floor
      {100, 1, 50, 100, 1},                                  // never shrinks
      {0, 0.5f, 40, 0, 1},                                   // empty text
  };
  for (const auto& c : cases) {
    const float box = measure_width(c.natural, c.min_scale, c.available);
    EXPECT_FLOAT_EQ(box, c.box) << c.natural << " in " << c.available;
    EXPECT_FLOAT_EQ(fit_scale(c.natural, box, c.min_scale), c.scale) << c.natural << " in " << c.available;
  }
}

TEST(DeckTextFit, ContentMeasures) {
  EXPECT_FLOAT_EQ(measure_width(100, 0.8f, MinContent{}), 80);
  EXPECT_FLOAT_EQ(measure_width(100, 0.8f, MaxContent{}), 100);
}

TEST(DeckTextFit, SqueezedBelowTheFloorKeepsTheFloorScale) {
  // A parent may force a box narrower than the measure allowed; the text then
  // overflows (and is clipped) rather than shrinking past min_scale.
  EXPECT_FLOAT_EQ(fit_scale(100, 30, 0.8f), 0.8f);
  EXPECT_FLOAT_EQ(fit_scale(100, 30, 1), 1);
}

TEST(DeckTextFit, BaselineCentresAscentAndDescent) {
  EXPECT_FLOAT_EQ(centred_baseline(0, 10, 8, 2), 8);
  EXPECT_FLOAT_EQ(centred_baseline(5, 30, 8, 2), 5 + 10 + 8);
}

}  // namespace
}  // namespace ov_ui::deck
