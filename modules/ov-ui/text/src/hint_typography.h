#pragma once

class QFont;

namespace ov_ui::hint {

// A face of the deck typeface: size in px, weight, width class.
QFont deck_face(float size, int weight, int width);
// Whether the panel's finish is black; silver when none was set.
bool black_finish();

}  // namespace ov_ui::hint
