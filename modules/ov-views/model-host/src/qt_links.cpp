/*
 * Watches the whole application for top-level widgets being hidden and for the one held modal
 * window being destroyed, tells the host of both, and shuts the host down when the application is
 * about to quit.
 */
#include "qt_links.h"

#include <QCoreApplication>
#include <QEvent>

namespace ov_views::model_host {

ModelHost::QtLinks::QtLinks(ModelHost& host) : host_(host) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  app->installEventFilter(this);
  connect(app, &QCoreApplication::aboutToQuit, this, [this] { host_.shutdown(); });
}

ModelHost::QtLinks::~QtLinks() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ModelHost::QtLinks::eventFilter(QObject* watched, QEvent* event) {
  // A window that is minimised stays visible; one that is closed does not.
  if (event->type() == QEvent::Hide && watched->isWidgetType()) {
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && !widget->isVisible()) host_.window_closed(widget);
  }
  return false;
}

void ModelHost::QtLinks::hold_modal(QWidget* window) {
  // Cut first, so that a window held earlier can't report its destruction once another, or none,
  // has taken its place.
  disconnect(modal_destroyed_);
  modal_ = window;
  if (!window) return;
  modal_destroyed_ = connect(window, &QObject::destroyed, this, [this, window] { host_.window_closed(window); });
}

}  // namespace ov_views::model_host
