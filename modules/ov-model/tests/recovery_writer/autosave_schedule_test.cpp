#include "ov_model/recovery_writer/autosave_schedule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "ov_model/recovery_writer/recovery_writer.h"
#include "session_fixtures.h"

namespace ov_model::recovery_writer {
namespace {

using session::Session;
using session::testing::catalog;
using session::testing::TempDir;

// The service tick runs every 100 ms; times are whole ticks, so the
// comparisons below are exact.
double tick_time(int k) { return k / 10.0; }

// Drives the schedule as the model does: changes first, then the tick's due
// test; a session with changes is copied whenever a copy is due. Returns the
// copy times.
std::vector<double> copy_times(const std::vector<double>& changes, double end) {
  AutosaveSchedule schedule(0.0);
  std::vector<double> copies;
  bool dirty = false;
  std::size_t next = 0;
  for (int k = 0; tick_time(k) <= end; ++k) {
    const double now = tick_time(k);
    for (; next < changes.size() && changes[next] <= now; ++next) {
      schedule.schedule(now);
      dirty = true;
    }
    if (schedule.take_due(now) && dirty) copies.push_back(now);
  }
  return copies;
}

std::vector<double> every(double step, double from, double to) {
  std::vector<double> times;
  for (int k = 0; from + k * step <= to; ++k) times.push_back(from + k * step);
  return times;
}

TEST(AutosaveSchedule, CopiesTwoSecondsAfterTheLastChangeAndAtLeastEveryThirty) {
  const struct {
    const char* name;
    std::vector<double> changes;
    double end;
    std::vector<double> copies;
  } cases[] = {
      {"no change, no copy", {}, 65, {}},
      {"one change", {4}, 20, {6}},
      {"ten edits half a second apart", every(0.5, 1, 5.5), 20, {7.5}},
      {"the thirty-second limit comes first", every(0.5, 27, 31), 40, {30, 33}},
      {"a steady stream", every(0.5, 0, 100), 110, {30, 60, 90, 102}},
      {"a written copy is refreshed every thirty seconds while dirty", {1}, 70, {3, 30, 60}},
  };
  for (const auto& c : cases) EXPECT_EQ(copy_times(c.changes, c.end), c.copies) << c.name;
}

TEST(AutosaveSchedule, CancelDropsTheDeadlineButNotTheLimit) {
  AutosaveSchedule schedule(100);
  schedule.schedule(101);
  EXPECT_EQ(schedule.autosave_at(), 103);
  schedule.cancel();
  EXPECT_FALSE(schedule.take_due(103));
  EXPECT_TRUE(schedule.take_due(130));
  EXPECT_EQ(schedule.recovery_due_at(), 160);
}

// The recovery file under a stream of edits, on a simulated clock: every
// change reaches the disk within the thirty-second limit, and the last one
// within the two-second delay.
TEST(AutosaveSchedule, RecoveryFileFollowsAStreamOfChanges) {
  TempDir dir;
  const auto path = dir.path() / "Recovery" / "Last Session.orvelune";
  RecoveryWriter writer(std::make_shared<session::testing::FakeCatalog>());
  AutosaveSchedule schedule(0.0);

  Session working = Session::create("builtin:Clean Slate", {{"intensity", 0.5}}, {});
  const double last_change = 95;
  double oldest_unwritten = -1;  // the time of the oldest change not on disk, or -1
  double worst_lag = 0;
  int copies = 0;
  for (int k = 0; tick_time(k) <= last_change + 5; ++k) {
    const double now = tick_time(k);
    if (k % 5 == 0 && now <= last_change) {  // an edit every half second
      working.playhead = now;
      schedule.schedule(now);
      if (oldest_unwritten < 0) oldest_unwritten = now;
    }
    if (schedule.take_due(now) && oldest_unwritten >= 0) {
      writer.submit(working, path, std::nullopt);
      ASSERT_TRUE(writer.wait_until_idle());
      ++copies;
      const auto on_disk = Session::read(path, catalog());
      ASSERT_TRUE(on_disk);
      EXPECT_EQ(on_disk->playhead, working.playhead);
      oldest_unwritten = -1;
    }
    if (oldest_unwritten >= 0) worst_lag = std::max(worst_lag, now - oldest_unwritten);
    if (now >= last_change + kAutosaveDelay) {
      EXPECT_LT(oldest_unwritten, 0) << "unwritten at " << now;
    }
  }
  EXPECT_LT(worst_lag, kRecoveryInterval);
  EXPECT_EQ(copies, 4);  // at 30, 60 and 90 s, then 2 s after the last edit
  for (const auto& c : writer.take_completions()) EXPECT_TRUE(c.result && *c.result);
}

}  // namespace
}  // namespace ov_model::recovery_writer
