#include <ov_platform/window_services.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ui_thread.h"

namespace ov_platform {

void make_borderless(QWidget* widget) {
  require_ui_thread();
  if (widget == nullptr) return;
  QWidget* window = widget->window();
  const Qt::WindowFlags flags = window->windowFlags();
  if (flags.testFlag(Qt::FramelessWindowHint)) return;
  QWindow* native = window->windowHandle();
  if (native == nullptr) {
    window->setWindowFlags(flags | Qt::FramelessWindowHint);
    return;
  }
  // Through the widget, new flags make a new native window, hidden and
  // without the focus; the existing one takes the hint as it is, and keeps
  // its active state and focused field.
  window->overrideWindowFlags(flags | Qt::FramelessWindowHint);
  native->setFlags(native->flags() | Qt::FramelessWindowHint);
}

double primary_screen_height() {
  require_ui_thread();
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary != nullptr ? primary->geometry().height() : 0.0;
}

}  // namespace ov_platform
