// The effect clock's rules: seconds, the movie's frames, the pulldown
// carry-over and trigger times moved from song time to clock time.
#include <gtest/gtest.h>

#include "orvelune/preview/frame_clock.h"

namespace orvelune::preview {
namespace {

TEST(FrameClock, SecondsNeedAPositiveRate) {
  EXPECT_EQ(clockSeconds(90, 30), 3.0);
  EXPECT_EQ(clockSeconds(90, 0), 0.0);
  EXPECT_EQ(clockSeconds(90, -30), 0.0);
}

TEST(FrameClock, MovieJumpsBackOrBeyondHalfASecondResetHeldInput) {
  EXPECT_EQ(movieFrameIndex(1.5 / 30, 30), 2);  // halves away from zero
  EXPECT_EQ(movieFrameIndex(2.0, 29.97), 60);
  struct Case {
    std::int64_t previous, next;
    double rate;
    bool resets;
  };
  const Case cases[] = {
      {10, 9, 30, true},  {10, 10, 30, false}, {10, 11, 30, false},
      {10, 25, 30, false},  // ceil(15) frames ahead
      {10, 26, 30, true},  {10, 23, 25, false}, {10, 24, 25, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(movieJumpResetsInput(c.previous, c.next, c.rate), c.resets) << c.previous << " → " << c.next;
  }
}

TEST(FrameClock, PulldownCarriesTheFilmPictureOfTheFirstField) {
  CRTParameters look;
  look.enabled = true;
  look.intensity = 1;
  look.pulldown = 1;
  look.scanMode = 1;
  // Frames 0…4 show film pictures k = 0, 1, 1, 2, 3 in their first field.
  const double expected[] = {0, 2, 2, 3, 4};
  for (int n = 0; n < 5; ++n) {
    const auto carried = pulldownCarryOverTime(look, n / 30.0, 30, nullptr);
    ASSERT_TRUE(carried) << n;
    EXPECT_NEAR(*carried, expected[n] / 30.0, 1e-12) << n;
  }

  struct Off {
    const char* why;
    CRTParameters look;
    double rate;
  };
  std::vector<Off> off;
  off.push_back({"rate 25", look, 25});
  off.push_back({"rate 60", look, 60});
  CRTParameters changed = look;
  changed.scanMode = 0;
  off.push_back({"progressive", changed, 30});
  changed = look;
  changed.pulldown = 0;
  off.push_back({"no pulldown", changed, 30});
  changed = look;
  changed.intensity = 0;
  off.push_back({"no mix", changed, 30});
  for (const Off& c : off) EXPECT_FALSE(pulldownCarryOverTime(c.look, 1.0, c.rate, nullptr)) << c.why;
}

TEST(FrameClock, FiredTriggersMoveFromSongTimeToClockTime) {
  // Clock frame 90 at 30 frames a second is 3 s; the song stands at 1 s.
  const double shift = triggerShift(90, 30, 1.0);
  EXPECT_DOUBLE_EQ(shift, 2.0);
  EXPECT_DOUBLE_EQ(triggerShift(90, 0.5, 1.0), 89.0);  // rates below 1 count as 1

  CRTParameters look;
  look.degaussAt = 2.0f;
  look.syncKickAt = -1.0f;
  shiftTriggerTimes(look, shift);
  EXPECT_FLOAT_EQ(look.degaussAt, 4.0f);
  EXPECT_FLOAT_EQ(look.syncKickAt, -1.0f);
}

}  // namespace
}  // namespace orvelune::preview
