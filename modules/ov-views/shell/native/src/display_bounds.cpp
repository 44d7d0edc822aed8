/*
 * Lists the screens' frames for the application's windows, reading Qt's screen list afresh on each
 * call.
 */
#include "ov_views/native/display_bounds.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

namespace ov_views::native {

std::vector<shell::Frame> display_bounds() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return {};
  QList<QScreen*> screens = QGuiApplication::screens();
  if (QScreen* primary = QGuiApplication::primaryScreen(); primary != nullptr) {
    // Moving the primary to the front keeps the others in Qt's order: with B primary, A, B, C
    // becomes B, A, C.
    screens.removeAll(primary);
    screens.prepend(primary);
  }
  std::vector<shell::Frame> frames;
  frames.reserve(std::size_t(screens.size()));
  // Qt's geometry is already global with a top-left origin.
  for (const QScreen* screen : screens) {
    const QRect g = screen->geometry();
    frames.push_back({float(g.x()), float(g.y()), float(g.width()), float(g.height())});
  }
  return frames;
}

}  // namespace ov_views::native
