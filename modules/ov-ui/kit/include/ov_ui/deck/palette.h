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

}  // namespace ov_ui::deck
