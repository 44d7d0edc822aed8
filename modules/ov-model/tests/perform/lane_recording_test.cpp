// Recording points into lanes, closing passes with the cut rule, and the
// conversions between render lanes and the stored records.
#include <cmath>

#include "ov_model/model/lane_recording.h"
#include "ov_model/session/recorded_moves.h"
#include "ov_model/session/session.h"
#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

namespace render = ov_host::render;

// Records timed points into lanes, closes the passes they form and converts lanes to and from the
// records a session stores. Recording opens a pass when the lane has none open, and closing ends
// it and cuts its time span out of the older passes in that lane. Storing works on a copy and
// keeps empty passes, while restoring clamps values and drops what cannot be used. The tests
// compare point times, since these show directly what a cut removed.
std::vector<double> times(const render::Pass& pass) {
  std::vector<double> out;
  for (const auto& p : pass.points) out.push_back(p.time);
  return out;
}

// Borrows a valid lane and changes just its key, the part that recording and closing match on
// here.
render::Lane lane_named(const std::string& key) {
  render::Lane lane = session::glitch_lane();
  lane.key = key;
  return lane;
}

// A closed pass with a point every second from `from` to `to`.
std::vector<render::Lane> recorded(double from, double to) {
  std::vector<render::Lane> lanes;
  // From 0 to 10 this gives eleven points with values 0 to 1. Closing at the time of the last one
  // adds no further point.
  for (double t = from; t <= to; t += 1) perform::record(lanes, lane_named("k"), t / 10, t);
  perform::close_lanes(lanes, std::nullopt, to);
  return lanes;
}

TEST(LaneRecording, APassRecordedOverAnOlderOneCutsItsSpanOut) {
  struct Case {
    double from, to;
    std::vector<std::vector<double>> passes;  // point times, oldest first
  };
  // A new pass from 2 to 4 takes the old points at 2, 3 and 4, ends included, and leaves 0 to 1
  // and 5 to 10 as two passes.
  const Case cases[] = {
      {2, 4, {{2, 3, 4}, {0, 1}, {5, 6, 7, 8, 9, 10}}},  // spanning: split in two
      {-1, 11, {{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}},  // wholly inside: gone
      {0, 10, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    auto lanes = recorded(0, 10);
    const render::RecordId old = lanes[0].passes[0].id;
    // The first pass is closed by now, so the first point here opens a new one, even at a time the
    // old pass covers.
    for (double t = c.from; t <= c.to; t += 1) perform::record(lanes, lane_named("k"), 1, t);
    perform::close_lanes(lanes, std::nullopt, c.to);
    ASSERT_EQ(lanes.size(), 1u);
    ASSERT_EQ(lanes[0].passes.size(), c.passes.size());
    std::vector<std::vector<double>> got;
    for (const auto& pass : lanes[0].passes) {
      got.push_back(times(pass));
      EXPECT_FALSE(pass.open);
    }
    std::vector<std::vector<double>> want = c.passes;
    // Sorting both sides leaves the order of the passes within the lane open.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // The pieces left by a cut get new ids, so the id of the old pass is gone even when part of
    // its points remain.
    for (const auto& pass : lanes[0].passes) EXPECT_NE(pass.id, old);
  }
}

TEST(LaneRecording, PointsAndClosingPoints) {
  std::vector<render::Lane> lanes;
  perform::record(lanes, lane_named("k"), 1, 4);
  perform::record(lanes, lane_named("k"), 2, 3);  // runs backwards: dropped
  ASSERT_EQ(lanes[0].passes[0].points.size(), 1u);
  perform::close_lanes(lanes, "other", 9);  // another key: still open
  EXPECT_TRUE(lanes[0].passes[0].open);
  perform::close_lanes(lanes, std::nullopt, 4);  // at the last point: no point added
  EXPECT_EQ(times(lanes[0].passes[0]), std::vector<double>{4});
  EXPECT_FALSE(lanes[0].passes[0].open);

  perform::record(lanes, lane_named("k"), 5, 6);  // a second pass in the same lane
  ASSERT_EQ(lanes[0].passes.size(), 2u);
  // Closing after the last point adds one that holds its value: 5 at 6 s is repeated at 7.5 s. The
  // pass at 4 s does not overlap and stays.
  perform::close_lanes(lanes, "k", 7.5);
  EXPECT_EQ(times(lanes[0].passes[1]), (std::vector<double>{6, 7.5}));
  EXPECT_EQ(lanes[0].passes[1].points.back().value, 5);
}

TEST(LaneRecording, StoredLanesCloseOpenPassesOnlyInTheCopy) {
  std::vector<render::Lane> lanes;
  perform::record(lanes, session::parameter_lane(*shared_core(), ParamId::intensity), 0.3, 4);
  // A closed pass without points. It is stored as an empty entry and would be dropped on
  // restoring.
  lanes[0].passes.push_back({{}, render::RecordId::fresh(), false});
  struct Case {
    bool close;
    double at;
    std::size_t points;
  };
  // A closing point is added to the copy at 5.5, but not at 4, where the last point already is,
  // nor at infinity, nor when closing is off.
  for (const Case& c : {Case{true, 5.5, 2}, Case{true, 4, 1}, Case{true, INFINITY, 1}, Case{false, 5.5, 1}}) {
    const auto stored = session::recorded_lanes(lanes, *shared_core(), c.close, c.at);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, "parameter");
    EXPECT_EQ(stored[0].key, "intensity");
    ASSERT_EQ(stored[0].passes.size(), 2u);
    EXPECT_EQ(stored[0].passes[0].size(), c.points);
    EXPECT_TRUE(stored[0].passes[1].empty());
  }
  // Four conversions later the source lane still has its single point.
  EXPECT_EQ(lanes[0].passes[0].points.size(), 1u);
}

TEST(LaneRecording, RestoringClampsValuesAndDropsWhatCannotPlay) {
  const auto& core = *shared_core();
  const auto& desc = core.descriptor(ParamId::intensity);
  const auto& macro = core.schema().macros.front();
  session::Session s = session::Session::create("builtin:Clean Slate", {}, {});
  // Three of the six lanes survive. Unknown parameter and macro keys are dropped, and so is
  // syncKickAt, which can be played as a hit but not as a lane.
  s.lanes = {
      {"parameter", "intensity", {{{1, desc.maximum + 5}}, {}}},
      {"parameter", "syncKickAt", {{{1, 1}}}},
      {"parameter", "noSuchKey", {{{1, 1}}}},
      {"macro", "noSuchMacro", {{{1, 1}}}},
      {"macro", macro.key, {{{1, 1.7}}}},
      {"glitch", "glitch", {{{1, -0.2}}}},
  };
  // The reverse of the lanes: syncKickAt is accepted as a hit, while intensity is not.
  s.hits = {{"syncKickAt", 2}, {"intensity", 3}};
  const auto performance = session::restored_performance(s.lanes, s.hits, core);
  ASSERT_EQ(performance.lanes.size(), 3u);
  // The restored key carries a prefix for its kind, "p:" or "m:", which the stored key does not
  // have; the glitch lane keeps its bare name.
  EXPECT_EQ(performance.lanes[0].key, "p:intensity");
  ASSERT_EQ(performance.lanes[0].passes.size(), 1u);  // the empty pass is dropped
  EXPECT_EQ(performance.lanes[0].passes[0].points[0].value, desc.maximum);
  EXPECT_EQ(performance.lanes[1].key, "m:" + macro.key);
  EXPECT_EQ(performance.lanes[1].index, macro.index);
  // Macro and glitch values are limited to 0 to 1, so 1.7 becomes 1 and -0.2 becomes 0.
  EXPECT_EQ(performance.lanes[1].passes[0].points[0].value, 1);
  EXPECT_EQ(performance.lanes[2].key, "glitch");
  EXPECT_EQ(performance.lanes[2].passes[0].points[0].value, 0);
  ASSERT_EQ(performance.hits.size(), 1u);
  EXPECT_EQ(performance.hits[0].parameter, ParamId::syncKickAt.value());
  EXPECT_TRUE(session::restored_performance({}, {}, core).lanes.empty());
}

}  // namespace
}  // namespace ov_model::testing
