// What the capture does before it reads the screen: a change the interface
// thread has laid out but not yet painted would put the widgets' boxes in
// one place and their pixels in another, and every text would be read
// against what was drawn there before. On a busy machine the capture's turn
// comes between the two often enough.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace ui_audit {

inline void settle_before_capture() {
  // Nested layouts hand a change up one posted event at a time.
  for (int depth = 0; depth < 24; ++depth) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && !top->isMinimized()) top->repaint();
}

}  // namespace ui_audit
