/*
 * Finds a focus ring by drawing the same part of a window twice, with focus hidden and then shown,
 * and comparing the pictures pixel by pixel. Pixels that changed with enough contrast are counted
 * and boxed in window coordinates, and around judges from both whether they enclose the stop.
 */
#include "ov_ui_testing/ring.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>

#include "ov_ui/keys.h"
#include "ov_ui_testing/ink.h"

namespace ov_ui_testing {
namespace {

// How far round the stop a ring may lie.
constexpr int kReach = 6;

// Pending events run first so that the picture shows the latest state. RGB32 drops the alpha,
// leaving opaque colours to compare.
QImage drawn(QWidget* window, const QRect& area) {
  QCoreApplication::processEvents();
  return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

bool SeenRing::around() const {
  // A box alone could come from a few stray pixels. A 40x20 stop needs 60 of them, half its
  // outline, and the box must then reach within 10 px of its left and right sides and 5 px of its
  // top and bottom.
  if (standing < stop.width() + stop.height()) return false;
  // Past a quarter of the stop in from each of its sides.
  const int inset_x = stop.width() / 4, inset_y = stop.height() / 4;
  return changed.left() <= stop.left() + inset_x && changed.right() >= stop.right() - inset_x &&
         changed.top() <= stop.top() + inset_y && changed.bottom() >= stop.bottom() - inset_y;
}

SeenRing seen_ring(QWidget* stop, const std::function<void()>& meanwhile) {
  SeenRing seen;
  QWidget* window = stop->window();
  seen.stop = QRect(stop->mapTo(window, QPoint(0, 0)), stop->size());
  // Clipped to the window, so a stop at its edge has less room for a ring. Picture pixel (0, 0) is
  // this area's top left.
  const QRect area = seen.stop.adjusted(-kReach, -kReach, kReach, kReach) & window->rect();
  ov_ui::hide_focus(window);
  const QImage plain = drawn(window, area);
  ov_ui::show_focus(window);
  if (meanwhile) {
    QCoreApplication::processEvents();
    // Runs with focus already shown and before the second picture, so whatever it changes on
    // screen counts too.
    meanwhile();
  }
  const QImage ringed = drawn(window, area);
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      const QColor before = plain.pixelColor(x, y), after = ringed.pixelColor(x, y);
      if (before == after) continue;
      const QPoint at = area.topLeft() + QPoint(x, y);
      // The pixel without focus is the ground its new colour has to stand out from.
      if (contrast(after, before) < 3) continue;
      ++seen.standing;
      // Uniting with the initial null rectangle yields the pixel itself, which starts the box.
      seen.changed |= QRect(at, QSize(1, 1));
    }
  return seen;
}

std::ostream& operator<<(std::ostream& out, const SeenRing& seen) {
  const auto box = [&](const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
  };
  return out << "stop " << box(seen.stop) << ", " << seen.standing << " px at 3:1 or more over "
             << (seen.changed.isEmpty() ? std::string("nothing") : box(seen.changed));
}

}  // namespace ov_ui_testing
