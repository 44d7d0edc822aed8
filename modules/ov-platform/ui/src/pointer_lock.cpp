#include <ov_platform/pointer_lock.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <memory>

#include "ui_thread.h"

namespace ov_platform {
namespace {

class LockSession;

// Watches the whole application for its session; holds the session weakly,
// but keeps it alive while one event is being looked at.
class LockWatch final : public QObject {
 public:
  explicit LockWatch(std::weak_ptr<LockSession> session) : session_(std::move(session)) {}
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  std::weak_ptr<LockSession> session_;
};

// At most one lock is current; a new one ends it.
thread_local std::weak_ptr<LockSession> current_session;

Modifiers modifiers_of(Qt::KeyboardModifiers flags) {
  Modifiers modifiers;
  modifiers.control = flags.testFlag(Qt::ControlModifier);
  modifiers.alt = flags.testFlag(Qt::AltModifier);
  modifiers.shift = flags.testFlag(Qt::ShiftModifier);
  modifiers.platform = flags.testFlag(Qt::MetaModifier);
  return modifiers;
}

bool at(QPointF position, QPoint anchor) {
  return std::abs(position.x() - anchor.x()) < 0.5 && std::abs(position.y() - anchor.y()) < 0.5;
}

class LockSession final : public std::enable_shared_from_this<LockSession> {
 public:
  LockSession(QWidget* window, PointerLock::MoveCallback on_move, PointerLock::EndCallback on_end)
      : window_(window != nullptr ? window->window() : nullptr),
        on_move_(std::move(on_move)),
        on_end_(std::move(on_end)) {}

  void start() {
    watch_ = std::make_unique<LockWatch>(weak_from_this());
    qApp->installEventFilter(watch_.get());
    if (window_ != nullptr) {
      window_gone_ = QObject::connect(window_, &QObject::destroyed, watch_.get(), [weak = weak_from_this()] {
        if (const auto session = weak.lock()) session->end(LockEnd::Interrupted);
      });
    }
    anchor_ = QCursor::pos();
    last_ = anchor_;
  }

  void handle(QObject* receiver, QEvent* event) {
    switch (event->type()) {
      // Mouse events reach the window first and are then handed to its
      // widgets; counting them at the window sees each native event once.
      case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (receiver->isWindowType() && mouse.buttons().testFlag(Qt::LeftButton)) drag(mouse);
        break;
      }
      case QEvent::MouseButtonRelease:
        if (receiver->isWindowType() && static_cast<const QMouseEvent&>(*event).button() == Qt::LeftButton) {
          end(LockEnd::Released);
        }
        break;
      case QEvent::ApplicationStateChange:
        if (static_cast<const QApplicationStateChangeEvent&>(*event).applicationState() != Qt::ApplicationActive) {
          end(LockEnd::Interrupted);
        }
        break;
      case QEvent::ApplicationDeactivate:
        end(LockEnd::Interrupted);
        break;
      case QEvent::WindowDeactivate:
      case QEvent::Close:
        if (window_ != nullptr && receiver == window_) end(LockEnd::Interrupted);
        break;
      default:
        break;
    }
  }

  void end(LockEnd reason) {
    if (ended_) return;
    require_ui_thread();
    ended_ = true;
    if (current_session.lock().get() == this) current_session.reset();
    // The watch may be the caller: it is only taken out here, and goes with
    // the session.
    qApp->removeEventFilter(watch_.get());
    QObject::disconnect(window_gone_);
    if (grabbed_ != nullptr) grabbed_->setMouseGrabEnabled(false);
    if (hidden_) {
      QGuiApplication::restoreOverrideCursor();
      QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, compressed_moves_);
    }
    const auto on_end = std::move(on_end_);
    if (on_end) on_end(reason);
  }

 private:
  void drag(const QMouseEvent& event) {
    if (!hidden_) detach();
    const QPointF position = event.globalPosition();
    // The warp comes back as a move to the anchor; everything before it was
    // measured from where the pointer really was.
    if (warp_pending_ && at(position, anchor_)) {
      warp_pending_ = false;
      last_ = anchor_;
      return;
    }
    const Delta delta{position.x() - last_.x(), position.y() - last_.y()};
    last_ = position;
    if (can_warp_ && !warp_pending_ && !at(position, anchor_)) {
      QCursor::setPos(anchor_);
      warp_pending_ = true;
    }
    if (on_move_) on_move_(delta, modifiers_of(event.modifiers()));
  }

  void detach() {
    hidden_ = true;
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    // Merged moves could swallow the warp's own move, and with it the
    // knowledge of where the pointer is.
    compressed_moves_ = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    can_warp_ = QGuiApplication::platformName() != QLatin1String("wayland");
    QWindow* handle = window_ != nullptr ? window_->windowHandle() : nullptr;
    if (handle != nullptr && handle->setMouseGrabEnabled(true)) grabbed_ = handle;
  }

  QPointer<QWidget> window_;
  PointerLock::MoveCallback on_move_;
  PointerLock::EndCallback on_end_;
  std::unique_ptr<LockWatch> watch_;
  QMetaObject::Connection window_gone_;
  QPointer<QWindow> grabbed_;
  QPoint anchor_;
  QPointF last_;
  bool warp_pending_ = false;
  bool can_warp_ = true;
  bool hidden_ = false;
  bool compressed_moves_ = true;
  bool ended_ = false;
};

bool LockWatch::eventFilter(QObject* receiver, QEvent* event) {
  if (const auto session = session_.lock()) session->handle(receiver, event);
  return false;
}

}  // namespace

LockGuard QtPointerLock::begin(QWidget* window, MoveCallback on_move, EndCallback on_end) {
  require_ui_thread();
  if (const auto previous = current_session.lock()) previous->end(LockEnd::Ended);
  auto session = std::make_shared<LockSession>(window, std::move(on_move), std::move(on_end));
  current_session = session;
  session->start();
  return LockGuard([session] { session->end(LockEnd::Ended); });
}

}  // namespace ov_platform
