/*
 * Checks the deck text widget against real font metrics and rendered pixels. Since glyph widths
 * depend on the face in use, the tests compare widgets with each other or with their own natural
 * width instead of fixed pixel counts. A widget gets its size from a layout or a direct resize, is
 * rendered, and is then asked for its scale or for the bounds of its ink.
 */
#include "ov_ui/deck/deck_text.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "kit_testing.h"

namespace ov_ui::deck {
namespace {

using DeckTextTest = testing::KitTest;
using testing::ink_bounds;
using testing::render;

constexpr DeckFont kLegend{10.5f, 600, 100, false};

// The values fill Props by position, so their order must match its fields. The last one is the
// glow, absent unless a test sets it.
DeckText::Props props(const QString& text, DeckFont font = kLegend, float tracking = 0, float min_scale = 1) {
  return {text, font, Qt::black, tracking, min_scale, std::nullopt};
}

TEST_F(DeckTextTest, TrackingAddsToEveryGlyph) {
  const float plain = DeckText(props("ABCDE")).natural_width();
  EXPECT_GT(plain, 20);
  // Five glyphs with a tracking of 2 add 10, not 8: the last glyph gets its tracking too.
  EXPECT_NEAR(DeckText(props("ABCDE", kLegend, 2)).natural_width() - plain, 10, 1e-3);
  EXPECT_FLOAT_EQ(deck_text_width("ABCDE", kLegend, 2), DeckText(props("ABCDE", kLegend, 2)).natural_width());
}

TEST_F(DeckTextTest, TabularFiguresShareTheWidestAdvance) {
  const DeckFont proportional{30, 600, 100, false};
  DeckFont tabular = proportional;
  tabular.tabular = true;
  const char* const runs[] = {"0000", "1111", "2222", "3333", "4444", "5555", "6666", "7777", "8888", "9999"};
  float narrowest = 1e9f;
  float widest = 0;
  for (const char* digits : runs) {
    narrowest = std::min(narrowest, deck_text_width(digits, proportional, 0));
    widest = std::max(widest, deck_text_width(digits, proportional, 0));
  }
  // Without a visible difference between proportional figures, the tabular checks below would
  // prove nothing.
  EXPECT_GT(widest - narrowest, 1) << "proportional figures differ in this face";
  const float tabular_width = deck_text_width("0000", tabular, 0);
  EXPECT_GE(tabular_width, widest - 0.5f);
  for (const char* digits : runs) EXPECT_NEAR(deck_text_width(digits, tabular, 0), tabular_width, 1e-3) << digits;
  // Both strings have five figures and the same two separators in the same places, so a changing
  // time keeps its width.
  EXPECT_NEAR(deck_text_width("12:34.5", tabular, 0), deck_text_width("88:88.8", tabular, 0), 1e-3);
  // Letters keep their own advances.
  EXPECT_FLOAT_EQ(deck_text_width("ABC", tabular, 0), deck_text_width("ABC", proportional, 0));
}

TEST_F(DeckTextTest, BoxShrinksDownToTheFloorAndTheFontWithIt) {
  const float natural = DeckText(props("SHRINKING LEGEND")).natural_width();
  struct Case {
    float min_scale;
    double offered;  // fraction of W
    float scale;
  };
  // For a natural width of 100 the offers are 150, 90, 50 and 50, and the boxes come out at 100,
  // 90, 80 and 100.
  const Case cases[] = {{0.8f, 1.5, 1}, {0.8f, 0.9, 0.9f}, {0.8f, 0.5, 0.8f}, {1, 0.5, 1}};
  for (const auto& c : cases) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* text = new DeckText(props("SHRINKING LEGEND", kLegend, 0, c.min_scale));
    layout->addWidget(text);
    // The stretch takes up the spare room, so the text is not laid out wider than it asks to be.
    layout->addStretch();
    const int offered = int(std::floor(natural * c.offered));
    // A window is never narrower than its layout's minimum: offering less
    // gets the floor.
    row.resize(offered, 20);
    row.show();
    const float expected_box = std::min(std::ceil(natural), std::max(std::ceil(natural * c.min_scale), float(offered)));
    EXPECT_NEAR(text->width(), expected_box, 1) << c.min_scale << " in " << offered;
    (void)render(*text);
    // The scale follows the width the layout really gave, which is in whole pixels. That allows a
    // tight tolerance here and needs a wider one against the nominal scale below.
    EXPECT_NEAR(text->scale(), std::min(1.0f, std::max(c.min_scale, float(text->width()) / natural)), 1e-4);
    EXPECT_NEAR(text->scale(), c.scale, 0.02) << c.min_scale << " in " << offered;
  }
}

TEST_F(DeckTextTest, SqueezedBelowItsFloorTheTextIsClippedNotShrunk) {
  DeckText text(props("NEVER SHRINKS"));
  const QSize hint = text.sizeHint();
  // With no layout around it, the widget can be made narrower than its minimum size hint.
  text.resize(hint.width() / 2, hint.height());
  const QImage image = render(text);
  // min_scale is 1 here, so the glyphs keep their full size although only half the width is left.
  EXPECT_FLOAT_EQ(text.scale(), 1);
  // Ink up to the clipped edge.
  EXPECT_GE(ink_bounds(image).right(), hint.width() / 2 - 3);
}

TEST_F(DeckTextTest, EmptyTextIsZeroWideAndOneLineHigh) {
  DeckText text(props(""));
  EXPECT_EQ(text.natural_width(), 0);
  EXPECT_EQ(text.sizeHint(), QSize(0, int(std::ceil(deck_line_height(kLegend.size)))));
  EXPECT_EQ(text.minimumSizeHint().width(), 0);
}

TEST_F(DeckTextTest, LineIsCentredInATallBox) {
  DeckText tight(props("HEIGHT"));
  tight.resize(tight.sizeHint());
  DeckText tall(props("HEIGHT"));
  tall.resize(tight.width(), 40);
  const QRect in_tight = ink_bounds(render(tight));
  const QRect in_tall = ink_bounds(render(tall));
  ASSERT_FALSE(in_tight.isEmpty());
  // Half of the extra height goes above the line, give or take a pixel of rounding.
  EXPECT_NEAR(in_tall.top() - in_tight.top(), (40 - tight.height()) / 2.0, 1);
  EXPECT_EQ(in_tall.height(), in_tight.height());
}

TEST_F(DeckTextTest, GlowHaloesTheGlyphs) {
  auto glowing = props("GLOW", {14, 600, 70, false});
  glowing.glow = TextGlow{QColor(0, 255, 255, 128), 4};
  DeckText plain(props("GLOW", {14, 600, 70, false}));
  DeckText halo(glowing);
  // The extra 10 px leave room for the halo, and equal sizes let the two images be compared pixel
  // by pixel.
  plain.resize(plain.sizeHint() + QSize(10, 10));
  halo.resize(plain.size());
  const QImage without = render(plain);
  const QImage with = render(halo);
  int haloed = 0;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      // Counts pixels that only the halo reaches: clear without the glow, painted with it.
      if (qAlpha(without.pixel(x, y)) == 0 && qAlpha(with.pixel(x, y)) > 0) {
        ++haloed;
        EXPECT_EQ(qRed(with.pixel(x, y)), 0) << "the halo takes the glow colour";
      }
    }
  }
  EXPECT_GT(haloed, 20);
}

TEST_F(DeckTextTest, TrackingSpreadsGlyphsByTheScale) {
  // At scale 0.5 a tracking of 2 spreads the glyphs 1 px per step: five
  // glyphs' ink reaches 4 px further than without tracking.
  auto tracked = props("IIIII", kLegend, 2, 0.5f);
  DeckText spread(tracked);
  DeckText packed(props("IIIII", kLegend, 0, 0.5f));
  // Half the natural width asks for a scale of 0.5, which the min_scale of 0.5 just permits.
  // Cutting to whole pixels can leave the box slightly narrower.
  spread.resize(int(spread.natural_width() / 2), spread.sizeHint().height());
  packed.resize(int(packed.natural_width() / 2), packed.sizeHint().height());
  const QRect spread_ink = ink_bounds(render(spread));
  const QRect packed_ink = ink_bounds(render(packed));
  EXPECT_NEAR(spread.scale(), 0.5, 0.02);
  EXPECT_NEAR(packed.scale(), 0.5, 0.02);
  // Tracking after the last glyph carries no ink, so only four of the five steps show. Ink bounds
  // are whole pixels, hence the tolerance of about one.
  EXPECT_NEAR(spread_ink.width() - packed_ink.width(), 4 * 2 * spread.scale(), 1.01);
}

}  // namespace
}  // namespace ov_ui::deck
