/*
 * Checks the pointer and keyboard logic of a draggable surface without a window. State takes
 * presses, moves, finishes and key steps in pixels or fractions and returns the events they cause,
 * which the tests compare in order; send() and settle() pass events to the callback instead. A
 * gesture that moves the value is bracketed by Begin and End, and a pointer press is closed by
 * Release. State carries value and phase from one call to the next, so the order of calls within a
 * test matters.
 */
#include "ov_ui/surface/surface_motion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>
#include <ostream>
#include <string>
#include <vector>

namespace ov_ui::surface {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the event's own namespace
// and outside the unnamed one. The names are indexed by kind and must follow the order of the
// enum.
void PrintTo(const SurfaceEvent& event, std::ostream* out) {
  static const char* const names[] = {"Press", "Release", "Begin", "Change", "End", "DoubleClick"};
  *out << names[int(event.kind)] << "(" << event.x << ", " << event.y << ", " << event.dx << ", " << event.dy << ")";
}

namespace {

using E = SurfaceEvent;

// Events compared with room for the rounding of normalised coordinates.
MATCHER_P(Events, expected, "") {
  // Sizes are compared first, so the loop never reads past the end of expected.
  if (arg.size() != expected.size()) return false;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    const SurfaceEvent& a = arg[i];
    const SurfaceEvent& b = expected[i];
    if (a.kind != b.kind) return false;
    for (auto [x, y] : std::initializer_list<std::pair<double, double>>{{a.x, b.x}, {a.y, b.y}, {a.dx, b.dx}, {a.dy, b.dy}})
      if (std::abs(x - y) > 1e-9) return false;
  }
  return true;
}

// A 100 × 100 surface at the window's origin, dragging after 4 px.
State surface(SurfaceMode mode, double x, double y = 0) {
  State state;
  state.mode = mode;
  state.x = x;
  state.y = y;
  state.bounds = {0, 0, 100, 100};
  state.threshold = 4;
  return state;
}

TEST(SurfaceMotion, NormalisedCoordinatesLeaveOutTheInsetAndRunUpwards) {
  const SurfaceBounds bounds{10, 20, 120, 50};
  // The inset of 10 comes off both ends of the width only: x runs from 20 to 120, while y keeps
  // the full height from 20 to 70.
  EXPECT_EQ(normalised(20, 20, bounds, 10), (NormalPoint{0, 1}));
  EXPECT_EQ(normalised(120, 70, bounds, 10), (NormalPoint{1, 0}));
  EXPECT_EQ(normalised(170, 95, bounds, 10), (NormalPoint{1.5, -0.5}));  // not clamped
  // A surface with no size divides by 1 instead of 0, which gives 5 and 1 - 5 = -4.
  EXPECT_EQ(normalised(5, 5, SurfaceBounds{0, 0, 0, 0}, 0), (NormalPoint{5, -4}));
}

TEST(SurfaceMotion, APadPressJumpsToThePointer) {
  State pad = surface(SurfaceMode::Pad, 0.5, 0.5);
  EXPECT_THAT(pad.press(1, false, 0, 0), Events(SurfaceEvents{E::press(0, 1), E::begin(), E::change(0, 1, -0.5, 0.5)}));
  EXPECT_THAT(pad.finish(), Events(SurfaceEvents{E::end(), E::release()}));
  // Finishing twice must not send a second End or Release.
  EXPECT_THAT(pad.finish(), Events(SurfaceEvents{}));
}

TEST(SurfaceMotion, APadKeepsItsValueAtTheEdgeWhileThePointerGoesOn) {
  State pad = surface(SurfaceMode::Pad, 0.5, 0.5);
  // The pointer lands exactly on the value at (0.5, 0.5), so this press does not jump and Begin
  // waits for the first real move.
  pad.press(1, false, 50, 50);
  EXPECT_THAT(pad.change(false, 150, -20), Events(SurfaceEvents{E::begin(), E::change(1, 1, 0.5, 0.5)}));
  // The value is already held at (1, 1), so there is no change to report, yet the drag stays open
  // and still owes its End and Release.
  EXPECT_THAT(pad.change(false, 160, -30), Events(SurfaceEvents{}));
  EXPECT_EQ(pad.phase, SurfacePhase::Dragging);
  EXPECT_THAT(pad.finish(), Events(SurfaceEvents{E::end(), E::release()}));
}

TEST(SurfaceMotion, AFinePressWaitsForTheThresholdThenMovesAtATenth) {
  State strip = surface(SurfaceMode::Strip, 0.5);
  EXPECT_THAT(strip.press(1, true, 30, 50), Events(SurfaceEvents{E::press(0.3, 0.5)}));
  EXPECT_EQ(strip.phase, SurfacePhase::Pressed);
  EXPECT_THAT(strip.change(true, 33, 50), Events(SurfaceEvents{}));
  // The move counts from the press at 30, including the pixels spent on the threshold: 10 px is
  // 0.1, and a tenth of that is 0.01.
  EXPECT_THAT(strip.change(true, 40, 50), Events(SurfaceEvents{E::begin(), E::change(0.51, 0, 0.01, 0)}));
  // Fine is read on each move. These 10 px count in full from the last pointer position, and the
  // earlier fine step is kept: 0.51 + 0.1 = 0.61, although the pointer is at 0.5.
  EXPECT_THAT(strip.change(false, 50, 50), Events(SurfaceEvents{E::change(0.61, 0, 0.1, 0)}));
  EXPECT_THAT(strip.finish(), Events(SurfaceEvents{E::end(), E::release()}));
}

TEST(SurfaceMotion, APressOnTheValueWaitsForTheThresholdToo) {
  State strip = surface(SurfaceMode::Strip, 0.3);
  EXPECT_THAT(strip.press(1, false, 30, 50), Events(SurfaceEvents{E::press(0.3, 0.5)}));
  EXPECT_THAT(strip.change(false, 32, 50), Events(SurfaceEvents{}));
  EXPECT_THAT(strip.change(false, 35, 50), Events(SurfaceEvents{E::begin(), E::change(0.35, 0, 0.05, 0)}));
  // A press that never moved the value only releases.
  State still = surface(SurfaceMode::Strip, 0.3);
  still.press(1, false, 30, 50);
  // Without a Begin there must be no End.
  EXPECT_THAT(still.finish(), Events(SurfaceEvents{E::release()}));
}

TEST(SurfaceMotion, AnEndlessPressNeverJumps) {
  State endless = surface(SurfaceMode::Endless, 3.2);
  EXPECT_THAT(endless.press(1, false, 90, 50), Events(SurfaceEvents{E::press(0.9, 0.5)}));
  // The value is unbounded and moves by the pointer's travel: 90 to 70 is -0.2, so 3.2 becomes
  // 3.0. The vertical part of the move is ignored.
  EXPECT_THAT(endless.change(false, 70, 10), Events(SurfaceEvents{E::begin(), E::change(3.0, 0, -0.2, 0)}));
}

TEST(SurfaceMotion, AnAnglePressNearTheCentreChangesNothing) {
  State angle = surface(SurfaceMode::Angle, 40);
  // The pointer is 4 px right of the centre and 5 px above it, about 6.4 px away. The press is
  // reported, but no gesture opens.
  EXPECT_THAT(angle.press(1, false, 54, 45), Events(SurfaceEvents{E::press(0.54, 0.55)}));
  EXPECT_EQ(angle.phase, SurfacePhase::Idle);
}

// Clockwise on screen from the right, through the bottom: the angle falls,
// and wraps from -180 to 180 on the left.
TEST(SurfaceMotion, AnAngleFollowsThePointerRoundTheCentre) {
  State angle = surface(SurfaceMode::Angle, 90);
  EXPECT_THAT(angle.press(1, false, 100, 50), Events(SurfaceEvents{E::press(1, 0.5), E::begin(), E::change(0, 0, -90, 0)}));
  const struct {
    double px, py, value, delta;
  } steps[] = {{50, 100, -90, -90}, {0, 50, 180, 270}, {50, 0, 90, -90}, {100, 50, 0, -90}};
  for (const auto& step : steps) {
    EXPECT_THAT(angle.change(false, step.px, step.py), Events(SurfaceEvents{E::change(step.value, 0, step.delta, 0)}))
        << step.px << ", " << step.py;
  }
}

TEST(SurfaceMotion, ADoubleClickClosesWhatIsOpenAndOpensNothing) {
  State strip = surface(SurfaceMode::Strip, 0.5);
  // The value is 0.5 and the press is at 0.2, so the strip jumps and a gesture is open when the
  // double click arrives.
  strip.press(1, false, 20, 50);
  EXPECT_THAT(strip.press(2, false, 20, 50),
              Events(SurfaceEvents{E::end(), E::release(), E::double_click(0.2, 0.5)}));
  EXPECT_FALSE(strip.pressed);
  EXPECT_THAT(strip.press(2, false, 20, 50), Events(SurfaceEvents{E::double_click(0.2, 0.5)}));
}

TEST(SurfaceMotion, ASecondPressWhileOneIsOpenIsIgnored) {
  State strip = surface(SurfaceMode::Strip, 0.5);
  strip.press(1, false, 20, 50);
  EXPECT_THAT(strip.press(1, false, 80, 50), Events(SurfaceEvents{}));
}

// A key step sends Begin, Change and End at once, with no Press or Release, or nothing if the
// value would stay the same. The delta is what was really applied: 0.995 + 0.01 stops at 1, so it
// is 0.005. For an angle a step of 0.01 is one degree, so 3.6 is a whole turn and sends nothing.
TEST(SurfaceMotion, KeyStepsAreWholeGestures) {
  struct Case {
    const char* what;
    SurfaceMode mode;
    double x, y, dx, dy;
    SurfaceEvents events;
  };
  const Case cases[] = {
      {"strip to its end", SurfaceMode::Strip, 0.995, 0, 0.01, 0,
       {E::begin(), E::change(1, 0, 0.005, 0), E::end()}},
      {"strip at its end", SurfaceMode::Strip, 1, 0, 0.01, 0, {}},
      {"pad downwards", SurfaceMode::Pad, 0.5, 0.2, 0, -0.01, {E::begin(), E::change(0.5, 0.19, 0, -0.01), E::end()}},
      {"pad at its floor", SurfaceMode::Pad, 0.5, 0, 0, -0.01, {}},
      {"endless past one", SurfaceMode::Endless, 1, 0, 0.01, 0, {E::begin(), E::change(1.01, 0, 0.01, 0), E::end()}},
      {"angle over the wrap", SurfaceMode::Angle, 180, 0, 0.01, 0, {E::begin(), E::change(-179, 0, -359, 0), E::end()}},
      {"angle, fine, backwards", SurfaceMode::Angle, -179.95, 0, -0.001, 0,
       {E::begin(), E::change(179.95, 0, 359.9, 0), E::end()}},
      {"angle a turn round", SurfaceMode::Angle, 10, 0, 3.6, 0, {}},
  };
  for (const auto& c : cases) {
    State state = surface(c.mode, c.x, c.y);
    EXPECT_THAT(state.adjust(c.dx, c.dy), Events(c.events)) << c.what;
    EXPECT_EQ(state.phase, SurfacePhase::Idle) << c.what;
  }
}

TEST(SurfaceMotion, ArrowKeysStepXExceptUpAndDownOnAPad) {
  using Step = std::optional<std::pair<double, double>>;
  EXPECT_EQ(key_step("right", false, SurfaceMode::Strip), (Step{{0.01, 0}}));
  EXPECT_EQ(key_step("left", true, SurfaceMode::Angle), (Step{{-0.001, 0}}));
  EXPECT_EQ(key_step("up", false, SurfaceMode::Strip), (Step{{0.01, 0}}));
  EXPECT_EQ(key_step("down", false, SurfaceMode::Endless), (Step{{-0.01, 0}}));
  EXPECT_EQ(key_step("up", false, SurfaceMode::Pad), (Step{{0, 0.01}}));
  EXPECT_EQ(key_step("down", true, SurfaceMode::Pad), (Step{{0, -0.001}}));
  // A key that is not an arrow gives an empty optional, not a step of zero.
  EXPECT_EQ(key_step("enter", false, SurfaceMode::Pad), Step{});
}

TEST(SurfaceMotion, ADisabledSurfaceDoesNothing) {
  State strip = surface(SurfaceMode::Strip, 0.5);
  strip.disabled = true;
  EXPECT_TRUE(strip.press(1, false, 20, 50).empty());
  EXPECT_FALSE(strip.pressed);
  EXPECT_TRUE(strip.adjust(0.01, 0).empty());
}

TEST(SurfaceMotion, WrapsDegreesIntoTheHalfOpenCircle) {
  // The range leaves out -180 and includes 180, so the leftmost direction has a single value: -540
  // + 720 = 180.
  for (auto [in, out] : std::initializer_list<std::pair<double, double>>{{180, 180}, {-180, 180}, {190, -170}, {-540, 180}, {725, 5}})
    EXPECT_DOUBLE_EQ(wrap_degrees(in), out) << in;
}

TEST(SurfaceMotion, TheAccessibleValueHasTwoDecimals) {
  EXPECT_EQ(value_text(0.25, 0.75), "0.25, 0.75");
  EXPECT_EQ(value_text(-179, 0), "-179.00, 0.00");
}

TEST(SurfaceMotion, SettlingFinishesThePress) {
  auto state = std::make_shared<State>(surface(SurfaceMode::Pad, 0.5, 0.5));
  SurfaceEvents heard;
  state->on_change = std::make_shared<SurfaceCallback>([&](const SurfaceEvent& event) { heard.push_back(event); });
  state->send(state->press(1, false, 0, 0));
  // Only the events sent by settle() itself are of interest, so those of the press are dropped.
  heard.clear();
  EXPECT_TRUE(state->settle());
  EXPECT_THAT(heard, Events(SurfaceEvents{E::end(), E::release()}));
}

}  // namespace
}  // namespace ov_ui::surface
