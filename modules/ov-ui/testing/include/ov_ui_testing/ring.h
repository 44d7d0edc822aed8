// The keyboard focus ring a widget shows, as a person sees it: its window
// is drawn with the widget focused once as after a pointer press (no ring)
// and once as after a key, and the two pictures are compared around it.
#pragma once

#include <QRect>
#include <functional>
#include <ostream>
#include <string>

class QWidget;

namespace ov_ui_testing {

struct SeenRing {
  QRect stop;        // the widget, in its window's coordinates
  QRect changed;     // what the ring changed; empty: nothing
  int standing = 0;  // pixels it changed by 3:1 or more against what they were

  // A ring runs round the stop: its pixels that stand out at 3:1 reach the
  // stop's four sides and number at least half its perimeter.
  bool around() const;
};

// `stop` must have the keyboard focus. `meanwhile` runs once the ring shows,
// before it is looked at: what else happens in the window while it shows.
SeenRing seen_ring(QWidget* stop, const std::function<void()>& meanwhile = {});

std::ostream& operator<<(std::ostream& out, const SeenRing& seen);

}  // namespace ov_ui_testing
