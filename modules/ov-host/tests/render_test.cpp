// Rendering a look timeline and recorded lanes and hits into values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "allocation_counter.h"
#include "ov_host/render.h"

namespace ov_host::render {
namespace {

// Used as a hit time, to check that a hit without a real time is passed over.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Applies macros as "value 0 becomes the sum of the amounts" and remembers
// the amounts it was given.
class FakeCore : public core::Core {
 public:
  // Mutable because the call that records them is const and the tests hold the core as const.
  mutable int apply_calls = 0;
  mutable MacroAmounts last_amounts{};

  const core::ParamDesc& descriptor(core::ParamId) const override { return desc_; }
  std::span<const core::Preset> presets() const override { return {}; }
  const core::SchemaInfo& schema() const override { return schema_; }
  void inactive_flags(const Values&, const Values*, core::InactiveFlags& out) const override { out.fill(0); }
  void apply_macros_into(const MacroAmounts& amounts, const Values& values, Values& out) const override {
    ++apply_calls;
    last_amounts = amounts;
    out = values;
    // Value 0 is overwritten and not added to, so it also shows whether the core was called: with
    // all amounts at zero it becomes 0, whatever the input held.
    double sum = 0;
    for (const double a : amounts) sum += a;
    out[0] = sum;
  }
  // The remaining overrides only make the class concrete; they return empty results.
  ov_core::Result<std::string, core::CoreError> look_json(const Values&) const override { return std::string(); }
  ov_core::Result<Values, core::CoreError> look_values(std::string_view) const override { return Values{}; }
  ov_core::Result<Values, core::CoreError> surprise(std::uint64_t) const override { return Values{}; }
  ov_core::Result<Values, core::CoreError> mutate(const Values&, std::uint64_t, double) const override {
    return Values{};
  }
  MacroAmounts halden_home(const Values&) const override { return {}; }

 private:
  core::ParamDesc desc_;
  core::SchemaInfo schema_;
};

// One number in every slot, so that a slot which was changed stands out.
Values filled(double value) {
  Values v;
  v.fill(value);
  return v;
}

MacroAmounts macrosFilled(double value) {
  MacroAmounts m;
  m.fill(value);
  return m;
}

// Old values are 10 and new ones 20, old macros -1 and new ones 1. Halfway through a blend is
// therefore 15 for a value and 0 for a macro.
LookChange change(double start, Transition transition, double duration, double offset = 0) {
  LookChange c;
  c.start = start;
  c.offset = offset;
  c.duration = duration;
  c.transition = transition;
  c.from_values = filled(10);
  c.from_macros = macrosFilled(-1);
  c.to_values = filled(20);
  c.to_macros = macrosFilled(1);
  return c;
}

TEST(LookTimeline, BeforeTheFirstChangeIsTheBaseLook) {
  LookTimeline timeline;
  timeline.base_values = filled(3);
  timeline.base_macros = macrosFilled(0.25);
  // Filled with a number that occurs nowhere in the timeline, so a slot left unwritten would be
  // noticed.
  Values values = filled(-1);
  MacroAmounts macros = macrosFilled(-1);
  timeline.state_into(values, macros, 5);
  EXPECT_EQ(values, filled(3));
  EXPECT_EQ(macros, macrosFilled(0.25));

  timeline.events.push_back(change(2, Transition::Cut, 0));
  // A change applies from its start time on, the start included: 1.999 still gives the base look
  // and 2 gives the new one.
  timeline.state_into(values, macros, 1.999);
  EXPECT_EQ(values, filled(3));
  // No current change is reported as null, the same condition under which the base look is used.
  EXPECT_EQ(timeline.event(1.999), nullptr);
  timeline.state_into(values, macros, 2);
  EXPECT_EQ(values, filled(20));
  EXPECT_EQ(macros, macrosFilled(1));
}

TEST(LookTimeline, LaterOfEqualStartsIsCurrent) {
  LookTimeline timeline;
  // Events are in order of start time. The last two share the start 4, and only the last gets the
  // values 99.
  timeline.events = {change(1, Transition::Cut, 0), change(4, Transition::Cut, 0), change(4, Transition::Cut, 0)};
  timeline.events[2].to_values = filled(99);
  // Compares addresses, since two events with equal contents would otherwise be hard to tell
  // apart.
  EXPECT_EQ(timeline.event(4), &timeline.events[2]);
  EXPECT_EQ(timeline.event(3.9), &timeline.events[0]);
  EXPECT_EQ(timeline.event(100), &timeline.events[2]);
}

TEST(LookTimeline, GlideBlendsSwitchesHalfwayAndEases) {
  LookTimeline timeline;
  // Index 5 is blended, index 6 switches at the halfway point, and any index in neither list takes
  // the new value at once. Macros blend without being listed.
  timeline.blended_indices = {5};
  timeline.switched_indices = {6};
  // Progress is (t - start + offset) / duration, so this glide is already a quarter done when it
  // starts at 10.
  timeline.events.push_back(change(10, Transition::Glide, 2, 0.5));
  Values values;
  MacroAmounts macros;

  // 0.5 s after the start plus the 0.5 s offset: halfway, where smoothstep is 0.5.
  timeline.state_into(values, macros, 10.5);
  EXPECT_DOUBLE_EQ(values[5], 15);
  EXPECT_EQ(values[6], 20);  // already switched at p = 0.5
  EXPECT_EQ(values[7], 20);  // in neither list: the new look at once
  // From -1 to 1 at k = 0.5: -1 + 0.5 * 2 = 0.
  EXPECT_DOUBLE_EQ(macros[0], 0);

  // A quarter in: p = 0.25, k = 0.15625.
  timeline.state_into(values, macros, 10);
  // p = (0 + 0.5) / 2 = 0.25 and k = 3 * 0.0625 - 2 * 0.015625 = 0.15625, which makes the value
  // 11.5625. A linear blend would give 12.5.
  EXPECT_DOUBLE_EQ(values[5], 10 + 0.15625 * 10);
  // The switch waits for p = 0.5, so the old value still stands.
  EXPECT_EQ(values[6], 10);
  EXPECT_DOUBLE_EQ(macros[3], -1 + 0.15625 * 2);

  // Past the end of the glide.
  timeline.state_into(values, macros, 11.5);
  // p = (1.5 + 0.5) / 2 = 1, where the blend has to give exactly the new value, hence the strict
  // comparison.
  EXPECT_EQ(values[5], 20);
  EXPECT_EQ(macros[3], 1);
}

TEST(LookTimeline, GlideWithoutDurationSwitchesAtOnce) {
  LookTimeline timeline;
  timeline.blended_indices = {5};
  // At the start, progress would be 0 / 0, so a zero duration must be handled without the division
  // or a NaN would reach the values.
  timeline.events.push_back(change(1, Transition::Glide, 0));
  Values values;
  MacroAmounts macros;
  timeline.state_into(values, macros, 1);
  EXPECT_EQ(values[5], 20);
  EXPECT_EQ(macros[0], 1);
}

TEST(LookTimeline, GlitchHoldsTheGlitchMacroAndTriggersAreSet) {
  LookTimeline timeline;
  timeline.glitch_macro = 2;
  timeline.trigger_param = 40;
  LookChange glitch = change(3, Transition::Glitch, 0);
  // Well below 1, so the held macro can be told from its normal amount.
  glitch.to_macros = macrosFilled(0.2);
  glitch.trigger = 7.5;
  timeline.events.push_back(glitch);
  Values values;
  MacroAmounts macros;

  timeline.state_into(values, macros, 3.005);
  // 5 ms after the start the glitch macro is held at 1 while its neighbour already has the new
  // amount. At 20 ms, below, the hold is over.
  EXPECT_EQ(macros[2], 1.0);
  EXPECT_EQ(macros[3], 0.2);
  // The change's trigger value replaces what the look holds for this parameter.
  EXPECT_EQ(values[40], 7.5);

  timeline.state_into(values, macros, 3.02);
  EXPECT_EQ(macros[2], 0.2);

  // Without a glitch macro nothing is held; an index past the table is none.
  timeline.glitch_macro = kNone;
  // An index beyond the value table must be ignored, not written through; slot 40 then keeps the
  // look's own 20.
  timeline.trigger_param = 5000;
  timeline.state_into(values, macros, 3.005);
  EXPECT_EQ(macros[2], 0.2);
  EXPECT_EQ(values[40], 20);
}

TEST(SegmentValue, Cases) {
  // Each case names its points, an optional tail that extends them, whether the last value is held
  // past the end, and whether values step instead of being interpolated. An empty expectation
  // means that the segment does not cover the time.
  const std::vector<Point> single{{2, 5}};
  // At t = 2 the ramp gives 10 + (2 - 1) / (3 - 1) * 20 = 20; stepped, it stays at 10 until the
  // next point.
  const std::vector<Point> ramp{{0, 0}, {1, 10}, {3, 30}};
  // Three points share the time 1. The last of them counts, both at 1 itself and as the start of
  // what follows: 3 + 0.5 * 10 = 8 at 1.5.
  const std::vector<Point> repeated{{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 13}};
  // Without points there is nothing to extend or hold, so neither the tail nor the hold yields a
  // value.
  const std::vector<Point> none;
  const struct {
    const char* name;
    const std::vector<Point>* points;
    std::optional<Point> tail;
    bool hold;
    bool stepped;
    double t;
    std::optional<double> expected;
  } cases[] = {
      {"before a single point", &single, {}, false, false, 1.9, {}},
      {"at a single point", &single, {}, false, false, 2, 5},
      {"after a single point", &single, {}, false, false, 2.1, {}},
      {"after a single point, held", &single, {}, true, false, 2.1, 5},
      {"on a ramp", &ramp, {}, false, false, 2, 20},
      {"on a ramp, stepped", &ramp, {}, false, true, 2, 10},
      {"at a ramp point", &ramp, {}, false, false, 1, 10},
      {"equal times take the last", &repeated, {}, false, false, 1, 3},
      {"after equal times", &repeated, {}, false, false, 1.5, 8},
      {"into the tail", &ramp, Point{5, 30}, false, false, 4, 30},
      {"end of the tail", &ramp, Point{5, 50}, false, false, 5, 50},
      {"tail without points", &none, Point{5, 50}, true, false, 5, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(segment_value(*c.points, c.tail, c.hold, c.stepped, c.t), c.expected) << c.name;
  }
}

Lane parameter_lane(std::uint32_t index, std::vector<Pass> passes) {
  Lane lane;
  lane.kind = LaneKind::Parameter;
  lane.index = index;
  lane.passes = std::move(passes);
  return lane;
}

TEST(Lane, NewestPassWinsAndGlitchLanesStep) {
  // The later pass in the list is the newer one. It spans only 4 to 6, inside the older one's 0 to
  // 10.
  Lane lane = parameter_lane(0, {Pass{{{0, 0}, {10, 100}}, {}, false}, Pass{{{4, 1}, {6, 3}}, {}, false}});
  // Halfway from 1 to 3 gives 2; the older pass would give 50.
  EXPECT_EQ(lane.value_at(false, 5, 0), 2);   // the newer pass
  EXPECT_EQ(lane.value_at(false, 8, 0), 80);  // only the older one covers it
  lane.kind = LaneKind::Glitch;
  // Steps to the newer pass's point at 4, without anyone setting the stepped flag.
  EXPECT_EQ(lane.value_at(false, 5, 0), 1);   // held, not interpolated
  lane.kind = LaneKind::Parameter;
  lane.stepped = true;
  // Stepping works for a parameter lane through the flag: at 8 the older pass's last point is the
  // one at 0.
  EXPECT_EQ(lane.value_at(false, 8, 0), 0);
}

TEST(Lane, RecordingPassOverridesClosedPassesInsideItsSpan) {
  const Pass closed{{{0, 0}, {2, 2}, {4, 4}, {8, 8}, {10, 10}}, {}, false};
  // The true marks a pass that is still being recorded. Its points end at 5, before the current
  // time 6 set below.
  const Pass recording{{{3, 100}, {5, 100}}, {}, true};
  const Lane lane = parameter_lane(0, {closed, recording});
  const double now = 6;
  // Live, the recorded 100 reaches only to now. From there to the closed pass's next point at 8
  // there is no value, and likewise between its point at 2 and the recording's start at 3. Played
  // back, the last recorded value is held on, so 7 and 9 both give 100, and 2.5 is interpolated
  // from the closed pass.
  const struct {
    double t;
    std::optional<double> live;
    std::optional<double> played;
  } cases[] = {
      {4, 100, 100},  // inside the recording pass
      {5.5, 100, 100},  // reached by the tail at now, or held
      {7, {}, 100},   // between now and the closed pass's next point
      {9, 9, 100},    // after the span: the closed pass again
      {1, 1, 1},      // before the span
      {2.5, {}, 2.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lane.value_at(true, c.t, now), c.live) << "live at " << c.t;
    EXPECT_EQ(lane.value_at(false, c.t, now), c.played) << "played at " << c.t;
  }
  // An empty recording pass covers nothing.
  const Lane empty = parameter_lane(0, {closed, Pass{{}, {}, true}});
  // Live at 9 the closed pass shows through again, as if the empty one were not there.
  EXPECT_EQ(empty.value_at(true, 9, now), 9);
}

TEST(Performance, LanesHoldsAndMacros) {
  const FakeCore core;
  Performance performance;
  // Both points are equal, so the lane gives 0.25 at any time the test uses.
  performance.lanes.push_back(parameter_lane(7, {Pass{{{0, 0.25}, {10, 0.25}}, {}, false}}));
  Lane macro;
  macro.kind = LaneKind::Macro;
  macro.index = 4;
  macro.passes = {Pass{{{0, 0.5}, {10, 0.5}}, {}, false}};
  Lane glitch;
  glitch.kind = LaneKind::Glitch;
  // Glitch lanes step, so at t = 3 the value is still 0.5. Interpolated it would be 0.56 and would
  // already count as a hold.
  glitch.passes = {Pass{{{0, 0.5}, {5, 0.6}}, {}, false}};
  const Values values = filled(1);
  const MacroAmounts macros{};
  Values out;

  // No macro moves and no hold: the lane-adjusted values, core untouched.
  performance.values_into(false, values, macros, 2, {}, core, out, 3, 0);
  // Skipping the core leaves value 0 at 1; a call with all amounts zero would have set it to 0.
  EXPECT_EQ(core.apply_calls, 0);
  Values expected = filled(1);
  expected[7] = 0.25;
  EXPECT_EQ(out, expected);

  // A macro lane goes through the core.
  performance.lanes.push_back(macro);
  performance.values_into(false, values, macros, 2, {}, core, out, 3, 0);
  EXPECT_EQ(core.apply_calls, 1);
  EXPECT_EQ(core.last_amounts[4], 0.5);
  EXPECT_EQ(core.last_amounts[2], 0);
  // The core receives the lane-adjusted values, so the parameter lane survives the macro step.
  EXPECT_EQ(out[7], 0.25);

  // A glitch lane at exactly 0.5 does not hold; above it holds the macro at 1.
  performance.lanes.push_back(glitch);
  performance.values_into(false, values, macros, 2, {}, core, out, 3, 0);
  EXPECT_EQ(core.last_amounts[2], 0);
  performance.values_into(false, values, macros, 2, {}, core, out, 5, 0);
  // At t = 5 the lane has reached 0.6, which is above the limit, and macro 2 goes to 1.
  EXPECT_EQ(core.last_amounts[2], 1.0);
  // With no glitch macro to hold, the same lane leaves the amounts alone.
  performance.values_into(false, values, macros, kNone, {}, core, out, 5, 0);
  EXPECT_EQ(core.last_amounts[2], 0);
}

TEST(Performance, HitsSetTheLatestHitTime) {
  const FakeCore core;
  Performance performance;
  // Parameter 12 has hits at 1 and 3 plus one with a NaN time, which must never be chosen.
  // Parameter 13 has a single hit at 0.5.
  performance.hits = {{{}, 1, 12}, {{}, 3, 12}, {{}, kNaN, 12}, {{}, 0.5, 13}};
  // Parameter 14 has no hits and keeps its value; 9000 lies past the value table and must be
  // skipped.
  const std::uint32_t params[] = {12, 13, 14, 9000};
  const Values values = filled(-1);
  Values out;
  const struct {
    double t;
    double p12;
    double p13;
  } cases[] = {{2, 1, 0.5}, {3, 3, 0.5}, {0.75, -1, 0.5}, {0.25, -1, -1}};
  for (const auto& c : cases) {
    performance.values_into(false, values, {}, kNone, params, core, out, c.t, 0);
    EXPECT_EQ(out[12], c.p12) << c.t;
    EXPECT_EQ(out[13], c.p13) << c.t;
    EXPECT_EQ(out[14], -1) << c.t;
  }
}

TEST(Performance, AFrameAllocatesNothing) {
  // Everything that owns memory is built before the count is taken, so that only the per-frame
  // work is measured.
  const FakeCore core;
  LookTimeline timeline;
  timeline.blended_indices = {1, 2, 3};
  timeline.switched_indices = {4};
  timeline.glitch_macro = 2;
  timeline.events = {change(0, Transition::Glide, 2), change(3, Transition::Glitch, 0.5)};
  Performance performance;
  performance.lanes.push_back(parameter_lane(7, {Pass{{{0, 1}, {4, 2}}, {}, false}, Pass{{{1, 3}}, {}, true}}));
  performance.hits = {{{}, 1, 12}};
  const std::uint32_t params[] = {12};
  Values values;
  MacroAmounts macros;
  Values out;

  using testing_support::allocation_count;
  {
    // The counter itself sees allocations.
    const long probe = allocation_count();
    const auto p = std::make_unique<int>(1);
    // Without this check, a counter that was not linked in or not counting would let the test pass
    // for nothing.
    ASSERT_GT(allocation_count(), probe);
  }
  const long before = allocation_count();
  // Two times fall within the glide and two after the glitch has begun, so one count covers both
  // kinds of transition.
  for (const double t : {0.5, 1.5, 3.2, 6.0}) {
    timeline.state_into(values, macros, t);
    // The timeline's values and macros feed the performance, as in a full frame. The same t serves
    // as both the time asked for and the current time.
    performance.values_into(true, values, macros, 2, params, core, out, t, t);
  }
  EXPECT_EQ(allocation_count(), before);
}

TEST(RecordId, FreshIdsAreDistinctAndGrow) {
  const RecordId a = RecordId::fresh();
  const RecordId b = RecordId::fresh();
  // Only the lower bound and the order are checked, so the test does not depend on how many ids
  // were drawn before it.
  EXPECT_GE(a.value, 1u);
  EXPECT_GT(b.value, a.value);
}

}  // namespace
}  // namespace ov_host::render
