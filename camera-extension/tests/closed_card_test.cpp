// The closed card as drawn: its ground, bars and the two centred lines.
#include <gtest/gtest.h>

#include <cmath>

#include "closed_card.h"

namespace orvelune::camera {
namespace {

struct Rgb {
  int red, green, blue;
};

Rgb pixelAt(const PixelBuffer& card, int x, int row) {
  // Four bytes a pixel, stored as blue, green, red and alpha, hence the reversed order below.
  const std::uint8_t* p = card.row(std::uint32_t(row)) + x * 4;
  return {p[2], p[1], p[0]};
}

::testing::AssertionResult near(Rgb seen, Rgb wanted, int tolerance = 1) {
  // Each channel is compared by itself, so a large error in one cannot hide behind two exact ones.
  if (std::abs(seen.red - wanted.red) <= tolerance && std::abs(seen.green - wanted.green) <= tolerance &&
      std::abs(seen.blue - wanted.blue) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << seen.red << " " << seen.green << " " << seen.blue << " instead of "
                                       << wanted.red << " " << wanted.green << " " << wanted.blue;
}

// Each fraction times 255, rounded: 10.2 gives 10, 8.925 gives 9 and 7.65 gives 8.
constexpr Rgb kGround{10, 9, 8};  // 0.04, 0.035, 0.03

// The ink of the rows [top, bottom): what differs from the ground.
struct Ink {
  // The limits start inverted so that the first inked pixel replaces them all. A `right` still at
  // -1 therefore means that no ink was found.
  int left = 1920, right = -1, top = 1080, bottom = -1, brightest = 0;
};
Ink inkIn(const PixelBuffer& card, int top, int bottom) {
  Ink ink;
  for (int row = top; row < bottom; ++row) {
    for (int x = 0; x < 1920; ++x) {
      const Rgb seen = pixelAt(card, x, row);
      if (near(seen, kGround, 2)) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, row);
      ink.bottom = std::max(ink.bottom, row);
      ink.brightest = std::max(ink.brightest, seen.red);
    }
  }
  return ink;
}

class ClosedCard : public ::testing::Test {
 protected:
  // Drawn once and shared, so the tests must leave it unchanged. It may be null, which is why the
  // tests that use it assert that first.
  static void SetUpTestSuite() { card = drawClosedCard(cardFontFile()); }
  static void TearDownTestSuite() { card.reset(); }
  static PixelBufferRef card;
};
PixelBufferRef ClosedCard::card;

TEST_F(ClosedCard, IsA1080pPictureOnADarkGround) {
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->width, 1920u);
  EXPECT_EQ(card->height, 1080u);
  EXPECT_EQ(card->bytesPerRow, 7680u);
  EXPECT_EQ(card->pixelFormat, kPixelFormatBGRA);
  // Points clear of the bars and the text: both bottom corners, one below the subtitle and one far
  // to the left of the title.
  for (const auto& [x, row] : {std::pair{0, 1079}, {1919, 1079}, {960, 1000}, {30, 600}}) {
    EXPECT_TRUE(near(pixelAt(*card, x, row), kGround)) << x << "," << row;
    EXPECT_EQ(card->row(std::uint32_t(row))[x * 4 + 3], 255) << "opaque";
  }
}

TEST_F(ClosedCard, HasSevenBarsInItsTop38Percent) {
  ASSERT_NE(card, nullptr);
  const Rgb bars[7] = {{115, 115, 115}, {115, 115, 0}, {0, 115, 115}, {0, 115, 0},
                       {115, 0, 115},   {115, 0, 0},   {0, 0, 115}};
  for (int i = 0; i < 7; ++i) {
    // Bars are 1920 / 7 = 274.29 pixels wide, so the centres run from column 137 for bar 0 to 1782
    // for bar 6.
    const int centre = int((i + 0.5) * 1920 / 7);
    EXPECT_TRUE(near(pixelAt(*card, centre, 0), bars[i])) << "bar " << i;
    EXPECT_TRUE(near(pixelAt(*card, centre, 409), bars[i])) << "bar " << i;
    // The bars end at 410.4 rows: the next row is 0.4 bar, then the ground.
    const Rgb& bar = bars[i];
    // For the first bar, red is 0.4 × 115 + 0.6 × 10 = 52, and green and blue both round to 51.
    const Rgb edge{int(std::lround(0.4 * bar.red + 0.6 * kGround.red)),
                   int(std::lround(0.4 * bar.green + 0.6 * kGround.green)),
                   int(std::lround(0.4 * bar.blue + 0.6 * kGround.blue))};
    EXPECT_TRUE(near(pixelAt(*card, centre, 410), edge)) << "bar " << i;
    EXPECT_TRUE(near(pixelAt(*card, centre, 411), kGround)) << "bar " << i;
  }
  // Each bar reaches one pixel into the next, so no ground shows between
  // them: bar 1 starts at 274.29 over bar 0.
  EXPECT_TRUE(near(pixelAt(*card, 274, 100), {115, 115, 33}, 2));
  // Column 274 keeps 0.29 of bar 0, whose blue of 115 leaves 33 there. From column 275 on, bar 1
  // covers whole pixels.
  EXPECT_TRUE(near(pixelAt(*card, 275, 100), bars[1]));
  EXPECT_TRUE(near(pixelAt(*card, 1919, 100), bars[6]));
}

TEST_F(ClosedCard, CentresItsTitleAndDimmerSubtitleOnTheirBaselines) {
  ASSERT_NE(card, nullptr);
  // Without the font the card has no text, and the measurements below would fail with less telling
  // messages.
  ASSERT_FALSE(cardFontFile().empty()) << "the interface font is part of the source tree";
  // Baselines 388.8 and 291.6 from the bottom: rows 691.2 and 788.4.
  const Ink title = inkIn(*card, 560, 720);
  const Ink subtitle = inkIn(*card, 740, 820);
  EXPECT_EQ(inkIn(*card, 420, 560).right, -1) << "nothing between the bars and the title";
  EXPECT_EQ(inkIn(*card, 820, 1080).right, -1) << "nothing below the subtitle";

  // Capitals of 84 pixels sit on the baseline.
  EXPECT_NEAR(title.bottom, 691, 1);
  // The height from the top of the ink to the baseline must be less than the size of 84, but not
  // so small that the text was drawn at a wrong scale.
  EXPECT_GT(691 - title.top, 50);
  EXPECT_LT(691 - title.top, 84);
  // Half of 1920, with some room because the ink need not fill the text's full width evenly.
  EXPECT_NEAR((title.left + title.right) / 2.0, 960, 6);
  EXPECT_GT(title.right - title.left, 700);
  // 0.93 × 255 is 237.15.
  EXPECT_NEAR(title.brightest, 237, 2) << "0.93 at full strength";

  EXPECT_NEAR((subtitle.left + subtitle.right) / 2.0, 960, 6);
  EXPECT_GT(subtitle.right - subtitle.left, 600);
  EXPECT_GT(subtitle.bottom, 788) << "with descenders";
  // The title's 237 laid at 60 % over the ground's 10 gives 142.2 + 4 = 146.2, so 146.
  EXPECT_NEAR(subtitle.brightest, std::lround(0.6 * 237 + 0.4 * kGround.red), 2) << "at 60 %";
}

TEST_F(ClosedCard, WithoutItsFontKeepsTheGroundAndBars) {
  const PixelBufferRef plain = drawClosedCard("/nonexistent/font.ttf");
  ASSERT_NE(plain, nullptr);
  // Starts at row 420, below the bars that end at row 410, so ink found here could only be text.
  EXPECT_EQ(inkIn(*plain, 420, 1080).right, -1);
  EXPECT_TRUE(near(pixelAt(*plain, 100, 100), {115, 115, 115}));
}

}  // namespace
}  // namespace orvelune::camera
