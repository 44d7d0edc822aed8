/*
 * Checks the glyph recipes as plain data, without drawing them: each is a list of strokes, fills
 * and boxes in a unit square whose y grows downwards. One test holds every kind to the same
 * limits, others pin the shapes of the zoom glyphs and the gear, and one covers the line width
 * that goes with a font weight.
 */
#include "ov_ui/deck/glyph_recipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

namespace ov_ui::deck::glyph {
namespace {

TEST(GlyphLineWidth, StepsAtTheWeights) {
  // A step belongs to the weight it starts at: 599.9 still gives 0.1, while 600 gives 0.12. At
  // size 20 and weight 650 the line is 2.4 wide.
  const std::pair<float, double> cases[] = {{100, 0.1},  {599.9f, 0.1}, {600, 0.12}, {650, 0.12}, {699.9f, 0.12},
                                            {700, 0.14}, {799, 0.14},   {800, 0.17}, {900, 0.17}};
  for (const auto& [weight, factor] : cases) EXPECT_DOUBLE_EQ(glyph_line_width(20, weight), 20 * factor) << weight;
}

TEST(GlyphRecipe, EveryKindDrawsInsideTheUnitSquare) {
  for (std::size_t i = 0; i < kGlyphKindCount; ++i) {
    // The cast relies on the kinds being numbered from 0 without holes.
    const auto kind = GlyphKind(i);
    const auto& recipe = glyph_recipe(kind);
    EXPECT_FALSE(recipe.empty()) << glyph_kind_name(kind);
    auto inside = [&](Point p) {
      EXPECT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1) << glyph_kind_name(kind) << " " << p.x << "," << p.y;
    };
    for (const auto& element : recipe) {
      if (const auto* stroke = std::get_if<GlyphStroke>(&element)) {
        EXPECT_GE(stroke->points.size(), 2u) << glyph_kind_name(kind);
        for (const Point p : stroke->points) inside(p);
      } else if (const auto* fill = std::get_if<GlyphFill>(&element)) {
        // A fill is a triangle or a quadrilateral.
        EXPECT_TRUE(fill->points.size() == 3 || fill->points.size() == 4) << glyph_kind_name(kind);
        for (const Point p : fill->points) inside(p);
      } else {
        const auto& box = std::get<GlyphBox>(element);
        inside(box.from);
        inside(box.to);
        // The strict comparison rules out boxes without area and fixes from as the upper left
        // corner.
        EXPECT_LT(box.from.x, box.to.x);
        EXPECT_LT(box.from.y, box.to.y);
      }
    }
  }
  EXPECT_EQ(glyph_kind_name(GlyphKind::Plus), "Plus");
}

TEST(GlyphRecipe, ZoomOutIsZoomInWithoutTheVerticalBar) {
  const auto& in = glyph_recipe(GlyphKind::ZoomIn);
  const auto& out = glyph_recipe(GlyphKind::ZoomOut);
  ASSERT_EQ(in.size(), out.size() + 1);
  // The extra bar must be the last element and a stroke; std::get throws for anything else. Equal
  // x at both ends makes it vertical.
  const auto& bar = std::get<GlyphStroke>(in.back()).points;
  EXPECT_EQ(bar.front().x, bar.back().x);
}

TEST(GlyphRecipe, GearHasEightFlatTeethAndAHub) {
  const auto& gear = glyph_recipe(GlyphKind::Gear);
  ASSERT_EQ(gear.size(), 2u);
  const auto& outer = std::get<GlyphStroke>(gear[0]).points;
  const auto& hub = std::get<GlyphStroke>(gear[1]).points;
  // Eight teeth with four corners each make 32 points, and the last point repeats the first to
  // close the outline. The hub is closed the same way, with 16 sides.
  ASSERT_EQ(outer.size(), 33u);
  ASSERT_EQ(hub.size(), 17u);
  EXPECT_NEAR(outer.front().x, outer.back().x, 1e-12);
  EXPECT_NEAR(outer.front().y, outer.back().y, 1e-12);
  int tips = 0;
  // Leaves out the closing point, which would count a tip twice. Each tooth has two corners at
  // radius 0.44 and two at 0.34, hence 16 tips.
  for (std::size_t k = 0; k < 32; ++k) {
    const double r = std::hypot(outer[k].x - 0.5, outer[k].y - 0.5);
    if (std::abs(r - 0.44) < 1e-9)
      ++tips;
    else
      EXPECT_NEAR(r, 0.34, 1e-9);
  }
  EXPECT_EQ(tips, 16);
  // Clockwise on screen: the second point lies below the first (y down).
  EXPECT_GT(outer[1].y, outer[0].y);
  for (const Point p : hub) EXPECT_NEAR(std::hypot(p.x - 0.5, p.y - 0.5), 0.15, 1e-12);
}

}  // namespace
}  // namespace ov_ui::deck::glyph
