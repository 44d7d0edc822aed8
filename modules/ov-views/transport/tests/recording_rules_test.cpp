/*
 * Checks the rules behind the recording and render overlays without any widget: texts, switch-off
 * animation, blinking, progress segments, outcome comparison, sounds and redraw rate, and the
 * generated snow and vignette. Most are pure functions tried on tables of input and result.
 * OverlayMemory is the exception: it carries state from one step to the next, so its table is one
 * story whose order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov_views/shell/monitor/recording.h"

namespace ov_views::shell::monitor::recording {
namespace {

using model_host::RecordingAction;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RecordingTexts, DurationsPercentAndRate) {
  struct Case {
    double seconds;
    const char* text;
  } durations[] = {{3725, "1:02:05"}, {59.9, "0:00:59"}, {360000, "100:00:00"}, {-3, "0:00:00"}, {kNaN, "0:00:00"}};
  // Seconds are cut, not rounded, so 59.9 stays at 59. Hours are not padded and may pass 99;
  // negative and NaN input reads as zero.
  for (const auto& c : durations) EXPECT_EQ(duration_text(c.seconds), c.text) << c.seconds;
  struct Percent {
    double progress;
    const char* text;
  } percents[] = {{0.125, "12%"}, {0.375, "38%"}, {0.5, "50%"}, {1, "100%"}, {1.2, "100%"}, {0, "0%"}};
  // Halves go to the even number: 12.5 gives 12 and 37.5 gives 38. Progress above 1 is held at
  // 100%.
  for (const auto& c : percents) EXPECT_EQ(percent_text(c.progress), c.text) << c.progress;
  EXPECT_EQ(rate_text(23.976), "24.0 FPS");
}

TEST(RecordingTexts, TimeLeftOnlyPastTwoPercent) {
  struct Case {
    double elapsed, progress;
    std::optional<double> left;
  } cases[] = {{10, 0.01, std::nullopt}, {10, 0.02, std::nullopt}, {60, 0.5, 60}, {30, 0.75, 10}, {7, 0.3, 16}};
  // The time left is elapsed * (1 - progress) / progress in whole seconds: 7 s at 0.3 leaves
  // 16.33, given as 16. Exactly 0.02 is still too early for an estimate.
  for (const auto& c : cases) EXPECT_EQ(time_left(c.elapsed, c.progress), c.left) << c.elapsed << " " << c.progress;
  EXPECT_EQ(duration_text(*time_left(60, 0.5)) + " LEFT", "0:01:00 LEFT");
}

TEST(SwitchOff, CollapsesToALineThenToADot) {
  struct Case {
    double t, vertical, horizontal;
  } cases[] = {{0, 1, 1}, {0.07, 0.5, 1}, {0.14, 0.004, 1}, {0.2, 0.004, 1 - 0.04 / 0.18}, {0.34, 0.004, 0.002}};
  // The height falls first, reaching half at 0.07 and its floor of 0.004 by 0.14. The width
  // follows from 0.16: at 0.2 it has lost 0.04 of 0.18, and it ends at 0.002 at 0.34.
  for (const auto& c : cases) {
    const SwitchOff f = switch_off(c.t);
    EXPECT_NEAR(f.vertical, c.vertical, 1e-9) << c.t;
    EXPECT_NEAR(f.horizontal, c.horizontal, 1e-9) << c.t;
  }
}

TEST(Indicator, RecBlinksAndStopDoesNot) {
  EXPECT_EQ(indicator_opacity(false, 3.5), 1);
  // The dim part comes late in the second: 3.5 is still bright, 3.7 is dim and 4.0 is bright
  // again.
  EXPECT_EQ(indicator_opacity(false, 3.7), 0.12);
  EXPECT_EQ(indicator_opacity(true, 3.7), 1);
  EXPECT_EQ(indicator_opacity(false, 4.0), 1);
}

TEST(ProgressSegments, FillUpToTheProgressAndPulseWhereItIs) {
  for (int i = 0; i < kSegments; ++i) {
    const Segment half = segment(i, 0.5);
    // Of the 40 segments, half progress fills 0 to 19, and the last filled one pulses. At zero
    // none is filled, so none pulses.
    EXPECT_EQ(half.filled, i < 20) << i;
    EXPECT_EQ(half.pulses, i == 19) << i;
    EXPECT_FALSE(segment(i, 0).filled || segment(i, 0).pulses) << i;
    EXPECT_EQ(segment(i, 1).pulses, i == 39) << i;
  }
  EXPECT_DOUBLE_EQ(pulse_opacity(0), 0.55);
}

TEST(OutcomePaths, CompareByComponents) {
  const Outcome saved{std::filesystem::path("/movies/take.mov")};
  // The doubled slash adds no component, so both paths name the same file. Two outcomes without a
  // file are equal as well.
  EXPECT_TRUE(same_outcome(saved, Outcome{std::filesystem::path("/movies//take.mov")}));
  EXPECT_FALSE(same_outcome(saved, Outcome{std::filesystem::path("/movies/take2.mov")}));
  EXPECT_FALSE(same_outcome(saved, Outcome{}));
  EXPECT_TRUE(same_outcome(Outcome{}, Outcome{}));
}

// A replay of a recording and a render: the sounds each render plays and
// when the overlays next redraw.
TEST(OverlayMemory, SoundsAndCadenceThroughARecordingAndARender) {
  // In this table 0 goes with a start, 1 with a stop or a cancelled render and 2 with a saved one.
  const auto A = [](int n) { return RecordingAction(n); };
  const Outcome saved{std::filesystem::path("/movies/take.mov")};
  const nanoseconds fast{33'333'333};
  const nanoseconds slow = milliseconds(100);
  struct Step {
    const char* what;
    OverlayInput input;
    std::vector<RecordingAction> sounds;
    std::optional<nanoseconds> refresh;
  } steps[] = {
      {"idle", {false, RenderPhase::None, std::nullopt, 0}, {}, std::nullopt},
      {"recording starts", {true, RenderPhase::None, std::nullopt, 1}, {A(0)}, slow},
      {"recording goes on", {true, RenderPhase::None, std::nullopt, 2}, {}, slow},
      {"a render starts", {true, RenderPhase::Running, std::nullopt, 3}, {A(1), A(0)}, fast},
      {"recording stops", {false, RenderPhase::Running, std::nullopt, 4}, {}, fast},
      {"render saved", {false, RenderPhase::Finished, saved, 10}, {A(2)}, fast},
      {"switching off", {false, RenderPhase::Finished, saved, 10.2}, {}, fast},
      {"same path again",
       {false, RenderPhase::Finished, Outcome{std::filesystem::path("/movies//take.mov")}, 10.34},
       {},
       fast},
      {"saved card", {false, RenderPhase::Finished, saved, 10.35}, {}, std::nullopt},
      {"done", {false, RenderPhase::None, std::nullopt, 12}, {}, std::nullopt},
      {"another render", {false, RenderPhase::Running, std::nullopt, 13}, {A(0)}, fast},
      {"cancelled", {false, RenderPhase::Finished, Outcome{}, 14}, {A(1)}, fast},
      {"cancelled, recording", {true, RenderPhase::Finished, Outcome{}, 15}, {}, slow},
  };
  OverlayMemory memory;
  for (const auto& s : steps) {
    // step() must come before refresh() for the same input, because the redraw rate depends on
    // when the memory saw the render finish. Finished at 10, the deck still redraws fast at 10.34
    // and rests from 10.35.
    EXPECT_EQ(memory.step(s.input), s.sounds) << s.what;
    EXPECT_EQ(memory.refresh(s.input), s.refresh) << s.what;
  }
  // The start of the latest render is kept after it finishes; the steps at 14 and 15 do not move
  // it.
  EXPECT_EQ(memory.render_start(), 13);
}

TEST(ScreenPainters, SnowAndVignetteAreDeterministic) {
  const auto snow = render_snow(100.01, 27, 40);
  ASSERT_EQ(snow.size(), 27u * 40u);
  // Times 30, the three moments are 3000.3, 3000.6 and 3001.2, so only the last falls in a new
  // frame.
  EXPECT_EQ(render_snow(100.02, 27, 40), snow);  // the same thirtieth of a second
  EXPECT_NE(render_snow(100.04, 27, 40), snow);
  for (auto level : snow) EXPECT_LE(level, 56);
  struct Case {
    double distance;
    int alpha;
  } vignette[] = {{0, 0}, {120, 0}, {410, 70}, {700, 140}, {2000, 140}};
  // Clear up to 120, then an even rise to 140 at 700: 410 lies halfway and gives 70.
  for (const auto& c : vignette) EXPECT_EQ(vignette_alpha(c.distance), c.alpha) << c.distance;
  EXPECT_DOUBLE_EQ(band_top(0, 100), -22);
}

}  // namespace
}  // namespace ov_views::shell::monitor::recording
