/*
 * Holds the deck's colours as fixed values, built anew on each call. The functions that take a
 * Finish give a light ink for Black and a dark one for anything else, so text and lines stand out
 * from the plate.
 */
#include "ov_ui/deck/palette.h"

#include "ov_ui/deck/paint.h"

namespace ov_ui::deck {

using paint::hsla;
using paint::rgba;

QColor display_cyan(double alpha) { return rgba(0.42, 0.96, 0.92, alpha); }
QColor amber() { return rgba(1.0, 0.62, 0.12); }
QColor indicator_green() { return rgba(0.35, 0.95, 0.35); }

QColor legend_ink(Finish finish) {
  return finish == Finish::Black ? rgba(0.89, 0.885, 0.865) : rgba(0.13, 0.125, 0.12);
}

QColor printed_line(Finish finish, double alpha) {
  return finish == Finish::Black ? rgba(0.67, 0.665, 0.65, alpha) : rgba(0.27, 0.26, 0.25, alpha);
}

QColor deck_ink(Finish finish) {
  return finish == Finish::Black ? hsla(0.1333, 0.102, 0.8775) : hsla(0.0833, 0.04, 0.125);
}

QColor deck_soft_ink(Finish finish) {
  return finish == Finish::Black ? hsla(0.125, 0.0294, 0.66) : hsla(0.0833, 0.0385, 0.26);
}

QColor deck_title_ink(Finish finish, double alpha) {
  return finish == Finish::Black ? hsla(0.1667, 0.0123, 0.595, alpha) : hsla(0.1, 0.0505, 0.2475, alpha);
}

// Hue is a fraction of a full turn: 0.4877 is about 176 degrees, a blue-green.
QColor focus_color(double alpha) { return hsla(0.4877, 0.871, 0.69, alpha); }

}  // namespace ov_ui::deck
