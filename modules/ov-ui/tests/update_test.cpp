/*
 * Checks the rule that effects wait: inside an update, events, deferred calls, renders and global
 * notifications are queued, and they run in order once the outermost update ends. Most of the
 * queue tests use an UpdateQueue of their own, while the Global and Application tests go through
 * the shared update() and defer(). The logs record the body of an update as well as its effects,
 * so their order is the proof.
 */
#include "ov_ui/update.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "ov_ui/global.h"

namespace ov_ui {
namespace {

using Log = std::vector<std::string>;

TEST(UpdateQueue, EventsOfNestedUpdatesReachSubscribersInOrderAfterTheOutermost) {
  UpdateQueue queue;
  EventEmitter<int> a(queue);
  EventEmitter<int> b(queue);
  Log log;
  // Also held true while the update's body runs, so a delivery made straight from send() would
  // fail the check in the handler.
  bool in_handler = false;
  auto watch = [&](const char* name) {
    return [&, name](int value) {
      // Never delivered inside another delivery or inside the emitting code.
      EXPECT_FALSE(in_handler);
      in_handler = true;
      log.push_back(name + std::to_string(value));
      if (value == 1) {
        b.send(10);
        queue.defer([&] { log.push_back("deferred by a1"); });
      }
      in_handler = false;
    };
  };
  auto sa = a.subscribe(watch("a"));
  auto sb = b.subscribe(watch("b"));

  queue.run([&] {
    in_handler = true;
    a.send(1);
    queue.run([&] {
      b.send(2);
      queue.run([&] { a.send(3); });
      log.push_back("inner done");
    });
    queue.defer([&] { log.push_back("deferred"); });
    log.push_back("outer done");
    in_handler = false;
  });

  // The queue is a1, b2, a3, deferred when the outer update ends. Handling a1 adds b10 and its
  // deferred call behind those, so they come last.
  EXPECT_EQ(log, (Log{"inner done", "outer done", "a1", "b2", "a3", "deferred", "b10", "deferred by a1"}));
  EXPECT_FALSE(queue.updating());
}

TEST(UpdateQueue, OutsideAnUpdateEmittingAndDeferringRunAtOnce) {
  UpdateQueue queue;
  EventEmitter<std::string> source(queue);
  Log log;
  auto subscription = source.subscribe([&](const std::string& text) { log.push_back(text); });
  source.send("event");
  queue.defer([&] { log.push_back("deferred"); });
  EXPECT_EQ(log, (Log{"event", "deferred"}));
}

TEST(UpdateQueue, TheResultOfAnUpdateIsReturnedAfterItsEffects) {
  UpdateQueue queue;
  Log log;
  // The effect has already run by the time the caller gets the 7.
  const int result = queue.run([&] {
    queue.defer([&] { log.push_back("effect"); });
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(log, Log{"effect"});
}

TEST(EventEmitter, DeliveryReachesOnlyTheSubscribersPresentWhenItRuns) {
  UpdateQueue queue;
  EventEmitter<int> source(queue);
  Log log;
  auto first = source.subscribe([&](int) { log.push_back("first"); });
  Subscription second;
  queue.run([&] {
    source.send(1);
    // The event was sent before this subscription but is delivered after it, so second hears it,
    // while first, cancelled in time, does not.
    second = source.subscribe([&](int) { log.push_back("second"); });
    first.cancel();
  });
  EXPECT_EQ(log, Log{"second"});

  // A subscriber that ends a later one during the delivery.
  log.clear();
  // Declared ahead of the canceller, whose callback refers to it, and subscribed after it, so that
  // it is still waiting its turn when it is cancelled.
  Subscription victim;
  auto canceller = source.subscribe([&](int) {
    log.push_back("canceller");
    victim.cancel();
  });
  victim = source.subscribe([&](int) { log.push_back("victim"); });
  queue.run([&] { source.send(2); });
  EXPECT_EQ(log, (Log{"second", "canceller"}));
}

TEST(EventEmitter, AnEmitterDroppedBeforeTheUpdateEndsDeliversNothing) {
  UpdateQueue queue;
  Log log;
  queue.run([&] {
    EventEmitter<int> source(queue);
    auto subscription = source.subscribe([&](int) { log.push_back("delivered"); });
    // Detached so that the subscription does not end with its handle; only the emitter's own end
    // can then explain the silence.
    subscription.detach();
    source.send(1);
  });
  EXPECT_TRUE(log.empty());
}

TEST(RenderRequest, RequestsOfOneUpdateRenderOnceAtItsEnd) {
  UpdateQueue queue;
  int renders = 0;
  Log log;
  RenderRequest request([&] { log.push_back("render " + std::to_string(++renders)); }, queue);
  queue.run([&] {
    request.request();
    request.request();
    log.push_back("body");
    request.request();
  });
  EXPECT_EQ(log, (Log{"body", "render 1"}));

  // A request from an effect that runs before the queued render joins it;
  // one from an effect that runs after it renders again.
  log.clear();
  // The deferred call runs first and finds a render still queued, so its request adds nothing.
  queue.run([&] {
    queue.defer([&] { request.request(); });
    request.request();
  });
  EXPECT_EQ(log, (Log{"render 2"}));
  log.clear();
  // Here the render is ahead of the deferred call and has finished when the new request comes, so
  // a second one is queued.
  queue.run([&] {
    request.request();
    queue.defer([&] { request.request(); });
  });
  EXPECT_EQ(log, (Log{"render 3", "render 4"}));
}

TEST(Global, ObserversHearOfANewValueAfterTheUpdate) {
  Global<int> global("test::Number");
  EXPECT_EQ(global.try_get(), nullptr);
  Log log;
  auto observer = global.observe([&] { log.push_back("observed " + std::to_string(global.get())); });
  update([&] {
    global.set(1);
    global.set(2);
    log.push_back("set");
  });
  // Each set() queues its own notification. Both read the value at delivery time, so 1 is not
  // seen.
  EXPECT_EQ(log, (Log{"set", "observed 2", "observed 2"}));
}

TEST(GlobalDeathTest, ReadingAGlobalNobodyInstalledStopsNamingItsType) {
  Global<int> global("test::Missing");
  EXPECT_DEATH(global.get(), "test::Missing");
}

// Every event the application delivers is an update of its own.
class Emitting : public QWidget {
 public:
  explicit Emitting(Log& log) : log_(log) {}
  EventEmitter<std::string> events;

 protected:
  // Only the User event emits; the others go to QWidget. The emission waits because the
  // application's delivery of this event is already an update.
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QWidget::event(event);
    events.send("from handler");
    log_.push_back("handler done");
    return true;
  }

 private:
  Log& log_;
};

TEST(Application, WhatAHandlerEmitsArrivesAfterTheHandler) {
  Log log;
  Emitting widget(log);
  auto subscription = widget.events.subscribe([&](const std::string& text) { log.push_back(text); });
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&widget, &event);
  EXPECT_EQ(log, (Log{"handler done", "from handler"}));
}

// The outer update cannot end while exec() blocks, so the deferred call has to run from inside the
// nested loop, or the loop would not quit.
TEST(Application, ANestedEventLoopRunsEffectsWhenIdle) {
  Log log;
  update([&] {
    QEventLoop loop;
    defer([&] {
      log.push_back("effect");
      loop.quit();
    });
    // Ends the loop with a readable failure if the effect does not come. With the loop as its
    // context object the timer goes away with it, so the callback cannot outlive what it refers
    // to.
    QTimer::singleShot(5000, &loop, [&] {
      log.push_back("timed out");
      loop.quit();
    });
    loop.exec();
    log.push_back("loop done");
  });
  EXPECT_EQ(log, (Log{"effect", "loop done"}));
}

}  // namespace
}  // namespace ov_ui
