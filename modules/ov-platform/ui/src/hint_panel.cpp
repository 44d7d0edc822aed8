/*
 * Shows a caller's widget as a passive tool tip and hides it at the next input. configure() turns
 * the widget into the panel, anchor_on_screen() gives callers coordinates relative to the primary
 * screen, and show() takes a frame in those same coordinates. While the panel is up, an
 * application-wide event filter looks for input; the filter and hide() both take the panel down
 * and end the watching.
 */
#include <ov_platform/hint_panel.h>

#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "ui_thread.h"

namespace ov_platform {
namespace {

constexpr const char* kHiddenFromAccessibility = "ov_platform_hidden_from_accessibility";

// What assistive technology sees of the panel: an invisible node without
// children, whatever the panel draws.
class HiddenAccessible final : public QAccessibleWidget {
 public:
  explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text) const override { return {}; }
};

// Qt calls this for objects of every kind; a null result leaves the object to the other factories,
// so only marked widgets are affected.
QAccessibleInterface* hidden_accessible(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType() || !object->property(kHiddenFromAccessibility).toBool()) {
    return nullptr;
  }
  return new HiddenAccessible(static_cast<QWidget*>(object));
}

void hide_from_accessibility(QWidget* widget) {
  // The factory is installed once per process, however many panels are configured; the property
  // then marks each widget.
  static const bool installed = [] {
    QAccessible::installFactory(hidden_accessible);
    return true;
  }();
  (void)installed;
  widget->setProperty(kHiddenFromAccessibility, true);
}

// Screen coordinates here have their origin at the primary screen's
// top-left corner; Qt's global ones at the virtual desktop's.
QPointF primary_origin() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary != nullptr ? QPointF(primary->geometry().topLeft()) : QPointF();
}

// Other mouse buttons leave the hint up, and so does a state change that makes the application
// active.
bool hides_hint(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const Qt::MouseButton button = static_cast<const QMouseEvent&>(event).button();
      return button == Qt::LeftButton || button == Qt::RightButton;
    }
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
      return true;
    case QEvent::ApplicationStateChange:
      return static_cast<const QApplicationStateChangeEvent&>(event).applicationState() != Qt::ApplicationActive;
    default:
      return false;
  }
}

}  // namespace

// Installed only while the panel is shown, so that a hidden hint costs the
// application nothing.
class QtHintPanel::Watch final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (hides_hint(*event)) {
      if (host != nullptr) host->hide();
      remove();
    }
    // The event is never consumed, so the click or key that hides the hint still does its work.
    return false;
  }

  void install() {
    if (installed) return;
    qApp->installEventFilter(this);
    installed = true;
  }

  void remove() {
    if (!installed) return;
    // The application object may already be gone when the panel is destroyed; then there is no
    // filter left to take out.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    installed = false;
  }

  // Not owned. It turns null when the widget is destroyed, so it is checked before each use.
  QPointer<QWidget> host;
  bool installed = false;
};

QtHintPanel::QtHintPanel() : watch_(std::make_unique<Watch>()) {}

QtHintPanel::~QtHintPanel() { watch_->remove(); }

void QtHintPanel::configure(QWidget* host) {
  require_ui_thread();
  if (host == nullptr) return;
  host->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                       Qt::WindowDoesNotAcceptFocus);
  host->setAttribute(Qt::WA_ShowWithoutActivating);
  hide_from_accessibility(host);
  host->hide();
  // The host starts out hidden, so watching left over from an earlier show must end here.
  watch_->remove();
  watch_->host = host;
}

std::optional<std::pair<Rect, Rect>> QtHintPanel::anchor_on_screen(QWidget* window, Rect rect) const {
  require_ui_thread();
  const QScreen* screen = window != nullptr ? window->screen() : nullptr;
  if (screen == nullptr) return std::nullopt;
  const QPointF origin = primary_origin();
  // With the primary screen at (1920, 0) on the virtual desktop, a global point (2030, 100)
  // becomes (110, 100); show() adds the origin back.
  const QPointF top_left = window->mapToGlobal(QPointF(rect.x, rect.y)) - origin;
  const QRectF visible = QRectF(screen->availableGeometry()).translated(-origin);
  return std::pair{Rect{float(top_left.x()), float(top_left.y()), rect.width, rect.height},
                   Rect{float(visible.x()), float(visible.y()), float(visible.width()), float(visible.height())}};
}

void QtHintPanel::show(Rect frame) {
  require_ui_thread();
  QWidget* host = watch_->host;
  if (host == nullptr) return;
  const QPointF origin = primary_origin();
  host->setGeometry(qRound(frame.x + origin.x()), qRound(frame.y + origin.y()), qRound(frame.width),
                    qRound(frame.height));
  host->show();
  host->raise();
  // Does nothing when already watching, so repeated shows only move the panel.
  watch_->install();
}

void QtHintPanel::hide() {
  require_ui_thread();
  if (watch_->host != nullptr) watch_->host->hide();
  watch_->remove();
}

bool QtHintPanel::is_visible() const {
  require_ui_thread();
  return watch_->host != nullptr && watch_->host->isVisible();
}

bool QtHintPanel::watching_input() const { return watch_->installed; }

}  // namespace ov_platform
