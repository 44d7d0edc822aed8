#include "ov_ui/deck/palette.h"

#include "ov_ui/deck/paint.h"

namespace ov_ui::deck {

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

}  // namespace ov_ui::deck
