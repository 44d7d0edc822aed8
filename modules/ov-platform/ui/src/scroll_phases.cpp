#include <ov_platform/scroll_phases.h>

#include <QCoreApplication>
#include <QWheelEvent>

#include <time.h>

#include <optional>

#include "ui_thread.h"

namespace ov_platform {
namespace {

double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

constexpr float kAnglePerLine = 120.0f;

}  // namespace

ScrollDelta scroll_delta(const QWheelEvent& event) {
  const QPoint pixels = event.pixelDelta();
  if (!pixels.isNull()) return {ScrollDelta::Kind::Pixels, float(pixels.x()), float(pixels.y())};
  const QPoint angle = event.angleDelta();
  return {ScrollDelta::Kind::Lines, float(angle.x()) / kAnglePerLine, float(angle.y()) / kAnglePerLine};
}

// Qt has one phase where the native events have two: inertial events come
// as ScrollMomentum, and the ScrollEnd after them ends the momentum, not the
// touch.
class QtScrollPhases::Recorder final : public QObject {
 public:
  struct Wheel {
    ScrollDelta delta;
    ScrollInfo info;
  };

  bool eventFilter(QObject* receiver, QEvent* event) override {
    // A wheel event reaches the window first and is then handed to the
    // widgets; the window sees each native event once.
    if (event->type() == QEvent::Wheel && receiver->isWindowType()) record(static_cast<const QWheelEvent&>(*event));
    return false;
  }

  const std::optional<Wheel>& current() const { return current_; }

 private:
  void record(const QWheelEvent& event) {
    ScrollInfo info;
    info.timestamp = monotonic_seconds();
    info.inverted = event.inverted();
    switch (event.phase()) {
      case Qt::NoScrollPhase:
        break;
      case Qt::ScrollBegin:
        in_momentum_ = false;
        info.phase = ScrollPhase::Began;
        break;
      case Qt::ScrollUpdate:
        info.phase = ScrollPhase::Changed;
        break;
      case Qt::ScrollEnd:
        if (in_momentum_) info.momentum = MomentumPhase::Ended;
        else info.phase = ScrollPhase::Ended;
        in_momentum_ = false;
        break;
      case Qt::ScrollMomentum:
        info.momentum = in_momentum_ ? MomentumPhase::Changed : MomentumPhase::Began;
        in_momentum_ = true;
        break;
    }
    current_ = Wheel{scroll_delta(event), info};
  }

  std::optional<Wheel> current_;
  bool in_momentum_ = false;
};

QtScrollPhases::QtScrollPhases() : recorder_(std::make_unique<Recorder>()) {
  require_ui_thread();
  qApp->installEventFilter(recorder_.get());
}

QtScrollPhases::~QtScrollPhases() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(recorder_.get());
}

ScrollInfo QtScrollPhases::scroll_info(ScrollDelta delta) const {
  require_ui_thread();
  // The precision is part of the match: a touchpad's pixels never stand in
  // for a wheel's lines.
  const auto& wheel = recorder_->current();
  if (wheel && wheel->delta.kind == delta.kind && wheel->delta.x == delta.x && wheel->delta.y == delta.y) {
    return wheel->info;
  }
  // Unmatched events count as momentum, so that they never start a gesture.
  return {now(), ScrollPhase::None, MomentumPhase::Changed, false};
}

double QtScrollPhases::now() const {
  require_ui_thread();
  return monotonic_seconds();
}

}  // namespace ov_platform
