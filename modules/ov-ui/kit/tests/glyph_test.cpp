/*
 * Paints glyphs into small images and measures their ink: where it lies, how thick its lines are,
 * and in which pixels two glyphs differ. The painter is checked through glyph_image, mostly by the
 * bounds of what it drew; the icon widget is checked for its colour under each finish. The fixture
 * is used only there, since painting alone needs no theme.
 */
#include "ov_ui/deck/glyph.h"

#include <gtest/gtest.h>

#include <QImage>

#include "kit_testing.h"
#include "ov_ui/deck/palette.h"

namespace ov_ui::deck::glyph {
namespace {

using GlyphTest = testing::KitTest;
using testing::draw;
using testing::ink_bounds;

// Hands the whole canvas to the painter as the glyph's rectangle, so a canvas that is not square
// also shows how the glyph is fitted.
QImage glyph_image(QSize canvas, GlyphKind kind, float weight = 500) {
  return draw(canvas,
              [&](QPainter& p) { paint_glyph(p, QRectF(QPointF(0, 0), QSizeF(canvas)), kind, weight, Qt::black); });
}

TEST(PaintGlyph, EveryKindDrawsInItsSquare) {
  for (std::size_t i = 0; i < kGlyphKindCount; ++i) {
    const auto kind = GlyphKind(i);
    const QRect ink = ink_bounds(glyph_image({40, 40}, kind));
    EXPECT_FALSE(ink.isEmpty()) << glyph_kind_name(kind);
    // Round ends reach at most half a line (2 px) past the recipe's points.
    EXPECT_TRUE(QRect(-2, -2, 44, 44).contains(ink)) << glyph_kind_name(kind);
  }
}

TEST(PaintGlyph, AWideCanvasDrawsInItsLeftSquare) {
  for (const GlyphKind kind : {GlyphKind::Plus, GlyphKind::Stop, GlyphKind::Close}) {
    const QRect ink = ink_bounds(glyph_image({20, 10}, kind));
    EXPECT_FALSE(ink.isEmpty());
    // On 20 by 10 the left square has the columns 0 to 9, and the ink must equal that of a plain
    // 10 by 10 canvas.
    EXPECT_LE(ink.right(), 9) << glyph_kind_name(kind);
    EXPECT_EQ(ink, ink_bounds(glyph_image({10, 10}, kind))) << glyph_kind_name(kind);
  }
}

TEST(PaintGlyph, NothingAtSizeZero) {
  EXPECT_TRUE(ink_bounds(glyph_image({20, 0}, GlyphKind::Plus)).isEmpty());
  // The canvas is real this time and only the rectangle is empty. At weight 800 a line with round
  // ends would leave a clear dot if it were drawn at all.
  const QImage dot =
      draw({4, 4}, [](QPainter& p) { paint_glyph(p, QRectF(2, 2, 0, 0), GlyphKind::Stop, 800, Qt::black); });
  EXPECT_TRUE(ink_bounds(dot).isEmpty());
}

TEST(PaintGlyph, HeavierWeightsDrawThickerLines) {
  // The horizontal bar of Plus, measured across at x = 30 on a 100 px
  // square: its coverage adds up to the line width.
  const auto thickness = [](float weight) {
    const QImage image = glyph_image({100, 100}, GlyphKind::Plus, weight);
    double rows = 0;
    // The column at x = 30 passes left of the upright bar, which at its thickest reaches 8.5 px to
    // each side of 50. Partly covered edge pixels add their share.
    for (int y = 0; y < 100; ++y) rows += qAlpha(image.pixel(30, y)) / 255.0;
    return rows;
  };
  EXPECT_NEAR(thickness(500), 10, 0.2);
  EXPECT_NEAR(thickness(650), 12, 0.2);
  // The width goes in steps: just below 700 it is still 12 px, and at 700 it jumps to 14.
  EXPECT_NEAR(thickness(699.9f), 12, 0.2);
  EXPECT_NEAR(thickness(700), 14, 0.2);
  EXPECT_NEAR(thickness(800), 17, 0.2);
}

TEST(PaintGlyph, ZoomOutIsZoomInWithoutTheVerticalBar) {
  const QImage in = glyph_image({50, 50}, GlyphKind::ZoomIn);
  const QImage out = glyph_image({50, 50}, GlyphKind::ZoomOut);
  QRect differs;
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 50; ++x) {
      // Grows the rectangle around each differing pixel. On the 50 px square the bar runs at x =
      // 20 from y = 12 to 28; with 2.5 px added all round it covers 17.5 to 22.5 and 9.5 to 30.5.
      if (in.pixel(x, y) != out.pixel(x, y)) differs |= QRect(x, y, 1, 1);
    }
  }
  // The bar from (0.4, 0.24) to (0.4, 0.56), 5 px wide with round ends.
  EXPECT_TRUE(QRect(17, 9, 7, 22).contains(differs))
      << differs.x() << "," << differs.y() << " " << differs.width() << "x" << differs.height();
  EXPECT_FALSE(differs.isEmpty());
}

TEST_F(GlyphTest, IconsUseTheFinishInkUnlessGivenAColour) {
  Theme::set_finish(Finish::Silver);
  EXPECT_EQ(GlyphIcon({std::nullopt, 16, 700, GlyphKind::Play}).ink(), legend_ink(Finish::Silver));
  Theme::set_finish(Finish::Black);
  GlyphIcon icon({std::nullopt, 16, 700, GlyphKind::Play});
  EXPECT_EQ(icon.ink(), paint::rgba(0.89, 0.885, 0.865));
  EXPECT_EQ(icon.size(), QSize(16, 16));
  icon.set({Qt::red, 16, 700, GlyphKind::Play});
  EXPECT_EQ(icon.ink(), QColor(Qt::red));
  const QImage image = testing::render(icon);
  // A point well inside the triangle, where no edge smoothing thins the colour.
  EXPECT_EQ(testing::pixel(image, 6, 8), QColor(Qt::red));
  // The finish is global and would outlive this test.
  Theme::set_finish(Finish::Silver);
}

}  // namespace
}  // namespace ov_ui::deck::glyph
