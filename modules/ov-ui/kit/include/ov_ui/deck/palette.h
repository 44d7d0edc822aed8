// The colours the painted parts share.
#pragma once

#include <QColor>

#include "ov_ui/deck/font.h"

namespace ov_ui::deck {

// Vacuum-fluorescent cyan of readouts and segment displays.
QColor display_cyan(double alpha = 1);
// Indicator amber, also the knob's accent.
QColor amber();
QColor indicator_green();
// Ink of legends and glyphs.
QColor legend_ink(Finish finish);
// Silk-screened outlines and rules.
QColor printed_line(Finish finish, double alpha = 1);

// Ink of the controls' legends, values and glyphs; the soft ink of their
// secondary text; the ink of family titles and dividers.
QColor deck_ink(Finish finish);
QColor deck_soft_ink(Finish finish);
QColor deck_title_ink(Finish finish, double alpha = 1);
// Keyboard focus: opaque on borders, faint on the rings around keys.
QColor focus_color(double alpha = 1);

}  // namespace ov_ui::deck
