/*
 * Draws a two-line ring around a control, on a widget that belongs to the control's window and
 * lets the mouse through. Refreshing decides whether the ring is wanted and creates or hides it;
 * placing then sets its geometry and stacking. Event filters and the ancestor watch lead back to
 * these two steps as focus, position or stacking changes.
 */
#include "ov_ui/deck/focus_ring.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/keys.h"

namespace ov_ui::deck {

FocusRingLines focus_ring_lines(const QColor& accent) {
  QColor opaque = accent;
  opaque.setAlphaF(1);
  return {QColor(0, 0, 0), opaque};
}

void paint_focus_ring(QPainter& painter, const QRectF& bounds, double radius) {
  paint_focus_ring(painter, bounds, radius, focus_color());
}

// The accent line runs just inside the edge line. Its bounds and radius shrink by the same width,
// so the corners stay concentric; the radius stops at zero for square corners.
void paint_focus_ring(QPainter& painter, const QRectF& bounds, double radius, const QColor& accent) {
  const FocusRingLines lines = focus_ring_lines(accent);
  constexpr double e = kFocusRingEdgeWidth;
  paint::stroke_border(painter, bounds, radius, e, lines.edge);
  paint::stroke_border(painter, bounds.adjusted(e, e, -e, -e), std::max(radius - e, 0.0), kFocusRingAccentWidth,
                       lines.accent);
}

namespace {

constexpr int kOutside = FocusRing::kOutside;

class RingFace final : public QWidget {
 public:
  RingFace(QWidget* window, const double& radius) : QWidget(window), radius_(radius) {
    setObjectName("ov-focus-ring");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_focus_ring(painter, QRectF(rect()), radius_ + kOutside);
  }

 private:
  // Refers to the FocusRing's own radius, so a new radius needs only a repaint. The FocusRing must
  // therefore outlive this face.
  const double& radius_;
};

}  // namespace

FocusRing::FocusRing(QWidget& key) : QObject(&key), key_(key), ancestors_(key, [this] { place(); }) {
  key.installEventFilter(this);
}

FocusRing::FocusRing(QWidget& key, double radius) : FocusRing(key) {
  set(radius, [&key] { return focus_visible(&key); });
}

// The ring is the window's child, not the key's, so it has to be deleted here.
FocusRing::~FocusRing() {
  if (window_) window_->removeEventFilter(this);
  delete ring_.data();
}

void FocusRing::set(double radius, std::function<bool()> wanted) {
  const bool redraw = radius != radius_;
  radius_ = radius;
  wanted_ = std::move(wanted);
  refresh();
  if (redraw && ring_) ring_->update();
}

void FocusRing::refresh() {
  // Only the focused key follows its window's last input.
  QWidget* window = key_.window();
  // A key that is itself the window is left out: it already carries this filter, and removing the
  // window's filter later would take the key's away too.
  QWidget* watched = key_.hasFocus() && window != &key_ ? window : nullptr;
  if (window_ != watched) {
    if (window_) window_->removeEventFilter(this);
    window_ = watched;
    if (watched) watched->installEventFilter(this);
  }
  shown_ = wanted_ && wanted_();
  if (!shown_) {
    ancestors_.watch(false);
    if (ring_) ring_->hide();
    return;
  }
  // The key may have moved to another window. Deleting the old ring clears ring_, so the next line
  // makes one in the new window.
  if (ring_ && ring_->parentWidget() != window) delete ring_.data();
  if (!ring_) ring_ = new RingFace(window, radius_);
  ancestors_.watch(true);
  place();
}

void FocusRing::place() {
  if (!ring_ || !shown_) return;
  if (!key_.isVisible()) {
    ring_->hide();
    return;
  }
  // Window coordinates: with an outset of 3, a 100 by 30 key at (10, 20) gets a 106 by 36 ring at
  // (7, 17).
  const QRect key(key_.mapTo(key_.window(), QPoint(0, 0)), key_.size());
  ring_->setGeometry(key.adjusted(-kOutside, -kOutside, kOutside, kOutside));
  // Right above the window's child that holds the key: over the key's rows,
  // under what the window lays over them (its overlays, a sheet), and over
  // those when the key stands on one of them.
  QWidget* window = key_.window();
  // A key without a window above it would send the climb below past the top, to a null parent.
  if (window == &key_) return ring_->hide();
  QWidget* branch = &key_;
  while (branch->parentWidget() != window) branch = branch->parentWidget();
  QWidget* over = nullptr;
  // Qt keeps child widgets in stacking order, bottom first, so the first suitable sibling after
  // the branch is the one the ring must go under.
  const QObjectList& stacked = window->children();
  for (qsizetype i = stacked.indexOf(branch) + 1; i < stacked.size() && !over; ++i) {
    auto* sibling = qobject_cast<QWidget*>(stacked[i]);
    if (sibling && sibling != ring_ && !sibling->isWindow()) over = sibling;
  }
  if (over) {
    ring_->stackUnder(over);
  } else {
    ring_->raise();
  }
  ring_->show();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ParentChange:
      if (watched == &key_) refresh();
      break;
    case QEvent::DynamicPropertyChange:
      // The window notes whether its last input came from the keyboard.
      if (watched == window_) refresh();
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    // The window's child that holds the control raised itself (an overlay
    // host does as children come): the ring goes back over it.
    case QEvent::ZOrderChange:
      // The window's own moves are ignored, as the ring's position is relative to it.
      if (watched != window_) place();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ov_ui::deck
