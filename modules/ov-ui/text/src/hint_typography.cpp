// The deck typeface's faces as the hint card and labels use them, and the
// finish they read.
#include <QFont>

#include "hint_typography.h"

namespace ov_ui::hint {

QFont deck_face(float size, int weight, int width) {
  QFont font;
  // Fractional pixel sizes go through points at the logical 96 dpi.
  font.setPointSizeF(size * 72.0 / 96.0);
  font.setWeight(QFont::Weight(weight));
  font.setStretch(width);
  return font;
}

bool black_finish() { return false; }

}  // namespace ov_ui::hint
