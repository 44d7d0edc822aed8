/*
 * Drives a KnobState without a window through drags, keys, scrolls, resets and settling, and
 * compares the events its owner hears. An input call returns events, send() passes them to
 * on_change, and sync() stands for the next render. A Tick or Limit is held back until a render
 * shows the value it belongs to, so an owner that refuses a change gets no feedback for it. Drag
 * movements and the end of the pointer lock arrive through a Mailbox, which the state drains.
 */
#include "ov_ui/deck/knob_motion.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ov_ui::deck {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// KnobEvent; inside the unnamed namespace below it would not be found.
void PrintTo(const KnobEvent& event, std::ostream* out) {
  // Indexed by the event's kind, so the names must keep the order of the enumerators.
  static const char* const names[] = {"Begin", "Change", "End", "Tick", "Limit", "Reset"};
  *out << names[int(event.kind)];
  if (event.kind == KnobEvent::Kind::Change) *out << "(" << event.value << ")";
}

namespace {

using ov_platform::Delta;
using ov_platform::Modifiers;
using ov_platform::MomentumPhase;
using ov_platform::ScrollDelta;
using ov_platform::ScrollInfo;
using ov_platform::ScrollPhase;
using E = KnobEvent;

// The fields are the step count (none for a continuous knob), the lower end, the upper end, the
// default and whether the knob is disabled.
const KnobSpec kUnit{std::nullopt, 0, 1, 0, false};
const KnobSpec kFiveSteps{5, 0, 4, 0, false};

// A knob whose owner takes every change (unless told not to): after each
// gesture it renders again with the value the events left it at.
struct Owner {
  // The first sync comes before on_change is set, so setting up leaves nothing in heard.
  Owner(KnobSpec spec, double value) : state(std::make_shared<KnobState>()), shown(value) {
    state->sync(spec, value);
    state->on_change = std::make_shared<KnobCallback>([this](const KnobEvent& event) { heard.push_back(event); });
  }
  // The callback holds this, so a copy would share a state that still reports to the first Owner.
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

  // The gesture's events, then what the next render releases.
  KnobEvents take(const KnobEvents& routed, bool accept = true) {
    state->send(routed);
    // Plays the owner's model: the last Change or Reset decides what is rendered next. A Reset
    // carries no value to take over, so the owner looks up the default itself. With accept false,
    // shown keeps its old value.
    for (const auto& event : routed) {
      if (!accept) break;
      if (event.kind == E::Kind::Change) shown = event.value;
      if (event.kind == E::Kind::Reset) shown = state->spec.default_value;
    }
    // Held events come out here if shown matches the value they wait for, which is why a Tick
    // follows the whole gesture, even its End.
    state->send(state->sync(state->spec, shown));
    // Empties heard, so that the next take() returns only its own events.
    return std::exchange(heard, {});
  }

  std::shared_ptr<KnobState> state;
  double shown;
  KnobEvents heard;
};

// heard is the sum over all the moves, each of which is followed by a render.
struct DragCase {
  const char* name;
  KnobSpec spec;
  double start;
  std::vector<std::pair<Delta, bool>> moves;  // (movement, Alt held)
  KnobEvents heard;
};

class KnobDragTest : public ::testing::TestWithParam<DragCase> {};

// Each drag is drained as the window's next pointer event would; the owner
// takes the change and renders.
TEST_P(KnobDragTest, MovementsTurnTheKnob) {
  const auto& c = GetParam();
  Owner knob(c.spec, c.start);
  KnobEvents heard;
  for (const auto& [delta, fine] : c.moves) {
    // Goes through the mailbox as pointer movements do, with Alt stored beside each movement, so
    // one drag can mix fine and normal moves.
    knob.state->mailbox->deltas.push_back({delta, Modifiers{.alt = fine}});
    const auto events = knob.take(knob.state->drain_pending());
    heard.insert(heard.end(), events.begin(), events.end());
  }
  EXPECT_EQ(heard, c.heard);
}

// A continuous knob covers its range in 220 points, so 22 points from 0.5 give 0.6, or 0.51 with
// Alt. Right and up both count as positive: {10, -10} makes 20 points. A Tick needs a twentieth to
// be crossed: 10 points reach 0.545 and stay silent, 20 reach 0.591 and pass 0.55. Arriving at an
// end gives a Limit instead, once. In SlowStepsAddUp each 6 points are 0.175 of a step; only the
// third brings the sum to 0.52, which rounds up to the next step.
INSTANTIATE_TEST_SUITE_P(
    Motion, KnobDragTest,
    ::testing::Values(
        DragCase{"TwentyTwoPointsRightCrossATwentieth", kUnit, 0.5, {{{22, 0}, false}}, {E::change(0.6), E::tick()}},
        DragCase{"AltGivesATenth", kUnit, 0.5, {{{22, 0}, true}}, {E::change(0.51)}},
        DragCase{"UpTurnsLikeRight", kUnit, 0.5, {{{0, -10}, false}}, {E::change(0.5 + 10.0 / 220)}},
        DragCase{"ADiagonalCountsBothWays", kUnit, 0.5, {{{10, -10}, false}}, {E::change(0.5 + 20.0 / 220), E::tick()}},
        DragCase{"RightAndDownCancel", kUnit, 0.5, {{{10, 10}, false}}, {}},
        DragCase{"TheWholeRangeIs220Points", kUnit, 0.0, {{{220, 0}, false}}, {E::change(1), E::limit()}},
        DragCase{"StopsAtTheEnd", kUnit, 0.9, {{{100, 0}, false}, {{100, 0}, false}}, {E::change(1), E::limit()}},
        DragCase{"DownToTheLowerEnd", kUnit, 0.04, {{{0, 30}, false}}, {E::change(0), E::limit()}},
        // A stepped knob sweeps its range over 137.5 points: a step is 34.375.
        DragCase{"AStepIsShorterOnASteppedKnob", kFiveSteps, 2, {{{35, 0}, false}}, {E::change(3), E::tick()}},
        DragCase{"SlowStepsAddUp",
                 kFiveSteps,
                 2,
                 {{{6, 0}, false}, {{6, 0}, false}, {{6, 0}, false}},
                 {E::change(3), E::tick()}},
        DragCase{"AnEmptyRangeNeverTurns", KnobSpec{std::nullopt, 0.5, 0.5, 0.5, false}, 0.5, {{{200, 0}, false}}, {}},
        DragCase{"DisabledNeverTurns", KnobSpec{std::nullopt, 0, 1, 0, true}, 0.5, {{{22, 0}, false}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// fine plays no part when detent is set, because adjust_by_detent() takes only a direction.
struct KeyCase {
  const char* name;
  KnobSpec spec;
  double start;
  int direction;
  bool fine;
  bool detent;  // an accessibility increment or decrement
  KnobEvents heard;
};

class KnobKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KnobKeyTest, StepsTurnTheKnob) {
  const auto& c = GetParam();
  Owner knob(c.spec, c.start);
  const auto routed = c.detent ? knob.state->adjust_by_detent(c.direction)
                               : knob.state->adjust_by_key(c.direction, c.fine);
  // take() adds the render, without which the Tick or Limit in the expected list would still be
  // held.
  EXPECT_EQ(knob.take(routed), c.heard);
}

// On a continuous knob an arrow moves 0.05 of the range and Alt makes that 0.005, each with a
// Tick. A stepped knob moves a whole step with or without Alt and lands on a step: 2.4 goes up to
// 3, not 3.4. With 3 steps over 0 to 2 a step is 1, as the steps include both ends. At the end
// already, a press gives no events at all.
INSTANTIATE_TEST_SUITE_P(
    Motion, KnobKeyTest,
    ::testing::Values(KeyCase{"ArrowIsATwentieth", kUnit, 0.5, 1, false, false, {E::change(0.55), E::tick()}},
                      KeyCase{"AltArrowIsATwoHundredth", kUnit, 0.5, -1, true, false, {E::change(0.495), E::tick()}},
                      KeyCase{"ArrowOntoTheEnd", kUnit, 0.98, 1, false, false, {E::change(1), E::limit()}},
                      KeyCase{"ArrowPastTheEnd", kUnit, 1, 1, false, false, {}},
                      KeyCase{"SteppedArrow", kFiveSteps, 2, 1, false, false, {E::change(3), E::tick()}},
                      KeyCase{"SteppedArrowOntoTheEnd", kFiveSteps, 3, 1, false, false, {E::change(4), E::limit()}},
                      KeyCase{"SteppedArrowPastTheEnd", kFiveSteps, 4, 1, false, false, {}},
                      KeyCase{"SteppedIgnoresAlt", kFiveSteps, 2, -1, true, false, {E::change(1), E::tick()}},
                      KeyCase{"SteppedFromBetweenSteps", kFiveSteps, 2.4, 1, false, false, {E::change(3), E::tick()}},
                      KeyCase{"DetentIsATwentieth", kUnit, 0.5, -1, false, true, {E::change(0.45), E::tick()}},
                      KeyCase{"SteppedDetentIsOneStep", kFiveSteps, 2, 1, false, true, {E::change(3), E::tick()}},
                      KeyCase{"ThreeStepsReachTheMiddle",
                              KnobSpec{3, 0, 2, 0, false},
                              0,
                              1,
                              false,
                              true,
                              {E::change(1), E::tick()}},
                      KeyCase{"DisabledSteppedArrow", KnobSpec{5, 0, 4, 0, true}, 2, 1, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KnobMotion, APositionIsZeroWhenTheRangeIsEmpty) {
  EXPECT_EQ(knob_position(0.75, 0.5, 1), 0.5);
  // A value outside the range is not held to it: 2 on a scale of 0 to 1 stays at 2.
  EXPECT_EQ(knob_position(2, 0, 1), 2);
  EXPECT_EQ(knob_position(3, 1, 1), 0);
  // An upper end below the lower one counts as empty too.
  EXPECT_EQ(knob_position(3, 2, 1), 0);
}

TEST(KnobMotion, TheOwnerIgnoringAChangeDropsItsTickAndTheCarry) {
  Owner knob(kFiveSteps, 2);
  // 20 points: 0.145 of travel on a stepped knob, rounded up to the next step.
  knob.state->mailbox->deltas.push_back({{20, 0}, {}});
  // 0.5 + 0.145 of travel is 2.58 on the scale, which rounds to 3. The owner renders 2 again, so
  // the Tick waiting for 3 is never heard.
  EXPECT_EQ(knob.take(knob.state->drain_pending(), false), (KnobEvents{E::change(3)}));
  EXPECT_EQ(knob.state->motion.value, 2);
  EXPECT_TRUE(knob.state->held.empty());
  // A carry still standing for 3 would turn the knob there again.
  knob.state->mailbox->deltas.push_back({{5, 0}, {}});
  // From 2 alone, 5 points reach 2.15 and round back to 2. Added to the old carry they would reach
  // 2.73 and turn the knob to 3.
  EXPECT_EQ(knob.take(knob.state->drain_pending()), KnobEvents{});
}

TEST(KnobMotion, ACarryThatStillStandsForTheValueIsKept) {
  Owner knob(kFiveSteps, 2);
  knob.state->mailbox->deltas.push_back({{20, 0}, {}});
  knob.take(knob.state->drain_pending());
  ASSERT_TRUE(knob.state->motion.carry);
  // The carry is the position before rounding, about 0.645, though the value 3 sits at 0.75.
  // Keeping it lets slow movements add up without gaining from the rounding.
  EXPECT_NEAR(*knob.state->motion.carry, 0.5 + 20.0 / 220 * 1.6, 1e-12);
}

TEST(KnobMotion, HeldEventsWaitForTheNextRenderOnly) {
  Owner knob(kUnit, 0.5);
  const auto routed = knob.state->adjust_by_key(1, false);
  // Only the Change comes back; its Tick now waits for a render at 0.55.
  EXPECT_EQ(routed, (KnobEvents{E::change(0.55)}));
  // Another render with another value drops the Tick for good.
  EXPECT_EQ(knob.state->sync(kUnit, 0.3), KnobEvents{});
  EXPECT_EQ(knob.state->sync(kUnit, 0.55), KnobEvents{});
}

TEST(KnobMotion, TickAndLimitFollowingNoChangeAreDropped) {
  KnobState state;
  // The first Tick and the Limit have no Change before them and vanish. The second Tick follows
  // the Change to 0.2, so it moves into held with that value, while End passes straight through.
  EXPECT_EQ(state.route({E::tick(), E::begin(), E::limit(), E::change(0.2), E::tick(), E::end()}),
            (KnobEvents{E::begin(), E::change(0.2), E::end()}));
  EXPECT_EQ(state.held, (std::vector<std::pair<double, KnobEvent>>{{0.2, E::tick()}}));
}

TEST(KnobMotion, ResetPutsBackTheDefaultOnce) {
  Owner knob(KnobSpec{std::nullopt, 0, 1, 0.25, false}, 0.7);
  EXPECT_EQ(knob.take(knob.state->reset()), KnobEvents{E::reset()});
  // The state does not move by itself on a reset; the value comes from the render in take().
  EXPECT_EQ(knob.state->motion.value, 0.25);
  // Already at its default, the knob has nothing to report.
  EXPECT_EQ(knob.take(knob.state->reset()), KnobEvents{});
  Owner disabled(KnobSpec{std::nullopt, 0, 1, 0.25, true}, 0.7);
  EXPECT_EQ(disabled.take(disabled.state->reset()), KnobEvents{});
}

// What the pointer lock does with a guard: releasing it ends the lock once,
// and the end is reported to the drag's mailbox.
ov_platform::LockGuard lock_into(const std::shared_ptr<Mailbox>& mailbox, int& ends) {
  // The callback shares ownership of the mailbox, so it can still report the end after the state
  // has moved on to another one. The counter is held by reference and must outlive the guard.
  return ov_platform::LockGuard([mailbox, &ends] {
    ++ends;
    mailbox->end = ov_platform::LockEnd::Ended;
  });
}

TEST(KnobMotion, TheEndOfTheLockEndsTheDragAfterItsLastMovement) {
  Owner knob(kUnit, 0.5);
  int ends = 0;
  knob.state->lock = lock_into(knob.state->mailbox, ends);
  knob.state->dragging = true;
  knob.state->mailbox->deltas.push_back({{22, 0}, {}});
  // A movement and the end wait together, so a single drain has to handle both in the right order.
  knob.state->mailbox->end = ov_platform::LockEnd::Released;
  // The Tick comes after the End because it waits for the render, while the End is sent with the
  // gesture.
  EXPECT_EQ(knob.take(knob.state->drain_pending()), (KnobEvents{E::change(0.6), E::end(), E::tick()}));
  EXPECT_FALSE(knob.state->dragging);
  EXPECT_FALSE(knob.state->lock);
  // Once the drag is over there is no mailbox left to drain.
  EXPECT_EQ(knob.state->active_mailbox(), nullptr);
}

TEST(KnobMotion, SettlingEndsTheDrag) {
  Owner knob(kUnit, 0.5);
  int ends = 0;
  knob.state->lock = lock_into(knob.state->mailbox, ends);
  knob.state->dragging = true;
  knob.state->mailbox->deltas.push_back({{-22, 0}, {}});
  // settle() sends its events itself, so they are read from heard without take(). No render
  // follows, hence no Tick after the Change.
  EXPECT_TRUE(knob.state->settle());
  // The state must let go of the lock itself here, as no end was reported through the mailbox.
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(knob.heard, (KnobEvents{E::change(0.4), E::end()}));
  knob.heard.clear();
  // Settling again finds nothing to do.
  EXPECT_TRUE(knob.state->settle());
  EXPECT_TRUE(knob.heard.empty());
}

TEST(KnobMotion, AStaleMailboxIsIgnored) {
  Owner knob(kUnit, 0.5);
  const auto old = knob.state->mailbox;
  knob.state->mailbox = std::make_shared<Mailbox>();
  old->deltas.push_back({{22, 0}, {}});
  // Only the state's current mailbox counts, so a movement left in a replaced one must not turn
  // the knob.
  knob.state->drain(old);
  EXPECT_TRUE(knob.heard.empty());
}

TEST(KnobMotion, ADisabledRenderEndsTheLock) {
  KnobState state;
  int ends = 0;
  state.lock = lock_into(state.mailbox, ends);
  state.sync(kUnit, 0.5);
  // An enabled render leaves the lock alone; otherwise the render after each movement would end
  // the drag.
  EXPECT_EQ(ends, 0);
  // Disabling the knob in the middle of a drag has to free the pointer, since the knob no longer
  // answers to it.
  state.sync(KnobSpec{std::nullopt, 0, 1, 0, true}, 0.5);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(state.lock);
}

// The defaults describe one notch of a plain wheel: a line upwards, with neither gesture phase nor
// momentum.
struct Scroll {
  double at;  // seconds after the pointer came to rest on the knob
  ScrollPhase phase = ScrollPhase::None;
  MomentumPhase momentum = MomentumPhase::None;
  ScrollDelta delta{ScrollDelta::Kind::Lines, 0, 1};
  bool fine = false;
  bool inverted = false;
};

struct ScrollCase {
  const char* name;
  bool hovered;
  std::vector<Scroll> scrolls;
  // An empty entry means that scroll() refused the event, which leaves it to the page.
  std::vector<std::optional<double>> turned_to;  // per scroll: the value reached, or not turned
};

class KnobScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(KnobScrollTest, TurnsOnlyOnceThePointerRests) {
  const auto& c = GetParam();
  Owner knob(kUnit, 0.5);
  const double entered = 1000;  // the fake scheduler's clock
  // Without hover_since the pointer counts as not being on the knob, however late the scroll
  // comes.
  if (c.hovered) knob.state->hover_since = entered;
  std::vector<std::optional<double>> turned_to;
  for (const auto& scroll : c.scrolls) {
    const ScrollInfo info{entered + scroll.at, scroll.phase, scroll.momentum, scroll.inverted};
    // Null means refused, while an empty list means taken without effect; the two must not be
    // confused.
    const auto routed = knob.state->scroll(info, scroll.delta, scroll.fine);
    if (routed) knob.take(*routed);
    turned_to.push_back(routed ? std::optional(knob.state->motion.value) : std::nullopt);
  }
  ASSERT_EQ(turned_to.size(), c.turned_to.size());
  for (std::size_t i = 0; i < turned_to.size(); ++i) {
    // Must stop the test on a mismatch, since both optionals are read next.
    ASSERT_EQ(turned_to[i].has_value(), c.turned_to[i].has_value()) << "scroll " << i;
    if (turned_to[i]) {
      EXPECT_NEAR(*turned_to[i], *c.turned_to[i], 1e-12) << "scroll " << i;
    }
  }
}

const ScrollDelta kPixels33{ScrollDelta::Kind::Pixels, 0, 33};

// One line turns the knob by 0.02 and 33 pixels by 0.1; Alt makes a tenth of that and needs no
// rest. In PassingOver the notches at 0.2, 0.4 and 0.5 each come too soon after the last event,
// and only the one at 0.9, after a pause of 0.4, turns. A gesture with phases is judged once, at
// Began: accepted, it goes on turning 0.05 seconds later; refused, it stays refused even after a
// pause of 0.4. After Ended, a stray Changed is refused.
INSTANTIATE_TEST_SUITE_P(
    Motion, KnobScrollTest,
    ::testing::Values(
        ScrollCase{"ALineAfterResting", true, {{0.35}}, {0.52}},
        ScrollCase{"PixelsAfterResting", true, {{0.4, ScrollPhase::None, MomentumPhase::None, kPixels33}}, {0.6}},
        ScrollCase{"InvertedTurnsTheOtherWay",
                   true,
                   {{0.4, ScrollPhase::None, MomentumPhase::None, kPixels33, false, true}},
                   {0.4}},
        // A page scrolled across the knob: every notch restarts the rest.
        ScrollCase{"PassingOver", true, {{0.2}, {0.4}, {0.5}, {0.9}}, {std::nullopt, std::nullopt, std::nullopt, 0.52}},
        ScrollCase{"NotHovered", false, {{5}}, {std::nullopt}},
        ScrollCase{"AltTurnsAtOnceInTenths",
                   true,
                   {{0.0, ScrollPhase::None, MomentumPhase::None, {ScrollDelta::Kind::Lines, 0, 1}, true}},
                   {0.502}},
        ScrollCase{"AltMovesTheWheelToTheOtherAxis",
                   true,
                   {{0.0, ScrollPhase::None, MomentumPhase::None, {ScrollDelta::Kind::Lines, -1, 0}, true}},
                   {0.498}},
        ScrollCase{"MomentumNeverTurns",
                   true,
                   {{1, ScrollPhase::Began},
                    {1.1, ScrollPhase::Ended},
                    {1.2, ScrollPhase::None, MomentumPhase::Began},
                    {1.3, ScrollPhase::None, MomentumPhase::Changed}},
                   {0.52, 0.54, std::nullopt, std::nullopt}},
        ScrollCase{"ALatchedGestureTurnsUntilItEnds",
                   true,
                   {{1, ScrollPhase::Began}, {1.05, ScrollPhase::Changed}, {1.1, ScrollPhase::Ended},
                    {1.2, ScrollPhase::Changed}},
                   {0.52, 0.54, 0.56, std::nullopt}},
        ScrollCase{"AGestureBegunElsewhereNeverTurns",
                   true,
                   {{0.1, ScrollPhase::Began}, {0.5, ScrollPhase::Changed}, {0.6, ScrollPhase::Changed}},
                   {std::nullopt, std::nullopt, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KnobMotion, ATurningScrollStopsAtTheEndButIsStillTaken) {
  Owner knob(kUnit, 1);
  // The scroll comes a full second later, so resting is no obstacle.
  knob.state->hover_since = 0;
  const auto routed = knob.state->scroll({1, ScrollPhase::None, MomentumPhase::None, false},
                                         {ScrollDelta::Kind::Lines, 0, 1}, false);
  ASSERT_TRUE(routed);
  // An empty list rather than null keeps the page from starting to scroll once the knob reaches
  // its end.
  EXPECT_TRUE(routed->empty());
}

TEST(KnobMotion, ADisabledKnobLeavesTheScrollToThePage) {
  Owner knob(KnobSpec{std::nullopt, 0, 1, 0, true}, 0.5);
  knob.state->hover_since = 0;
  // Alt is held here, which would turn an enabled knob at once, so the refusal comes from the
  // disabled flag.
  EXPECT_FALSE(knob.state->scroll({1, ScrollPhase::None, MomentumPhase::None, false},
                                  {ScrollDelta::Kind::Lines, 0, 1}, true));
}

}  // namespace
}  // namespace ov_ui::deck
