// The deck typeface's faces as the hint card and labels use them, and the
// finish they read.
#include "hint_typography.h"

#include <QFont>

#include "ov_ui/deck/typography.h"

namespace ov_ui::hint {

QFont deck_face(float size, int weight, int width, bool tabular) {
  return deck::DeckFont{size, std::uint16_t(weight), std::uint16_t(width), tabular}.font();
}

bool black_finish() { return deck::is_dark(deck::Theme::current()); }

}  // namespace ov_ui::hint
