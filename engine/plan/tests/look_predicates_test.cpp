/*
 * Table-driven checks of the functions that judge a look by itself, before a frame plan exists:
 * how many past frames it reads, whether it needs the whole frame, whether its picture changes
 * with time and whether the keyer reads source B. Most tests start from quietLook and change a few
 * fields, so the result can be traced to those fields; the keyer test starts from a default look.
 * Modulators matter here because a parameter resting at zero can still be raised, so several cases
 * aim modulator 1 at one through modulate and targetOf.
 */
#include "orvelune/plan/look_predicates.h"

#include <gtest/gtest.h>

#include "orvelune/modulation.h"
#include "plan_fixture.h"

namespace orvelune::gpu {
namespace {

using testing::quietLook;

// Turns a parameter into its index in modulationDestinations, the form mod1Target stores. Entries
// can be empty, hence the check before the dereference. The search starts at 1 because 0 is the
// answer for a parameter that is not in the list.
int targetOf(ParamId id) {
  const auto list = modulationDestinations();
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i] && *list[i] == id) return static_cast<int>(i);
  }
  return 0;
}

// Modulator 1 swinging `id` with a sine of the given depth.
void modulate(CRTParameters& look, ParamId id, float depth) {
  // Only target and depth are written; every other modulator field keeps the value the look
  // already has.
  look.mod1Target = targetOf(id);
  look.mod1Depth = depth;
}

// The second argument chooses between resting values (false) and the worst case that modulators
// and the look amount can reach (true). No row here uses either, so both calls must agree.
TEST(HistoryFramesNeeded, RestingValues) {
  const struct {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers and the table needs
    // no std::function.
    void (*set)(CRTParameters&);
    // Past frames only; the current one is not counted. A hold of 4 therefore needs 3, and the
    // result never exceeds 7 in these rows.
    std::uint64_t frames;
  } cases[] = {
      {"nothing", [](CRTParameters&) {}, 0},
      {"persistence 0.95 (77, capped)", [](CRTParameters& l) { l.persistence = 0.95f; }, 7},
      {"frame hold 4", [](CRTParameters& l) { l.frameHold = 4.0f; }, 3},
      {"six loop trips",
       [](CRTParameters& l) {
         // The trip count matters only while the loop has an amount, as the row without one shows.
         // Six trips are the current frame plus five past ones.
         l.loopAmount = 0.5f;
         l.loopTrips = 6.0f;
       },
       5},
      {"loop trips without a loop", [](CRTParameters& l) { l.loopTrips = 6.0f; }, 0},
      {"auto exposure", [](CRTParameters& l) { l.footageAutoExposure = 0.5f; }, 7},
  };
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    c.set(look);
    EXPECT_EQ(historyFramesNeeded(look, false), c.frames) << c.name;
    EXPECT_EQ(historyFramesNeeded(look, true), c.frames) << c.name;
  }
}

TEST(HistoryFramesNeeded, WorstCaseFollowsModulators) {
  CRTParameters look = quietLook();
  // Persistence rests at 0, so the resting count stays 0 although the modulator can lift it far
  // enough to need 6 frames.
  modulate(look, ParamId::persistence, 1.0f);  // up to 0.475
  EXPECT_EQ(historyFramesNeeded(look, false), 0u);
  EXPECT_EQ(historyFramesNeeded(look, true), 6u);
}

// Only the worst-case count applies the look amount: 0.2 × 1.5 = 0.3 needs one frame more than the
// resting 0.2.
TEST(HistoryFramesNeeded, WorstCaseFollowsTheLookAmount) {
  CRTParameters look = quietLook();
  look.persistence = 0.2f;  // 3 frames
  look.lookAmount = 1.5f;   // pushes it to 0.3: 4 frames
  EXPECT_EQ(historyFramesNeeded(look, false), 3u);
  EXPECT_EQ(historyFramesNeeded(look, true), 4u);
}

// There is no resting or worst-case choice here: a modulator aimed at a parameter that rests at
// zero already asks for the full frame, as the bloom row shows.
TEST(NeedsFullFrame, Cases) {
  const struct {
    const char* name;
    void (*set)(CRTParameters&);
    bool full;
  } cases[] = {
      {"nothing", [](CRTParameters&) {}, false},
      {"camera zoom", [](CRTParameters& l) { l.cameraZoom = 2.0f; }, true},
      {"camera angle", [](CRTParameters& l) { l.cameraAngleY = 5.0f; }, true},
      {"lens bulge", [](CRTParameters& l) { l.lensBulge = -0.2f; }, true},
      {"edge blur, extended border",
       [](CRTParameters& l) {
         // The blur needs a border other than the black one; with the default border the same blur
         // expects false.
         l.edgeBlur = 0.5f;
         l.screenBorder = 2;
       },
       true},
      {"edge blur, black border", [](CRTParameters& l) { l.edgeBlur = 0.5f; }, false},
      {"lens blur", [](CRTParameters& l) { l.lensBlur = 3.0f; }, true},
      {"diffusion", [](CRTParameters& l) { l.diffusion = 0.1f; }, true},
      {"modulated bloom", [](CRTParameters& l) { modulate(l, ParamId::bloom, 0.5f); }, true},
      {"sensor mosaic",
       [](CRTParameters& l) {
         // The mosaic belongs to the camera, so both fields must be set; the next row drops the
         // camera and expects false.
         l.camera = 1;
         l.sensorMosaic = 0.5f;
       },
       true},
      {"sensor mosaic without camera", [](CRTParameters& l) { l.sensorMosaic = 0.5f; }, false},
      {"print", [](CRTParameters& l) { l.printStyle = 1; }, true},
      {"print at mix 0",
       [](CRTParameters& l) {
         // A mix of 0 hides the print, so the style alone must not force a full frame.
         l.printStyle = 1;
         l.printMix = 0.0f;
       },
       false},
      {"print at mix 0, modulated",
       [](CRTParameters& l) {
         // The modulator can raise the mix above its resting 0, so the print counts again.
         l.printStyle = 1;
         l.printMix = 0.0f;
         modulate(l, ParamId::printMix, 0.5f);
       },
       true},
      {"print, look off",
       [](CRTParameters& l) {
         // The switch for the whole look outranks the stage: a print that would need the full
         // frame no longer does.
         l.printStyle = 1;
         l.enabled = false;
       },
       false},
      {"print, amount 0",
       [](CRTParameters& l) {
         l.printStyle = 1;
         l.lookAmount = 0.0f;
       },
       false},
      {"blob marks", [](CRTParameters& l) { l.regionStyle = 2; }, true},
      {"blob marks, intensity 0",
       [](CRTParameters& l) {
         // Intensity 0 cancels the marks just as the look amount of 0 cancels the print above.
         l.regionStyle = 2;
         l.intensity = 0.0f;
       },
       false},
  };
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    c.set(look);
    EXPECT_EQ(needsFullFrame(look), c.full) << c.name;
  }
}

// Reading past frames does not by itself make a look time-varying: history feedback expects false,
// continuous feedback true. Frame hold is rounded first, so 1.4 becomes 1 and holds nothing while
// 1.5 becomes 2.
TEST(IsTimeVarying, Cases) {
  const struct {
    const char* name;
    void (*set)(CRTParameters&);
    bool varying;
  } cases[] = {
      {"nothing", [](CRTParameters&) {}, false},
      {"noise", [](CRTParameters& l) { l.noise = 0.1f; }, true},
      {"tape", [](CRTParameters& l) { l.tapeFormat = 1; }, true},
      {"composite", [](CRTParameters& l) { l.videoInput = 3; }, true},
      {"s-video alone", [](CRTParameters& l) { l.videoInput = 2; }, false},
      {"burst slip on s-video",
       [](CRTParameters& l) {
         // S-video alone is steady; the burst slip is what brings in the change over time.
         l.videoInput = 2;
         l.burstSlip = 0.3f;
       },
       true},
      {"wobble without speed",
       [](CRTParameters& l) {
         // Wobble needs both an amount and a speed; at speed 0 the picture stands still.
         l.wobble = 0.1f;
         l.wobbleSpeed = 0.0f;
       },
       false},
      {"wobble", [](CRTParameters& l) { l.wobble = 0.1f; }, true},
      {"frame hold 1.4", [](CRTParameters& l) { l.frameHold = 1.4f; }, false},
      {"frame hold 1.5", [](CRTParameters& l) { l.frameHold = 1.5f; }, true},
      {"degauss", [](CRTParameters& l) { l.degaussAt = 0.0f; }, true},
      {"modulator", [](CRTParameters& l) { modulate(l, ParamId::bloom, 0.5f); }, true},
      {"continuous feedback",
       [](CRTParameters& l) {
         l.feedback = 0.5f;
         l.feedbackMode = 1;
       },
       true},
      {"frozen continuous feedback",
       [](CRTParameters& l) {
         // Freezing stops the accumulation, so the same feedback no longer varies.
         l.feedback = 0.5f;
         l.feedbackMode = 1;
         l.feedbackFreeze = true;
       },
       false},
      {"history feedback", [](CRTParameters& l) { l.feedback = 0.5f; }, false},
      {"ring 2 excitation",
       [](CRTParameters& l) {
         l.ring2Present = true;
         l.ring2Strength = 1.0f;
         l.ring2Excite = 0.5f;
       },
       true},
      {"pixelate noise",
       [](CRTParameters& l) {
         l.pixelate = 0.5f;
         l.pixelateMask = 2;
         l.pixelateNoiseSpeed = 0.5f;
       },
       true},
      {"pixelate noise, full coverage",
       [](CRTParameters& l) {
         // At full coverage the moving mask noise has nothing left to decide, so its speed is
         // ignored.
         l.pixelate = 0.5f;
         l.pixelateMask = 2;
         l.pixelateNoiseSpeed = 0.5f;
         l.pixelateCoverage = 1.0f;
       },
       false},
  };
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    c.set(look);
    EXPECT_EQ(isTimeVarying(look), c.varying) << c.name;
  }
}

TEST(IsTimeVarying, ADisabledLookNeverVaries) {
  CRTParameters look = quietLook();
  look.noise = 1.0f;
  look.tapeFormat = 2;
  look.signalSource = 3;
  modulate(look, ParamId::bloom, 0.5f);
  // Proves that the look varies before anything is switched off; without this the two false
  // results below could pass for the wrong reason.
  ASSERT_TRUE(isTimeVarying(look));
  look.enabled = false;
  EXPECT_FALSE(isTimeVarying(look));
  // Enabled again so that the last check depends on intensity alone.
  look.enabled = true;
  look.intensity = 0.0f;
  EXPECT_FALSE(isTimeVarying(look));
}

// Mode 0 never reads source B, even with fill 4, and mode 8 reads it even with fill 0. The other
// modes tried here read it with fill 4 and not with fills 0 or 2.
TEST(KeyerUsesSourceB, Cases) {
  const struct {
    int mode, fill;
    bool uses;
  } cases[] = {{0, 4, false}, {8, 0, true}, {1, 4, true}, {1, 0, false}, {7, 2, false}};
  for (const auto& c : cases) {
    CRTParameters look;
    look.keyMode = c.mode;
    look.keyFill = c.fill;
    EXPECT_EQ(keyerUsesSourceB(look), c.uses) << c.mode << "/" << c.fill;
  }
}

}  // namespace
}  // namespace orvelune::gpu
