/*
 * Sends wheel events through a real window and checks what QtScrollPhases tells a widget that asks
 * during delivery. The phases object observes an event on its way, then the probe's wheel handler
 * passes a delta to scroll_info, which is matched with the event in progress. A match yields the
 * event's phase, direction and arrival time; a mismatch yields a fallback. The conversion of Qt's
 * deltas by scroll_delta is checked separately.
 */
#include <ov_platform/scroll_phases.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ov_platform {
namespace {

// Asks for the phases from its wheel handler, as a control does.
class WheelProbe final : public QWidget {
 public:
  explicit WheelProbe(const QtScrollPhases& phases) : phases_(phases) {}

  std::vector<ScrollInfo> seen;
  // When set, the handler asks with this delta, which lets a test ask about a scroll that does not
  // match the event being delivered.
  std::optional<ScrollDelta> ask;  // instead of the event's own delta

 protected:
  void wheelEvent(QWheelEvent* event) override {
    seen.push_back(phases_.scroll_info(ask ? *ask : scroll_delta(*event)));
    event->accept();
  }

 private:
  const QtScrollPhases& phases_;
};

// The defaults describe a plain mouse wheel: no phase and not inverted. Touchpad cases fill in
// `pixels` and a phase.
struct Wheel {
  QPoint pixels;
  QPoint angle;
  Qt::ScrollPhase phase = Qt::NoScrollPhase;
  bool inverted = false;
};

// The two compared fields of a ScrollInfo. The timestamp is left out because it differs from run
// to run.
struct Phases {
  ScrollPhase phase;
  MomentumPhase momentum;
  friend bool operator==(const Phases&, const Phases&) = default;
};

// GoogleTest finds this by its name and parameter type and uses it to print mismatches readably.
void PrintTo(const Phases& phases, std::ostream* out) {
  *out << "{phase " << int(phases.phase) << ", momentum " << int(phases.momentum) << "}";
}

class ScrollPhasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    probe.setGeometry(50, 50, 200, 200);
    // Showing the widget creates the window handle that send() delivers to.
    probe.show();
  }

  // Through the window, as the platform delivers it.
  void send(const Wheel& wheel) {
    const QPointF position(100, 100);
    QWheelEvent event(position, probe.mapToGlobal(position), wheel.pixels, wheel.angle, Qt::NoButton, Qt::NoModifier,
                      wheel.phase, wheel.inverted);
    QCoreApplication::sendEvent(probe.windowHandle(), &event);
  }

  std::vector<Phases> phases_seen() const {
    std::vector<Phases> result;
    for (const ScrollInfo& info : probe.seen) result.push_back({info.phase, info.momentum});
    return result;
  }

  // Declared before the probe, which keeps a reference to it, so it is built first and destroyed
  // last.
  QtScrollPhases phases;
  WheelProbe probe{phases};
};

// A sequence of events and the phases expected for them, one entry per event in the same order.
struct Gesture {
  const char* name;
  std::vector<Wheel> wheels;
  std::vector<Phases> expected;
};

class ScrollGestureTest : public ScrollPhasesTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(ScrollGestureTest, GivesEachEventItsPhases) {
  for (const Wheel& wheel : GetParam().wheels) send(wheel);
  EXPECT_EQ(phases_seen(), GetParam().expected);
}

using P = ScrollPhase;
using M = MomentumPhase;

// The same ScrollEnd closes whichever part is running: after ScrollUpdate it gives P::Ended, after
// ScrollMomentum M::Ended. In SwipeThenInertia no end comes between the two, so the swipe never
// reports P::Ended; the first momentum event gives M::Began, the next M::Changed, and a later
// ScrollBegin starts afresh with P::Began.
INSTANTIATE_TEST_SUITE_P(
    Devices, ScrollGestureTest,
    ::testing::Values(
        Gesture{"TouchpadSwipe",
                {{{0, 4}, {0, 32}, Qt::ScrollBegin}, {{0, 6}, {0, 48}, Qt::ScrollUpdate}, {{}, {}, Qt::ScrollEnd}},
                {{P::Began, M::None}, {P::Changed, M::None}, {P::Ended, M::None}}},
        Gesture{"InertialEvents",
                {{{0, 9}, {0, 72}, Qt::ScrollMomentum},
                 {{0, 5}, {0, 40}, Qt::ScrollMomentum},
                 {{}, {}, Qt::ScrollEnd}},
                {{P::None, M::Began}, {P::None, M::Changed}, {P::None, M::Ended}}},
        Gesture{"SwipeThenInertia",
                {{{0, 4}, {0, 32}, Qt::ScrollBegin},
                 {{0, 8}, {0, 64}, Qt::ScrollUpdate},
                 {{0, 9}, {0, 72}, Qt::ScrollMomentum},
                 {{0, 3}, {0, 24}, Qt::ScrollMomentum},
                 {{}, {}, Qt::ScrollEnd},
                 {{0, 2}, {0, 16}, Qt::ScrollBegin}},
                {{P::Began, M::None},
                 {P::Changed, M::None},
                 {P::None, M::Began},
                 {P::None, M::Changed},
                 {P::None, M::Ended},
                 {P::Began, M::None}}},
        Gesture{"MouseWheel", {{{}, {0, 120}}, {{}, {0, -240}}}, {{P::None, M::None}, {P::None, M::None}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollPhasesTest, AMatchedEventGivesItsDirectionAndArrivalTime) {
  // Readings of the same clock on both sides of the delivery bracket the timestamp without relying
  // on a fixed delay.
  const double before = phases.now();
  send({{0, 4}, {0, 32}, Qt::ScrollBegin, true});
  const double after = phases.now();
  ASSERT_EQ(probe.seen.size(), 1u);
  EXPECT_TRUE(probe.seen[0].inverted);
  EXPECT_GE(probe.seen[0].timestamp, before);
  EXPECT_LE(probe.seen[0].timestamp, after);
}

// Pixels win when the event has them, and its angle is then ignored. Otherwise 120 angle units
// make a line: -60 / 120 = -0.5 and 240 / 120 = 2. These values are exact in a float, so comparing
// with == is sound.
TEST(ScrollDeltaTest, TouchpadsGivePixelsAndWheelsGiveLines) {
  const QPointF at(1, 1);
  const QWheelEvent touchpad(at, at, {3, -7}, {24, -56}, Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
  const QWheelEvent wheel(at, at, {}, {-60, 240}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  const ScrollDelta pixels = scroll_delta(touchpad);
  const ScrollDelta lines = scroll_delta(wheel);
  EXPECT_EQ(pixels.kind, ScrollDelta::Kind::Pixels);
  EXPECT_EQ(pixels.x, 3.0f);
  EXPECT_EQ(pixels.y, -7.0f);
  EXPECT_EQ(lines.kind, ScrollDelta::Kind::Lines);
  EXPECT_EQ(lines.x, -0.5f);
  EXPECT_EQ(lines.y, 2.0f);
}

struct Mismatch {
  const char* name;
  ScrollDelta asked;
};

class ScrollMismatchTest : public ScrollPhasesTest, public ::testing::WithParamInterface<Mismatch> {};

// An event the phases cannot be matched with counts as momentum.
TEST_P(ScrollMismatchTest, GivesNoPhaseWithMomentumChanged) {
  probe.ask = GetParam().asked;
  const double before = phases.now();
  // Inverted on purpose: the fallback must report false, which shows that the direction is not
  // taken from the unmatched event.
  send({{0, 4}, {0, 32}, Qt::ScrollBegin, true});
  ASSERT_EQ(probe.seen.size(), 1u);
  const ScrollInfo& info = probe.seen[0];
  EXPECT_EQ(info.phase, ScrollPhase::None);
  EXPECT_EQ(info.momentum, MomentumPhase::Changed);
  EXPECT_FALSE(info.inverted);
  EXPECT_GE(info.timestamp, before);
  EXPECT_LE(info.timestamp, phases.now());
}

// The event sent is (0, 4) in pixels. The cases differ from it in amount, in axis and in unit
// alone, so a match needs all of them to agree.
INSTANTIATE_TEST_SUITE_P(
    Deltas, ScrollMismatchTest,
    ::testing::Values(Mismatch{"OtherAmount", {ScrollDelta::Kind::Pixels, 0, 5}},
                      Mismatch{"OtherAxis", {ScrollDelta::Kind::Pixels, 4, 0}},
                      Mismatch{"SameAmountInLines", {ScrollDelta::Kind::Lines, 0, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov_platform
