#pragma once

class QFont;

namespace ov_ui::hint {

// A face of the deck typeface: size in px, weight, width class. Tabular
// figures cannot be applied through Qt 6.4's text layout; the card's detail
// line asks for them all the same.
QFont deck_face(float size, int weight, int width, bool tabular = false);
// Whether the panel's finish is black; silver when none was set.
bool black_finish();

}  // namespace ov_ui::hint
