/*
 * Checks the idle screen, its card and the card cache by sampling pixels at places given in canvas
 * points and by counting draws. The card has two pixels a point and the screen four, so screenX
 * and screenY serve the screen only, while differingPoints and the tear test convert card pixels
 * themselves. Each test makes its own cache, so that no draw counts or cards carry over between
 * tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "orvelune/idle/idle_card.h"

namespace orvelune::idle {
namespace {

using Pixel = std::array<int, 4>;

// Does not check bounds: x and y must lie inside the image, whose rows follow each other without
// padding.
Pixel at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Canvas points (y up) to pixels of the enlarged screen: four a point.
std::uint32_t screenX(double x) { return std::uint32_t(std::floor(x * 4)); }
// The canvas is 270 points high, so y 256 gives row 56 and y 240 row 120: the higher point has the
// smaller row.
std::uint32_t screenY(double y) { return std::uint32_t(std::floor((270 - y) * 4)); }

// The tolerance is inclusive and applies to each channel by itself, alpha too.
bool near(const Pixel& p, const Pixel& q, int tolerance = 1) {
  for (int c = 0; c < 4; ++c) {
    if (std::abs(p[c] - q[c]) > tolerance) return false;
  }
  return true;
}

const Pixel kBackground{4, 5, 8, 255};

// Whether every pixel of the screen rectangle (points) is background.
bool blank(const RgbaImage& screen, double left, double bottom, double right, double top) {
  // Rows run from top to bottom because y is flipped; the right and lower ends are left out. A
  // rectangle without area counts as blank.
  for (std::uint32_t y = screenY(top); y < screenY(bottom); ++y) {
    for (std::uint32_t x = screenX(left); x < screenX(right); ++x) {
      if (!near(at(screen, x, y), kBackground)) return false;
    }
  }
  return true;
}

// Pixels (card pixels) where two cards differ, as canvas point rows.
std::vector<std::pair<double, double>> differingPoints(const RgbaImage& a, const RgbaImage& b) {
  // Both cards must have the same size, as b is read at a's positions. Each pixel is reported by
  // its centre: pixel (40, 328) becomes the point (20.25, 105.75).
  std::vector<std::pair<double, double>> points;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    for (std::uint32_t x = 0; x < a.width; ++x) {
      if (at(a, x, y) != at(b, x, y)) points.emplace_back((x + 0.5) / 2, 270 - (y + 0.5) / 2);
    }
  }
  return points;
}

// A tear above 4 is held to 4 and noGlitch forces it to 0, while the flag itself is kept. The
// cache test below builds on both.
TEST(IdleCardState, NormalisesTheTear) {
  struct Case {
    IdleCardState in;
    std::uint32_t glitch;
  } cases[] = {
      {{.glitch = 9}, 4},
      {{.glitch = 4}, 4},
      {{.glitch = 2}, 2},
      {{.noGlitch = true, .glitch = 3}, 0},
  };
  for (const Case& c : cases) {
    const IdleCardState out = normalised(c.in);
    EXPECT_EQ(out.glitch, c.glitch) << c.in.glitch;
    EXPECT_EQ(out.noGlitch, c.in.noGlitch);
  }
}

TEST(IdleScreen, IsFullSizeWithCoarsePixels) {
  IdleCardCache cache;
  const auto screen = idleScreen({.blink = true, .focus = kFocusOpenFile, .glitch = 2}, cache);
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->width, 1920u);
  ASSERT_EQ(screen->height, 1080u);
  // One card pixel covers two by two screen pixels, so each step looks at one block. Width and
  // height are even, which keeps x + 1 and y + 1 inside the image.
  for (std::uint32_t y = 0; y < screen->height; y += 2) {
    for (std::uint32_t x = 0; x < screen->width; x += 2) {
      const Pixel p = at(*screen, x, y);
      ASSERT_EQ(p[3], 255) << x << "," << y;
      ASSERT_TRUE(p == at(*screen, x + 1, y) && p == at(*screen, x, y + 1) && p == at(*screen, x + 1, y + 1))
          << "block at " << x << "," << y;
    }
  }
  for (const auto& [x, y] : {std::pair{0u, 0u}, {1919u, 0u}, {0u, 1079u}, {1919u, 1079u}}) {
    EXPECT_EQ(at(*screen, x, y), kBackground) << x << "," << y;
  }
}

TEST(IdleScreen, ColourBarsSpanTheTextBetweenWordmarkAndSubtitle) {
  IdleCardCache cache;
  const auto screen = idleScreen({}, cache);
  ASSERT_NE(screen, nullptr);
  const std::array<Pixel, 7> bars{{{191, 191, 191, 255},
                                   {191, 191, 0, 255},
                                   {0, 191, 191, 255},
                                   {0, 191, 0, 255},
                                   {191, 0, 191, 255},
                                   {191, 0, 0, 255},
                                   {0, 0, 191, 255}}};
  const double left = 146.3337531486146;
  // Seven equal bars share 262 points, about 37.43 points or 150 screen pixels each.
  const double width = 262.0 / 7;
  // The rows of the bar strip, taken from the first bar's centre column.
  const std::uint32_t column = screenX(left + width / 2);
  std::uint32_t top = 0, bottom = 0;
  for (std::uint32_t y = 0; y < screen->height; ++y) {
    if (!near(at(*screen, column, y), bars[0])) continue;
    // Row 0 doubles as the mark for nothing found yet, which the assertion after the loop rejects.
    if (top == 0) top = y;
    bottom = y;
  }
  ASSERT_NE(top, 0u);
  // Four points; the bars' edges fall between pixels.
  EXPECT_GE(bottom - top + 1, 14u);
  EXPECT_LE(bottom - top + 1, 16u);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    // Each bar is sampled at its centre and half a point inside both edges. Half a point is two
    // screen pixels, or one card pixel, enough to stay clear of a column blended with the
    // neighbouring bar.
    for (const double x : {left + width * double(i) + 0.5, left + width * (double(i) + 0.5),
                           left + width * double(i + 1) - 0.5}) {
      for (std::uint32_t y = top + 1; y < bottom; ++y) {
        ASSERT_TRUE(near(at(*screen, screenX(x), y), bars[i])) << "bar " << i << " at x " << x << " row " << y;
      }
    }
  }
  EXPECT_TRUE(near(at(*screen, screenX(left - 1), (top + bottom) / 2), kBackground));
  EXPECT_TRUE(near(at(*screen, screenX(left + 263), (top + bottom) / 2), kBackground));

  // The wordmark's baseline lies ten points above the bars, the subtitle's
  // capitals six points below them (round letters overshoot a little).
  const auto inkRows = [&](std::uint32_t from, std::uint32_t to, int step) {
    // Gives the first row with ink in the direction of step, or to when there is none. A step of
    // -1 works on the unsigned row by wrapping, and since the loop ends on equality, to must lie
    // in the direction of step.
    for (std::uint32_t y = from; y != to; y += step) {
      for (std::uint32_t x = screenX(left); x < screenX(left + 262); ++x) {
        if (!near(at(*screen, x, y), kBackground, 3)) return y;
      }
    }
    return to;
  };
  // Both searches start three rows away from the bars, so that a blended row at the strip's edge
  // is not taken for text.
  const std::uint32_t wordmarkBottom = inkRows(top - 3, top - 80, -1);
  const std::uint32_t subtitleTop = inkRows(bottom + 3, bottom + 60, 1);
  // Ten points less the strip's own four leave six, so 24 rows are expected from the bars' top row
  // up to the wordmark, give or take three.
  EXPECT_NEAR(double(top) - double(wordmarkBottom), 4 * (10 - 4), 3) << "wordmark baseline to bar top";
  EXPECT_NEAR(double(subtitleTop) - double(bottom), 4 * 6, 3) << "bar bottom to subtitle capitals";
}

TEST(IdleScreen, ClockShowsOnlyInTheOnPhase) {
  IdleCardCache cache;
  const auto off = idleScreen({.blink = false}, cache);
  const auto on = idleScreen({.blink = true}, cache);
  ASSERT_NE(off, nullptr);
  ASSERT_NE(on, nullptr);
  EXPECT_TRUE(blank(*off, 400, 240, 460, 256));
  EXPECT_FALSE(blank(*on, 400, 240, 460, 256));
  // The other corners do not blink.
  EXPECT_FALSE(blank(*off, 20, 240, 80, 256));
  EXPECT_FALSE(blank(*off, 400, 12, 460, 28));
}

TEST(IdleCard, TearRedrawsTwoBandsOfTheTornKey) {
  // The bands are indices into six equal strips of the key, which reaches from y 66 to 106,
  // counted upwards. Each is 40 / 6 points high, so band 1 spans about 72.67 to 79.33.
  struct Case {
    std::uint32_t focus;
    std::uint32_t glitch;
    double keyLeft, keyWidth;
    std::array<int, 2> bands;
    bool fringes;
  } cases[] = {
      {kFocusNone, 1, 20, 120, {0, 4}, false},
      {kFocusOpenFile, 3, 20, 120, {1, 3}, true},
      // The split falls in the top band, above the label.
      {kFocusLiveInput, 2, 145, 130, {2, 5}, false},
      {kFocusInstallPlugins, 3, 280, 180, {1, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    const auto whole = drawIdleCard({.focus = c.focus});
    // Only the tear differs from the whole card, so every changed pixel comes from it.
    const auto torn = drawIdleCard({.focus = c.focus, .glitch = c.glitch});
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(torn, nullptr);
    const auto changed = differingPoints(*whole, *torn);
    ASSERT_FALSE(changed.empty());
    for (const auto& [x, y] : changed) {
      ASSERT_GE(x, c.keyLeft);
      ASSERT_LE(x, c.keyLeft + c.keyWidth);
      // Pixels cut by a band's edge may change in part.
      const auto inBand = [&](int band) { return y > 66 + band * 40.0 / 6 - 0.5 && y < 66 + (band + 1) * 40.0 / 6 + 0.5; };
      ASSERT_TRUE(inBand(c.bands[0]) || inBand(c.bands[1])) << "y " << y;
    }
    // Only a focused key splits its label into red and blue fringes.
    bool fringe = false;
    // In card pixels the key covers rows 328 to 407, two a point.
    for (std::uint32_t y = (270 - 106) * 2; y < (270 - 66) * 2; ++y) {
      for (std::uint32_t x = std::uint32_t(c.keyLeft * 2); x < std::uint32_t((c.keyLeft + c.keyWidth) * 2); ++x) {
        const Pixel p = at(*torn, x, y);
        // Red must lead both green and blue by more than 40, so grey label edges do not count. The
        // red fringe alone decides.
        if (p[0] > p[1] + 40 && p[0] > p[2] + 40) fringe = true;
      }
    }
    EXPECT_EQ(fringe, c.fringes);
  }
  // Drawing without a cache must normalise the state as well.
  EXPECT_EQ(drawIdleCard({.focus = kFocusOpenFile, .glitch = 9})->pixels,
            drawIdleCard({.focus = kFocusOpenFile, .glitch = 4})->pixels);
}

TEST(IdleCardCache, KeepsSixteenCardsByNormalisedState) {
  IdleCardCache cache;
  ASSERT_NE(cache.card({.noGlitch = true, .glitch = 3}), nullptr);
  EXPECT_EQ(cache.draws(), 1u);
  cache.card({.noGlitch = true});
  EXPECT_EQ(cache.draws(), 1u) << "cached under tear 0";
  cache.card({.noGlitch = true, .glitch = 1});
  EXPECT_EQ(cache.draws(), 1u);
  cache.card({.glitch = 9});
  cache.card({.glitch = 4});
  EXPECT_EQ(cache.draws(), 2u) << "tear 9 is tear 4";

  // A fresh cache starts the counts at zero for the sixteen states of four focuses and four tears.
  IdleCardCache fresh;
  std::vector<IdleCardState> states;
  for (std::uint32_t focus = 0; focus < 4; ++focus) {
    for (std::uint32_t glitch = 0; glitch < 4; ++glitch) states.push_back({.focus = focus, .glitch = glitch});
  }
  for (const IdleCardState& state : states) fresh.card(state);
  EXPECT_EQ(fresh.size(), 16u);
  // The second pass adds no draws, which shows that all sixteen cards were still held.
  for (const IdleCardState& state : states) fresh.card(state);
  EXPECT_EQ(fresh.draws(), 16u);
  // Blink is false in the sixteen states, so this is a new one and makes the seventeenth draw. It
  // leaves a single card, and asking for the first state again makes the eighteenth.
  fresh.card({.blink = true});
  EXPECT_EQ(fresh.size(), 1u) << "the seventeenth state empties the cache first";
  fresh.card(states.front());
  EXPECT_EQ(fresh.draws(), 18u) << "the first state is drawn again";
}

}  // namespace
}  // namespace orvelune::idle
