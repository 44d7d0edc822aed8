/*
 * Keeps a window's overlays in one child widget that lies over the window's content.
 * show_overlay() adds an entry, with a shield beneath the overlay if asked, and restack() then
 * puts the entries in order, sets the mouse mask and shows or hides the host. The event filter
 * feeds the same list: a hidden overlay is removed, a moved or resized one causes a restack, and
 * the host follows the window's size. The host takes overlays as its children but does not delete
 * them when they are removed.
 */
#include "ov_ui/overlay_host.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QWheelEvent>
#include <algorithm>

#include "ov_ui/keys.h"

namespace ov_ui {
namespace {

constexpr const char* kHostName = "ov-overlay-host";

// Takes every mouse interaction meant for what lies beneath; the wheel goes
// on to the widget under the pointer below the shield.
class HoverShield final : public QWidget {
 public:
  HoverShield(QWidget* host, std::function<void()> on_press) : QWidget(host), on_press_(std::move(on_press)) {
    setObjectName(kHoverShieldId);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // An ignored press would travel on to the host and the window, so it is accepted even when
    // there is no callback.
    event->accept();
    if (on_press_) on_press_();
  }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override {
    QWidget* window = this->window();
    // The position is carried through window coordinates: with the shield at the window's origin,
    // a wheel at (50, 80) over a target placed at (20, 30) reaches it as (30, 50).
    const QPointF at = mapTo(window, event->position());
    QWidget* target = beneath(window, at.toPoint());
    QWheelEvent forwarded(target->mapFrom(window, at), event->globalPosition(), event->pixelDelta(),
                          event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                          event->inverted(), event->source());
    QApplication::sendEvent(target, &forwarded);
    event->setAccepted(forwarded.isAccepted());
  }

 private:
  // The widget under `at` once this shield (and the empty parts of the host)
  // are out of the way.
  QWidget* beneath(QWidget* window, QPoint at) {
    QWidget* host = parentWidget();
    // childAt() passes over widgets that are transparent for the mouse, so the attribute is set
    // just for the lookup and must be cleared again before returning, or the shield would stop
    // catching presses.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* target = window->childAt(at);
    if (target == host) {
      host->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      target = window->childAt(at);
      host->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return target ? target : window;
  }

  std::function<void()> on_press_;
};

}  // namespace

// There is one host for each top-level window, found by its object name and made on first use; the
// window owns it as its child.
OverlayHost* OverlayHost::of(QWidget* window) {
  QWidget* top = window->window();
  if (auto* host = top->findChild<OverlayHost*>(kHostName, Qt::FindDirectChildrenOnly)) return host;
  return new OverlayHost(top);
}

OverlayHost::OverlayHost(QWidget* window) : QWidget(window) {
  setObjectName(kHostName);
  setGeometry(window->rect());
  hide();
  window->installEventFilter(this);
}

void OverlayHost::show_overlay(QWidget* overlay, int priority, bool shielded, QWidget* opener,
                               std::function<void()> on_shield_press) {
  // Showing an overlay again drops its old entry and shield first, so it gets the new priority and
  // moves to the top among its equals.
  remove_overlay(overlay);
  Entry entry{overlay, nullptr, priority, next_order_++};
  if (shielded) {
    entry.shield = new HoverShield(this, std::move(on_shield_press));
    entry.shield->setGeometry(rect());
    entry.shield->show();
  }
  // Reparenting hides a widget. It has to come before the event filter is installed, which would
  // take that Hide for closing, and before show() below.
  if (overlay->parentWidget() != this) overlay->setParent(this);
  // Keys pressed in the overlay then go on to the opener and its parents instead of the host, as
  // dispatch_path() follows this link.
  if (opener) set_dispatch_parent(overlay, opener);
  overlay->installEventFilter(this);
  connect(overlay, &QObject::destroyed, this, [this](QObject* gone) { restack(gone); });
  entries_.push_back(entry);
  overlay->show();
  restack();
}

void OverlayHost::remove_overlay(QWidget* overlay) {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.overlay == overlay; });
  if (found == entries_.end()) return;
  // The shield may be the caller, through its press callback, so it is hidden now and deleted only
  // once control is back in the event loop.
  if (found->shield) {
    found->shield->hide();
    found->shield->deleteLater();
  }
  if (found->overlay) found->overlay->removeEventFilter(this);
  entries_.erase(found);
  restack();
}

std::vector<QWidget*> OverlayHost::overlays() const {
  std::vector<QWidget*> list;
  for (const auto& entry : entries_)
    if (entry.overlay) list.push_back(entry.overlay);
  return list;
}

void OverlayHost::restack(QObject* gone) {
  // Raising and showing widgets can send events back through eventFilter(); the flag keeps them
  // from changing the list while it is being walked.
  if (restacking_) return;
  restacking_ = true;
  // A widget that is being destroyed still answers to its pointer here.
  std::erase_if(entries_, [gone](const Entry& entry) {
    if (!entry.overlay.isNull() && entry.overlay.data() != gone) return false;
    if (entry.shield) {
      entry.shield->hide();
      entry.shield->deleteLater();
    }
    return true;
  });
  // Lowest first, since each later raise() lands on top. Priorities 1, 0, 1 with orders 4, 5, 6
  // end up as orders 5, 4, 6.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
  });
  QRegion hit;
  bool shielded = false;
  for (const auto& entry : entries_) {
    if (entry.shield) {
      entry.shield->raise();
      shielded = true;
    }
    entry.overlay->raise();
    // isVisibleTo() rather than isVisible(): the host may itself still be hidden here, as it is
    // for the first overlay.
    if (entry.overlay->isVisibleTo(this)) hit += entry.overlay->geometry();
  }
  // Where no overlay or shield lies, the content beneath takes the mouse.
  if (shielded) clearMask();
  else if (!hit.isEmpty()) setMask(hit);
  setVisible(!entries_.empty());
  if (!entries_.empty()) raise();
  restacking_ = false;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
      for (const auto& entry : entries_)
        if (entry.shield) entry.shield->setGeometry(rect());
    } else if (event->type() == QEvent::ChildAdded && isVisible()) {
      auto* child = static_cast<QChildEvent*>(event)->child();
      // A widget newly added to the window would lie above the host. It may still be under
      // construction, so nothing beyond its being a widget is asked of it.
      if (child != this && child->isWidgetType()) raise();
    }
    return false;
  }
  switch (event->type()) {
    case QEvent::Hide:
      // A hidden overlay is closed: it leaves the host with its shield.
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && !restacking_) remove_overlay(widget);
      break;
    case QEvent::Move:
    case QEvent::Resize:
      restack();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace ov_ui
