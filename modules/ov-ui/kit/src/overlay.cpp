#include "ov_ui/popover/overlay.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "ov_platform/services.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/overlay_host.h"
#include "ov_ui/window.h"

namespace ov_ui::popover {

using deck::paint::hsla;

namespace {

// A floating window of the popover's window (the detached panel over the
// deck) that overlaps where the popover goes would cut it.
bool reaches_under_floating(const QWidget* window, const QRect& reach) {
  for (const QWidget* top : QApplication::topLevelWidgets())
    if (top != window && top->isVisible() && top->parentWidget() == window && top->windowType() == Qt::Tool &&
        top->frameGeometry().intersects(reach))
      return true;
  return false;
}

// Something in it takes the keyboard: a pop-up window takes every key from
// its opener, which an overlay with nothing to type into must leave there.
bool wants_keys(const QWidget* panel, bool takes_focus) {
  if (takes_focus) return true;
  for (const QWidget* child : panel->findChildren<QWidget*>())
    if (child->focusPolicy() != Qt::NoFocus && !qobject_cast<const QScrollBar*>(child)) return true;
  return false;
}

}  // namespace

class OverlayState::ActivationWatch final : public QObject {
 public:
  explicit ActivationWatch(OverlayState& state) : state_(state) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ActivationChange) state_.activation_changed();
    return false;
  }

 private:
  OverlayState& state_;
};

std::shared_ptr<OverlayState> OverlayState::open(QWidget* window, QWidget* container, bool takes_focus) {
  // A hint card never stays up under a menu or a popover.
  if (const auto* platform = UiPlatform::try_global(); platform && platform->hint_panel) platform->hint_panel->hide();

  std::shared_ptr<OverlayState> state(new OverlayState);
  state->self_ = state;
  state->window_ = window->window();
  state->container_ = container;
  if (takes_focus) {
    if (QWidget* focused = state->window_->focusWidget()) {
      state->previous_focus_ = focused;
      state->had_previous_focus_ = true;
    }
    defer([weak = state->self_, window = state->window_] {
      auto live = weak.lock();
      if (!window || !live || !live->container_ || live->dismissed_) return;
      live->container_->setFocus(Qt::PopupFocusReason);
    });
  }
  state->watch_ = std::make_unique<ActivationWatch>(*state);
  state->window_->installEventFilter(state->watch_.get());
  // While a pop-up window is open Qt leaves the active window as it was:
  // the window holding the keyboard tells.
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, state->watch_.get(),
                   [raw = state.get()] { raw->activation_changed(); });
  state->window_was_active_ = state->window_active();
  return state;
}

OverlayState::~OverlayState() {
  if (window_ && watch_) window_->removeEventFilter(watch_.get());
}

bool OverlayState::window_active() const {
  // A pop-up window opened from the window holds the keyboard for it; Qt
  // leaves the active window as it was while a pop-up is open.
  const QWindow* focus = QGuiApplication::focusWindow();
  if (!QApplication::activePopupWidget() && window_->isActiveWindow()) return true;
  if (!focus) return false;
  if (focus == window_->windowHandle()) return true;
  for (const QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == focus && top->windowType() == Qt::Popup) {
      // Pop-ups opened from pop-ups (a menu from a popover) lead back to it.
      for (const QWidget* opener = top; opener->windowType() == Qt::Popup && opener->parentWidget();) {
        opener = opener->parentWidget()->window();
        if (opener == window_) return true;
      }
      return false;
    }
  return false;
}

void OverlayState::activation_changed() {
  if (!window_) return;
  if (window_active()) {
    window_was_active_ = true;
  } else if (window_was_active_) {
    window_resigned_ = true;
    if (changed_) changed_();
  }
}

bool OverlayState::focus_inside() const {
  const QWidget* focused = QApplication::focusWidget();
  if (!focused && window_) focused = window_->focusWidget();
  return focused && container_ && (focused == container_ || container_->isAncestorOf(focused));
}

bool OverlayState::dismiss() {
  const bool was_dismissed = dismissed_;
  dismissed_ = true;
  const QPointer<QWidget> previous = open_ ? previous_focus_ : nullptr;
  if (was_dismissed) return false;
  if (focus_inside()) {
    if (previous) {
      previous->setFocus(Qt::PopupFocusReason);
    } else if (QWidget* focused = window_ ? window_->focusWidget() : nullptr) {
      // Nothing to return to: the window keeps no focus rather than Qt
      // choosing the next widget when the container goes.
      focused->clearFocus();
    }
  }
  if (auto closed = std::move(closed_)) closed();
  return true;
}

void OverlayState::sync(bool open, std::function<void()> on_dismissed) {
  open_ = open;
  const bool opener_gone = had_previous_focus_ && previous_focus_.isNull();
  if (!(opener_gone || window_resigned_ || !open_) || dismissed_) return;
  defer([weak = self_, window = window_, on_dismissed = std::move(on_dismissed)] {
    if (!window) return;
    auto live = weak.lock();
    if (live && live->dismiss() && on_dismissed) on_dismissed();
  });
}

Rect overlay_room(const QWidget* window) {
  const QWidget* own = window->window();
  const QWidget* top = own;
  // A pop-up window is placed in its opener's window, in its own pixels.
  if (top->windowType() == Qt::Popup && top->parentWidget()) top = top->parentWidget()->window();
  double from = 0;
  for (const QMenuBar* bar : top->findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
    if (bar->isVisible()) from = std::max(from, double(bar->geometry().bottom() + 1));
  const QPoint origin = own == top ? QPoint() : own->mapFromGlobal(top->mapToGlobal(QPoint()));
  return {double(origin.x()), origin.y() + from, double(top->width()), std::max(0.0, top->height() - from)};
}

Rect screen_room(const QWidget* window) {
  const QWidget* own = window->window();
  const QScreen* screen = own->screen();
  if (!screen) return overlay_room(window);
  const QRect available = screen->availableGeometry();
  const QPoint origin = own->mapFromGlobal(available.topLeft());
  return {double(origin.x()), double(origin.y()), double(available.width()), double(available.height())};
}

SurfaceColors panel_surface(bool dark) {
  const QColor border = hsla(0, 0, 0, 0.35);
  if (dark)
    return {hsla(0.6667, 0.02527, 0.1385), hsla(0.6667, 0.02954, 0.1185), border, hsla(0.13333, 0.10204, 0.8775)};
  return {hsla(0.11728, 0.0559, 0.7585), hsla(0.11538, 0.04235, 0.693), border, hsla(0.083333, 0.04, 0.125)};
}

OverlayPanel::OverlayPanel(QWidget* parent) : QWidget(parent) {
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 8);
  shadow->setColor(QColor(0, 0, 0, 90));
  setGraphicsEffect(shadow);
  set_surface(panel_surface(false), 3);
}

void OverlayPanel::set_surface(SurfaceColors colors, double radius) {
  if (colors == colors_ && radius == radius_) return;
  colors_ = std::move(colors);
  radius_ = radius;
  QPalette palette = this->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, colors_.text);
  setPalette(palette);
  fit_mask();
  update();
}

void OverlayPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fit_mask();
}

void OverlayPanel::fit_mask() {
  // As a window of its own, with no compositor to blend it, the corners
  // outside the rounded surface would show the window's ground.
  if (!isWindow()) {
    if (!mask().isEmpty()) clearMask();
    return;
  }
  QPainterPath path;
  deck::paint::rounded_rect(path, QRectF(rect()), radius_);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void OverlayPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = rect();
  QPainterPath path;
  deck::paint::rounded_rect(path, bounds, radius_);
  QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
  fill.setColorAt(0, colors_.top);
  fill.setColorAt(1, colors_.bottom);
  painter.fillPath(path, fill);
  deck::paint::stroke_border(painter, bounds, radius_, 1, colors_.border);
}

OverlayElement::OverlayElement(QWidget* parent, OverlayPanel* panel) : QWidget(parent), panel_(panel) {
  setFixedSize(0, 0);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  panel_->hide();
  // Content whose size settles after the render (a layout caught up later)
  // places the panel anew.
  panel_->installEventFilter(this);
}

bool OverlayElement::eventFilter(QObject* watched, QEvent* event) {
  // The type first: a panel being destroyed still passes its last events
  // through here, and is no panel any more by then.
  // Qt closes pop-ups by itself (the program losing the keyboard): the
  // owner hears of it as of any dismissal.
  if (event->type() == QEvent::Hide && watched == panel_ && own_window_ && !hiding_ && state_ &&
      !state_->dismissed())
    defer([self = QPointer<OverlayElement>(this)] {
      if (self) self->closed_from_outside();
    });
  // A pop-up window is sent the presses outside it too: they do what its
  // shield does in the window. A menu answers them itself.
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (press && watched == panel_ && own_window_ && !presentation_.top_level &&
      !panel_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    if (presentation_.on_shield_press) presentation_.on_shield_press();
    return true;
  }
  if (press && note_window_ && presentation_.shielded && panel_ && panel_->isVisible()) {
    // A press reaches a window before its widget, and the picture is a
    // window of its own with no widget to reach.
    bool elsewhere = false;
    if (const auto* widget = qobject_cast<const QWidget*>(watched))
      elsewhere = widget != panel_ && !panel_->isAncestorOf(widget);
    else if (const auto* window = qobject_cast<const QWindow*>(watched))
      elsewhere = window != panel_->windowHandle();
    if (elsewhere) {
      if (presentation_.on_shield_press) presentation_.on_shield_press();
      return true;
    }
  }
  if (event->type() == QEvent::LayoutRequest && watched == panel_ && presented_ && panel_->isVisible() &&
      !(state_ && state_->dismissed()))
    place_panel();
  return QWidget::eventFilter(watched, event);
}

OverlayElement::~OverlayElement() {
  if (panel_) {
    hide_panel();
    panel_->removeEventFilter(this);
    delete panel_.data();
  }
}

void OverlayElement::present(Presentation presentation, bool takes_focus) {
  presentation_ = std::move(presentation);
  takes_focus_ = takes_focus;
  // The panel answers to the element's id; this stand-in stays anonymous.
  setObjectName(QString());
  presented_ = true;
  if (isVisible()) show_panel();
}

bool OverlayElement::dismiss_overlay() { return state_ && state_->dismiss(); }

void OverlayElement::show_panel() {
  if (!panel_ || (state_ && state_->dismissed())) return;
  // Decided as the opening shows: moving the panel between windows later
  // would take the keyboard from it. Inside a pop-up window, whose edges
  // would cut it, it opens as a pop-up above that one.
  if (!state_ && panel_->isHidden()) {
    const QRect at = placement();
    const bool cut = window()->windowType() == Qt::Popup ||
                     reaches_under_floating(window(), QRect(window()->mapToGlobal(at.topLeft()), at.size()));
    const bool keys = wants_keys(panel_, takes_focus_);
    own_window_ = presentation_.top_level || presentation_.on_screen || (presentation_.shielded && keys && cut);
    // With nothing to type into, a note (an entry's error) is a window that
    // leaves the keyboard with its opener, in front all the same.
    note_window_ = !own_window_ && !keys && cut;
  }
  if (own_window_ || note_window_) {
    if (!panel_->isWindow() || panel_->parentWidget() != window()) {
      if (note_window_) {
        panel_->setParent(window(), Qt::ToolTip | Qt::FramelessWindowHint);
        panel_->setAttribute(Qt::WA_ShowWithoutActivating);
      } else {
        panel_->setParent(window(), Qt::Popup | Qt::FramelessWindowHint);
        // A press outside closes it without reaching what lies beneath.
        panel_->setAttribute(Qt::WA_NoMouseReplay);
      }
      // The shadow would be cut at the window's edge.
      if (auto* effect = panel_->graphicsEffect()) effect->setEnabled(false);
      set_dispatch_parent(panel_, this);
      adopt_window(panel_);
    }
    // A note's shield stays with it: a press anywhere else does what a press
    // on the shield does.
    if (note_window_ && presentation_.shielded && panel_->isHidden()) qApp->installEventFilter(this);
    place_panel();
    panel_->show();
  } else {
    auto* host = OverlayHost::of(window());
    if (panel_->parentWidget() != host || panel_->isHidden())
      host->show_overlay(panel_, presentation_.priority, presentation_.shielded, this, presentation_.on_shield_press);
    place_panel();
  }
  if (!state_) {
    state_ = OverlayState::open(window(), panel_, takes_focus_);
    state_->set_closed([this] { hide_panel(); });
  }
}

QRect OverlayElement::placement() const {
  QSize size = panel_->sizeHint();
  if (auto* layout = panel_->layout()) {
    layout->activate();
    size = layout->totalSizeHint().expandedTo(panel_->minimumSize());
  }
  if (presentation_.width) {
    size.setWidth(*presentation_.width);
    if (auto* layout = panel_->layout(); layout && layout->hasHeightForWidth())
      size.setHeight(layout->totalHeightForWidth(size.width()));
  }
  // Taller than its room, it takes the room and its content scrolls; one
  // that sizes itself widens by the scroll bar.
  Rect room = presentation_.on_screen ? screen_room(this) : overlay_room(this);
  if (presentation_.top && *presentation_.top > room.y) {
    const double bottom = room.y + room.height;
    room.y = std::min(*presentation_.top, bottom);
    room.height = bottom - room.y;
  }
  const int fitted = int(fitted_height(size.height(), room));
  if (fitted < size.height() && !presentation_.width)
    size.rwidth() += QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  size.setHeight(fitted);
  const Point at = place_overlay(presentation_.anchor, presentation_.position, size.width(), size.height(), room);
  return {QPoint(int(std::lround(at.x)), int(std::lround(at.y))), size};
}

void OverlayElement::place_panel() {
  panel_->setProperty(kPanelTopProperty,
                      presentation_.top ? QVariant(int(std::lround(*presentation_.top))) : QVariant());
  QRect at = placement();
  if (panel_->isWindow()) at.moveTopLeft(window()->mapToGlobal(at.topLeft()));
  panel_->setGeometry(at);
}

void OverlayElement::hide_panel() {
  if (!panel_ || panel_->isHidden()) return;
  QWidget* focused = QApplication::focusWidget();
  if (focused && (focused == panel_ || panel_->isAncestorOf(focused))) focused->clearFocus();
  hiding_ = true;
  panel_->hide();
  hiding_ = false;
  if (note_window_) qApp->removeEventFilter(this);
}

void OverlayElement::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (presented_) show_panel();
}

void OverlayElement::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  hide_panel();
}

}  // namespace ov_ui::popover
