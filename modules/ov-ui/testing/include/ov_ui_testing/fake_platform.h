// Fakes of the three native services, driven by the test.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ov_platform/services.h"
#include "ov_ui/init.h"

namespace ov_ui_testing {

// Keeps the lock rules of the real service: one lock at a time, the end
// callback exactly once.
class FakePointerLock final : public ov_platform::PointerLock {
 public:
  ov_platform::LockGuard begin(QWidget* window, MoveCallback on_move, EndCallback on_end) override;

  bool locked() const { return session_ != nullptr; }
  QWidget* window() const { return session_ ? session_->window.data() : nullptr; }
  int begun() const { return begun_; }
  // A left-button drag by (x, y), then the button's release.
  void move(double x, double y, ov_platform::Modifiers modifiers = {});
  void release() { end(ov_platform::LockEnd::Released); }
  // The application or window lost activation.
  void interrupt() { end(ov_platform::LockEnd::Interrupted); }

 private:
  struct Session {
    QPointer<QWidget> window;
    MoveCallback on_move;
    EndCallback on_end;
  };
  void end(ov_platform::LockEnd reason);

  std::shared_ptr<Session> session_;
  int begun_ = 0;
};

// Answers with the phases of the wheel event the test says is current.
class FakeScrollPhases final : public ov_platform::ScrollPhases {
 public:
  // The next scroll_info() calls whose delta equals `delta` (and whose kind
  // matches) answer `info`; other calls answer like an unmatched event.
  void set_event(ov_platform::ScrollDelta delta, ov_platform::ScrollInfo info) { event_ = {delta, info}; }
  void clear_event() { event_.reset(); }

  ov_platform::ScrollInfo scroll_info(ov_platform::ScrollDelta delta) const override;
  // The runtime's clock, so that a fake scheduler moves it too.
  double now() const override;

 private:
  std::optional<std::pair<ov_platform::ScrollDelta, ov_platform::ScrollInfo>> event_;
};

// Records what the hint panel is asked to do; frames are window positions
// mapped to the screen as Qt maps them.
class FakeHintPanel final : public ov_platform::HintPanelPlatform {
 public:
  void configure(QWidget* host) override;
  std::optional<std::pair<ov_platform::Rect, ov_platform::Rect>> anchor_on_screen(QWidget* window,
                                                                                   ov_platform::Rect rect) const override;
  void show(ov_platform::Rect frame) override;
  void hide() override;
  bool is_visible() const override { return visible_; }

  QWidget* host() const { return host_; }
  const std::vector<ov_platform::Rect>& shown() const { return shown_; }
  int hides() const { return hides_; }

 private:
  QPointer<QWidget> host_;
  bool visible_ = false;
  std::vector<ov_platform::Rect> shown_;
  int hides_ = 0;
};

struct FakePlatform {
  std::shared_ptr<FakePointerLock> pointer_lock = std::make_shared<FakePointerLock>();
  std::shared_ptr<FakeScrollPhases> scroll_phases = std::make_shared<FakeScrollPhases>();
  std::shared_ptr<FakeHintPanel> hint_panel = std::make_shared<FakeHintPanel>();

  ov_ui::UiPlatform record() const { return {pointer_lock, scroll_phases, hint_panel}; }
};

// The kit set up once for the test binary (ov_ui::init with fresh fakes);
// later calls return the same fakes.
FakePlatform& kit();

}  // namespace ov_ui_testing
