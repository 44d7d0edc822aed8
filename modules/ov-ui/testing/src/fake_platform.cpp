/*
 * Implements the fakes as plain state: the test drives locks and wheel answers and reads back what
 * was recorded. However a lock finishes, it goes through end(), and scroll times come from the
 * ov_ui clock.
 */
#include "ov_ui_testing/fake_platform.h"

#include <QGuiApplication>
#include <QScreen>

#include "ov_ui/tasks.h"

namespace ov_ui_testing {

ov_platform::LockGuard FakePointerLock::begin(QWidget* window, MoveCallback on_move, EndCallback on_end) {
  // A lock still held ends first, so its owner hears Ended before the new session exists.
  end(ov_platform::LockEnd::Ended);
  auto session = std::make_shared<Session>(Session{window, std::move(on_move), std::move(on_end)});
  session_ = session;
  ++begun_;
  return ov_platform::LockGuard([this, weak = std::weak_ptr<Session>(session)] {
    // A guard left from an earlier lock no longer matches and leaves the newer one alone. An
    // expired guard equals an empty session_, hence the second test.
    if (weak.lock() == session_ && session_) end(ov_platform::LockEnd::Ended);
  });
}

void FakePointerLock::move(double x, double y, ov_platform::Modifiers modifiers) {
  if (session_ && session_->on_move) session_->on_move(ov_platform::Delta{x, y}, modifiers);
}

void FakePointerLock::end(ov_platform::LockEnd reason) {
  // Emptied before the callback runs, so a callback that begins a new lock or ends this one again
  // cannot make on_end fire twice.
  auto session = std::exchange(session_, nullptr);
  if (session && session->on_end) session->on_end(reason);
}

ov_platform::ScrollInfo FakeScrollPhases::scroll_info(ov_platform::ScrollDelta delta) const {
  if (event_ && event_->first.kind == delta.kind && event_->first.x == delta.x && event_->first.y == delta.y)
    return event_->second;
  return {now(), ov_platform::ScrollPhase::None, ov_platform::MomentumPhase::Changed, false};
}

double FakeScrollPhases::now() const { return ov_ui::now(); }

void FakeHintPanel::configure(QWidget* host) {
  host_ = host;
  visible_ = false;
  if (host) host->hide();
}

std::optional<std::pair<ov_platform::Rect, ov_platform::Rect>> FakeHintPanel::anchor_on_screen(
    QWidget* window, ov_platform::Rect rect) const {
  if (!window || !window->screen()) return std::nullopt;
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  const QRect available = window->screen()->availableGeometry();
  // Only the position shifts: with the window's origin at (100, 50), a rect at (10, 20) lands at
  // (110, 70).
  return std::pair{ov_platform::Rect{rect.x + float(origin.x()), rect.y + float(origin.y()), rect.width, rect.height},
                   ov_platform::Rect{float(available.x()), float(available.y()), float(available.width()),
                                     float(available.height())}};
}

void FakeHintPanel::show(ov_platform::Rect frame) {
  if (!host_) return;
  visible_ = true;
  shown_.push_back(frame);
}

void FakeHintPanel::hide() {
  visible_ = false;
  ++hides_;
}

FakePlatform& kit() {
  static FakePlatform* platform = [] {
    auto* made = new FakePlatform;
    ov_ui::init(made->record());
    return made;
  }();
  return *platform;
}

}  // namespace ov_ui_testing
