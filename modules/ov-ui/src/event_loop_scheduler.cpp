/*
 * Runs delayed, repeating and posted functions on Qt's event loop. Each pending entry owns one Qt
 * timer, and `by_qt_timer_` leads from that timer's id back to the entry. Qt timers are used for a
 * single shot: timerEvent() kills the one that fired, and a repeating entry is armed again with a
 * new one. Since Qt ties timers to their object's thread, start() and cancel() belong on the
 * application's thread.
 */
#include "event_loop_scheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimerEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <unordered_map>

namespace ov_ui {
namespace {

using Clock = std::chrono::steady_clock;

class EventLoopScheduler final : public QObject, public Scheduler {
 public:
  double now() const override { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

  Id start(Duration delay, std::optional<Duration> repeat, std::function<void()> fn) override {
    const Id id = next_id_++;
    Entry entry{std::make_shared<std::function<void()>>(std::move(fn)), repeat, Clock::now() + delay, 0};
    arm(id, entry);
    entries_.emplace(id, std::move(entry));
    return id;
  }

  // An id that has already fired, was cancelled or never existed is ignored.
  void cancel(Id id) override {
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    killTimer(found->second.qt_timer);
    by_qt_timer_.erase(found->second.qt_timer);
    entries_.erase(found);
  }

  bool pending(Id id) const override { return entries_.contains(id); }

  // The queued connection means `fn` runs from the event loop and not inside this call, even on
  // the same thread.
  void post(std::function<void()> fn) override {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
  }

  // The kernel's scheduler statistics of the calling thread: nanoseconds on
  // a core, then waiting for one.
  double busy_seconds() const override {
    std::ifstream in("/proc/thread-self/schedstat");
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (!(in >> running >> waiting)) return 0;
    return static_cast<double>(running + waiting) * 1e-9;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    const auto by_timer = by_qt_timer_.find(event->timerId());
    if (by_timer == by_qt_timer_.end()) return;
    const Id id = by_timer->second;
    by_qt_timer_.erase(by_timer);
    killTimer(event->timerId());
    auto found = entries_.find(id);
    // Holding the shared function keeps it alive while it runs, even if it cancels its own id and
    // so erases the entry. The entry is rearmed or erased before the call, so a repeating function
    // can cancel its next run, and a single one already sees itself as no longer pending.
    auto fn = found->second.fn;
    if (found->second.repeat) {
      // Deadlines follow the interval exactly, so that a period that is not
      // a whole number of milliseconds keeps its rate; periods missed during
      // a stall are skipped, not caught up in a burst.
      auto& entry = found->second;
      const auto now = Clock::now();
      // With a 10 ms interval, a deadline at 10 and a stall until 35, the deadline steps to 20, 30
      // and 40, and one run is armed for 40.
      do entry.deadline += *entry.repeat;
      while (entry.deadline <= now);
      arm(id, entry);
    } else {
      entries_.erase(found);
    }
    (*fn)();
  }

 private:
  struct Entry {
    std::shared_ptr<std::function<void()>> fn;
    std::optional<Duration> repeat;
    Clock::time_point deadline;
    int qt_timer;
  };

  void arm(Id id, Entry& entry) {
    // Rounded up to whole milliseconds: a wait of 16.2 ms becomes 17, where cutting it to 16 would
    // ask for a wake-up before the deadline. An overdue deadline waits zero.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(entry.deadline - Clock::now(), Clock::duration::zero()));
    entry.qt_timer = startTimer(wait, Qt::PreciseTimer);
    if (entry.qt_timer == 0) {
      std::fprintf(stderr, "orvelune: ui: the event loop refused a timer\n");
      std::abort();
    }
    by_qt_timer_[entry.qt_timer] = id;
  }

  Id next_id_ = 1;
  std::map<Id, Entry> entries_;
  std::unordered_map<int, Id> by_qt_timer_;
};

}  // namespace

std::shared_ptr<Scheduler> make_event_loop_scheduler(std::function<void()> on_app_gone) {
  auto* app = QCoreApplication::instance();
  if (!app) {
    std::fprintf(stderr, "orvelune: ui: timers and tasks need the application object\n");
    std::abort();
  }
  auto scheduler = std::make_shared<EventLoopScheduler>();
  scheduler->moveToThread(app->thread());
  QObject::connect(app, &QObject::destroyed, std::move(on_app_gone));
  return scheduler;
}

}  // namespace ov_ui
