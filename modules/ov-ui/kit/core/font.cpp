/*
 * Chooses the font instance nearest to a requested width and then weight, and names the OpenType
 * features to use with it.
 */
#include "ov_ui/deck/font.h"

#include <cstdio>
#include <cstdlib>

namespace ov_ui::deck {
namespace {

// Subtracts the smaller from the larger, since an unsigned difference would wrap.
unsigned axis_distance(unsigned a, unsigned b) { return a > b ? a - b : b - a; }

}  // namespace

const DeckFontInstance& DeckFont::instance() const {
  constexpr std::uint16_t kWidths[] = {100, 115, 112, 70};
  std::uint16_t chosen_width = kWidths[0];
  for (const std::uint16_t candidate : kWidths) {
    // A tie keeps the earlier candidate: 85 is 15 from both 100 and 70, so 100 stays.
    if (axis_distance(width, candidate) < axis_distance(width, chosen_width)) chosen_width = candidate;
  }
  const DeckFontInstance* chosen = nullptr;
  for (const DeckFontInstance& entry : DECK_FONT_INSTANCES) {
    if (entry.width != chosen_width) continue;
    if (!chosen || axis_distance(weight, entry.weight) < axis_distance(weight, chosen->weight)) chosen = &entry;
  }
  if (!chosen) {
    std::fprintf(stderr, "orvelune: deck fonts: every width has an instance\n");
    std::abort();
  }
  return *chosen;
}

FontFeatures DeckFont::features() const {
  if (!tabular) return {};
  return {{"tnum", 1}};
}

}  // namespace ov_ui::deck
