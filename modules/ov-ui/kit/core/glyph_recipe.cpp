/*
 * Describes each glyph as strokes, fills and boxes in a unit square whose y grows downward. The
 * whole table is built once, on the first glyph_recipe() call, and read by the glyph kind's
 * number. The names sit in a second table indexed the same way, so the enum, the recipes and the
 * names have to keep one order. Line thickness is not part of a recipe's strokes;
 * glyph_line_width() derives it from an edge length and a weight.
 */
#include "ov_ui/deck/glyph_recipe.h"

#include <cmath>
#include <numbers>

namespace ov_ui::deck::glyph {
// Short helper names: kept apart from other files' helpers in a batched build.
namespace recipes {

using Recipe = std::vector<GlyphElement>;

// Points are listed in drawing order and nothing closes the line here: a closed outline repeats
// its first point, as Sidebar's frame does.
GlyphStroke stroke(std::vector<Point> points) { return {std::move(points)}; }
// Fills list each corner once, without returning to the first; Play is three points.
GlyphFill fill(std::vector<Point> points) { return {std::move(points)}; }
GlyphBox box(Point from, Point to) { return {from, to}; }
// A circle of diameter `diameter` about `centre`, filled or as a ring.
GlyphBox disc(Point centre, double diameter, bool ring) {
  // A square whose corner radius is half its side is a circle: centre (0.2, 0.5) and diameter 0.16
  // give the box from (0.12, 0.42) to (0.28, 0.58) with radius 0.08.
  const double r = diameter / 2;
  return {{centre.x - r, centre.y - r}, {centre.x + r, centre.y + r}, r, ring, 1};
}
// Outlined, so the Sliders tracks are cut to leave it clear: the first stops at 0.24, the handle
// spans 0.25 to 0.43, and the track resumes at 0.44.
GlyphBox knob(Point from, Point to) { return {from, to, 0.025, true, 0.7}; }

// Eight flat teeth around a hub: radius 0.44 on two of every four points,
// 0.34 on the others; clockwise on screen, closed.
Recipe gear() {
  std::vector<Point> outer;
  // 33 points for 32 steps of 11.25 degrees: the last, at 360 degrees, falls on the first and
  // closes the outline.
  for (int k = 0; k <= 32; ++k) {
    const double theta = k * 11.25 * std::numbers::pi / 180;
    // Points 0 and 1 lie on a tooth, 2 and 3 in the gap, then the pattern repeats; 32 steps make
    // eight teeth.
    const double r = k % 4 < 2 ? 0.44 : 0.34;
    outer.push_back({0.5 + r * std::cos(theta), 0.5 + r * std::sin(theta)});
  }
  std::vector<Point> inner;
  for (int k = 0; k <= 16; ++k) {
    const double theta = k * 22.5 * std::numbers::pi / 180;
    inner.push_back({0.5 + 0.15 * std::cos(theta), 0.5 + 0.15 * std::sin(theta)});
  }
  return {stroke(std::move(outer)), stroke(std::move(inner))};
}

Recipe zoom(bool plus) {
  // The lens box is 0.64 wide with radius 0.32, so it is a circle about (0.4, 0.4). The handle
  // starts at 0.65, just outside the rim, which crosses the diagonal near 0.626.
  Recipe recipe{GlyphBox{{0.08, 0.08}, {0.72, 0.72}, 0.32, true, 1}, stroke({{0.65, 0.65}, {0.92, 0.92}}),
                stroke({{0.24, 0.4}, {0.56, 0.4}})};
  if (plus) recipe.push_back(stroke({{0.4, 0.24}, {0.4, 0.56}}));
  return recipe;
}

// Rows must follow the order of GlyphKind, since lookup is by position alone and the labels are
// not checked. A row too few would still compile and leave the last kind with an empty recipe.
std::array<Recipe, kGlyphKindCount> build_recipes() {
  return {{
      /* ChevronLeft */ {stroke({{0.64, 0.18}, {0.36, 0.5}, {0.64, 0.82}})},
      /* ChevronRight */ {stroke({{0.36, 0.18}, {0.64, 0.5}, {0.36, 0.82}})},
      /* ChevronUp */ {stroke({{0.18, 0.64}, {0.5, 0.36}, {0.82, 0.64}})},
      /* ChevronDown */ {stroke({{0.18, 0.36}, {0.5, 0.64}, {0.82, 0.36}})},
      /* Play */ {fill({{0.22, 0.12}, {0.86, 0.5}, {0.22, 0.88}})},
      /* Pause */ {box({0.22, 0.14}, {0.40, 0.86}), box({0.60, 0.14}, {0.78, 0.86})},
      /* ToStart */ {box({0.12, 0.16}, {0.24, 0.84}), fill({{0.88, 0.16}, {0.3, 0.5}, {0.88, 0.84}})},
      /* ToEnd */ {box({0.76, 0.16}, {0.88, 0.84}), fill({{0.12, 0.16}, {0.7, 0.5}, {0.12, 0.84}})},
      /* StepBack */ {fill({{0.7, 0.16}, {0.12, 0.5}, {0.7, 0.84}}), box({0.78, 0.16}, {0.90, 0.84})},
      /* StepForward */ {box({0.10, 0.16}, {0.22, 0.84}), fill({{0.3, 0.16}, {0.88, 0.5}, {0.3, 0.84}})},
      /* Loop */
      {stroke({{0.15, 0.44}, {0.15, 0.3}, {0.25, 0.2}, {0.82, 0.2}}), fill({{0.65, 0.03}, {0.9, 0.2}, {0.65, 0.37}}),
       stroke({{0.85, 0.56}, {0.85, 0.7}, {0.75, 0.8}, {0.18, 0.8}}), fill({{0.35, 0.63}, {0.1, 0.8}, {0.35, 0.97}})},
      /* Sidebar */
      {stroke({{0.14, 0.18}, {0.86, 0.18}, {0.86, 0.82}, {0.14, 0.82}, {0.14, 0.18}}),
       stroke({{0.38, 0.18}, {0.38, 0.82}})},
      /* Collapse */
      {stroke({{0.1, 0.1}, {0.4, 0.4}}), stroke({{0.4, 0.16}, {0.4, 0.4}, {0.16, 0.4}}),
       stroke({{0.9, 0.9}, {0.6, 0.6}}), stroke({{0.6, 0.84}, {0.6, 0.6}, {0.84, 0.6}})},
      /* More */ {disc({0.2, 0.5}, 0.16, false), disc({0.5, 0.5}, 0.16, false), disc({0.8, 0.5}, 0.16, false)},
      /* Check */ {stroke({{0.18, 0.54}, {0.42, 0.78}, {0.84, 0.24}})},
      /* Cut */
      {disc({0.24, 0.24}, 0.26, true), disc({0.24, 0.76}, 0.26, true), stroke({{0.34, 0.32}, {0.82, 0.83}}),
       stroke({{0.34, 0.68}, {0.82, 0.17}})},
      /* Sliders */
      {stroke({{0.1, 0.2}, {0.24, 0.2}}), stroke({{0.44, 0.2}, {0.9, 0.2}}), knob({0.25, 0.12}, {0.43, 0.28}),
       stroke({{0.1, 0.5}, {0.56, 0.5}}), stroke({{0.76, 0.5}, {0.9, 0.5}}), knob({0.57, 0.42}, {0.75, 0.58}),
       stroke({{0.1, 0.8}, {0.32, 0.8}}), stroke({{0.52, 0.8}, {0.9, 0.8}}), knob({0.33, 0.72}, {0.51, 0.88})},
      /* ZoomIn */ zoom(true),
      /* ZoomOut */ zoom(false),
      /* Eject */ {fill({{0.5, 0.12}, {0.88, 0.6}, {0.12, 0.6}}), box({0.12, 0.72}, {0.88, 0.86})},
      /* Duplicate */
      {stroke({{0.36, 0.28}, {0.36, 0.06}, {0.9, 0.06}, {0.9, 0.72}, {0.64, 0.72}}),
       stroke({{0.1, 0.28}, {0.64, 0.28}, {0.64, 0.94}, {0.1, 0.94}, {0.1, 0.28}})},
      /* Live */
      {box({0.46, 0.46}, {0.54, 0.54}), stroke({{0.3, 0.28}, {0.22, 0.5}, {0.3, 0.72}}),
       stroke({{0.7, 0.28}, {0.78, 0.5}, {0.7, 0.72}}), stroke({{0.12, 0.12}, {0.04, 0.5}, {0.12, 0.88}}),
       stroke({{0.88, 0.12}, {0.96, 0.5}, {0.88, 0.88}})},
      /* Monitor */
      {stroke({{0.08, 0.16}, {0.92, 0.16}, {0.92, 0.72}, {0.08, 0.72}, {0.08, 0.16}}),
       stroke({{0.5, 0.72}, {0.5, 0.92}}), stroke({{0.3, 0.92}, {0.7, 0.92}})},
      /* Stop */ {box({0.18, 0.18}, {0.82, 0.82})},
      /* Close */ {stroke({{0.2, 0.2}, {0.8, 0.8}}), stroke({{0.8, 0.2}, {0.2, 0.8}})},
      /* PopOut */
      {stroke({{0.48, 0.12}, {0.12, 0.12}, {0.12, 0.88}, {0.88, 0.88}, {0.88, 0.52}}),
       stroke({{0.42, 0.58}, {0.9, 0.1}, {0.58, 0.1}}), stroke({{0.9, 0.1}, {0.9, 0.42}})},
      /* Gear */ gear(),
      /* Trash */
      {stroke({{0.16, 0.24}, {0.84, 0.24}}), stroke({{0.35, 0.24}, {0.35, 0.1}, {0.65, 0.1}, {0.65, 0.24}}),
       stroke({{0.24, 0.24}, {0.28, 0.9}, {0.72, 0.9}, {0.76, 0.24}}), stroke({{0.42, 0.4}, {0.42, 0.72}}),
       stroke({{0.58, 0.4}, {0.58, 0.72}})},
      /* Folder */
      {stroke({{0.08, 0.84}, {0.08, 0.16}, {0.4, 0.16}, {0.5, 0.3}, {0.92, 0.3}, {0.92, 0.84}, {0.08, 0.84}})},
      /* Camera */ {box({0.04, 0.2}, {0.62, 0.8}), fill({{0.66, 0.38}, {0.96, 0.2}, {0.96, 0.8}, {0.66, 0.62}})},
      /* Swap */ {stroke({{0.32, 0.1}, {0.1, 0.3}, {0.9, 0.3}}), stroke({{0.68, 0.9}, {0.9, 0.7}, {0.1, 0.7}})},
      /* WindowFrame */
      {stroke({{0.08, 0.14}, {0.92, 0.14}, {0.92, 0.86}, {0.08, 0.86}, {0.08, 0.14}}),
       stroke({{0.08, 0.32}, {0.92, 0.32}})},
      /* Plus */ {stroke({{0.18, 0.5}, {0.82, 0.5}}), stroke({{0.5, 0.18}, {0.5, 0.82}})},
  }};
}

// Same order as the rows above; a name left out would shift those after it and leave the last one
// empty.
constexpr std::string_view kKindNames[kGlyphKindCount] = {
    "ChevronLeft", "ChevronRight", "ChevronUp", "ChevronDown", "Play",        "Pause", "ToStart", "ToEnd",   "StepBack",
    "StepForward", "Loop",         "Sidebar",   "Collapse",    "More",        "Check", "Cut",     "Sliders", "ZoomIn",
    "ZoomOut",     "Eject",        "Duplicate", "Live",        "Monitor",     "Stop",  "Close",   "PopOut",  "Gear",
    "Trash",       "Folder",       "Camera",    "Swap",        "WindowFrame", "Plus"};

}  // namespace recipes

// `kind` must be a real enumerator, as the index is not checked. The view is of a string literal
// and stays valid.
std::string_view glyph_kind_name(GlyphKind kind) { return recipes::kKindNames[std::size_t(kind)]; }

const std::vector<GlyphElement>& glyph_recipe(GlyphKind kind) {
  // Built on the first call and kept until exit, so callers may hold on to the returned reference.
  static const std::array<recipes::Recipe, kGlyphKindCount> table = recipes::build_recipes();
  return table[std::size_t(kind)];
}

double glyph_line_width(double edge, float weight) {
  // Heaviest first, so the first match wins: edge 20 at weight 650 gives 2.4, at 700 it gives 2.8.
  if (weight >= 800) return edge * 0.17;
  if (weight >= 700) return edge * 0.14;
  if (weight >= 600) return edge * 0.12;
  return edge * 0.1;
}

}  // namespace ov_ui::deck::glyph
