/*
 * Checks the frame plan as a whole: grid size, timing, sync, line modulation, small pictures and
 * partial regions. Most tests plan a look through a plan call and compare fields with numbers
 * worked out by hand, while two compare entire plans byte by byte. The timing tests also take
 * copies of a plan's sync and analog records and move them to another frame with retimeField,
 * leaving the plan itself unchanged. The last groups cover stages that need the whole frame and
 * the resizing of a signal source.
 */
#include "orvelune/plan/frame_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "orvelune/line_modulation.h"
#include "orvelune/line_structure.h"
#include "orvelune/look_amount.h"
#include "orvelune/modulation.h"
#include "plan_fixture.h"

namespace orvelune::gpu {
namespace {

using testing::PlanCall;
using testing::planOf;
using testing::quietLook;

// Copies the object's own memory, so it suits flat values only. A vector would add its pointers
// instead of its contents, which is why planBytes adds the line records one float at a time.
template <typename T>
void appendBytes(std::vector<unsigned char>& out, const T& value) {
  const auto* p = reinterpret_cast<const unsigned char*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

// Every member of a plan as bytes (the records have no padding).
std::vector<unsigned char> planBytes(const FramePlan& p) {
  // A member added to FramePlan has to be added here too, or the comparisons will not notice when
  // it differs. Comparing bytes is stricter than comparing floats: 0.0 and −0.0 count as
  // different, while a NaN matches an identical NaN.
  std::vector<unsigned char> b;
  auto add = [&b](const auto& member) { appendBytes(b, member); };
  // clang-format off
  add(p.gridWidth); add(p.lines); add(p.signal); add(p.analogOn); add(p.tapeOn); add(p.encodeOn);
  add(p.carrierOn); add(p.carrier); add(p.carrierBlurH); add(p.carrierBlurV); add(p.bendOn);
  add(p.bend); add(p.syncOn); add(p.signalShiftOn); add(p.videoInputOn); add(p.analog);
  add(p.dubTrackingPos); add(p.dubTrackingEveryDub); add(p.ringPassesOn); add(p.ringPass);
  add(p.sync); add(p.rollPhasePerFrame); add(p.historyCount); add(p.persistOn); add(p.persist);
  add(p.glassOn); add(p.glassWidth); add(p.glassHeight); add(p.glassGamma); add(p.glassGlow);
  add(p.glassBloom); add(p.glassHalo); add(p.cellGlowOn); add(p.cellGlowH); add(p.cellGlowV);
  add(p.sensorOn); add(p.sensor); add(p.pixelateOn); add(p.pixelate); add(p.preGlowOn);
  add(p.preGlow); add(p.preGlowLevels); add(p.preGlowWeights); add(p.distortOn); add(p.distort);
  add(p.sortOn); add(p.sortPosition); add(p.sortPixelSize); add(p.sortAspect); add(p.sort);
  add(p.frameStoreOn); add(p.frameStore); add(p.frameHoldIndex); add(p.bloomOn); add(p.bloomWidth);
  add(p.bloomHeight); add(p.bloom); add(p.bloomGlow); add(p.regionMarksOn); add(p.regionMarks);
  add(p.printOn); add(p.print); add(p.tube); add(p.raster); add(p.rasterStatsOn);
  add(p.feedbackOn); add(p.feedbackContinuous); add(p.feedbackPathSignal); add(p.feedbackKeyed);
  add(p.feedbackFreeze); add(p.feedbackResetAt); add(p.feedbackDepth); add(p.feedback);
  add(p.synthOn); add(p.synth); add(p.loopOn); add(p.loopTrips); add(p.loop); add(p.footageOn);
  add(p.footagePixelateOn); add(p.captureOn); add(p.capture); add(p.footage); add(p.fmOn);
  add(p.fm); add(p.colorizeOn); add(p.colorize); add(p.deflectionOn); add(p.splat);
  // clang-format on
  for (float f : p.lineRecords) add(f);
  return b;
}

// A look that lights up most of the chain, with a modulator and a line
// modulator, so planning touches every stage.
CRTParameters busyLook() {
  CRTParameters look;
  look.tapeFormat = 2;
  look.videoInput = 3;
  look.noise = 0.3f;
  look.carrier = 0.5f;
  look.bitRot = 0.4f;
  look.flicker = 0.6f;
  look.persistence = 0.5f;
  look.bloom = 1.0f;
  look.cellGlow = 0.5f;
  look.camera = 2;
  look.sensorMosaic = 0.5f;
  look.feedback = 0.4f;
  look.synthMix = 0.5f;
  look.fmMod = 0.3f;
  look.colorizer = 5;
  look.regionStyle = 1;
  look.printStyle = 2;
  look.deflection = 1;
  look.footageCamera = 6;
  look.footageLag = 0.5f;
  look.mod1Target = 1;  // drive
  look.mod1Depth = 0.5f;
  // This line modulator is what gives the plan line records, the part of planBytes whose length
  // varies.
  look.mod2Target = 5;  // echoDelay, per line
  look.mod2Line = true;
  look.mod2Depth = 0.5f;
  return look;
}

// A plan nobody has filled must already be harmless: all switches are off, and a reset time of −1
// cannot be mistaken for a reset at time 0.
TEST(FramePlan, NewPlanDefaults) {
  const FramePlan plan;
  EXPECT_TRUE(plan.dubTrackingEveryDub);
  EXPECT_EQ(plan.feedbackResetAt, -1.0f);
  EXPECT_EQ(plan.sortPixelSize, 0.0f);
  EXPECT_EQ(plan.sortAspect, 1.0f);
  for (const auto& [name, on] : testing::switches(plan)) EXPECT_FALSE(on) << name;
}

TEST(FramePlan, LookThatEnablesNothingRunsNoStage) {
  const FramePlan plan = planOf(quietLook());
  for (const auto& [name, on] : testing::switches(plan)) EXPECT_FALSE(on) << name;
  EXPECT_EQ(plan.historyCount, 0u);
  EXPECT_TRUE(plan.lineRecords.empty());
  // The records every frame needs are still filled.
  EXPECT_EQ(plan.lines, 240u);
  EXPECT_EQ(plan.gridWidth, 700u);  // 4/3 × 350 × 1.5
  EXPECT_EQ(plan.signal.gridWidth, 700u);
  EXPECT_EQ(plan.signal.gridHeight, 240u);
  // 240 lines at a pitch of 2 cover 480 source rows.
  EXPECT_FLOAT_EQ(plan.signal.sourceRowPitch, 2.0f);
  EXPECT_FLOAT_EQ(plan.signal.filterSigma, 0.6f);
  EXPECT_EQ(plan.sync.lines, 240u);
  EXPECT_EQ(plan.tube.outputWidth, 640u);
  EXPECT_EQ(plan.tube.regionHeight, 480u);
  EXPECT_FLOAT_EQ(plan.tube.exposureGain, 1.0f);
  EXPECT_EQ(plan.raster.collapseGain, 1.0f);
}

TEST(FramePlan, NeutralLookRunsNeitherSignalPathNorGlows) {
  const FramePlan plan = planOf(neutralParameters());
  EXPECT_FALSE(plan.analogOn);
  EXPECT_FALSE(plan.syncOn);
  EXPECT_FALSE(plan.glassOn);
  EXPECT_FALSE(plan.bloomOn);
  EXPECT_FALSE(plan.sensorOn);
  EXPECT_FALSE(plan.persistOn);
  EXPECT_FALSE(plan.feedbackOn);
  EXPECT_FALSE(plan.printOn);
  EXPECT_FALSE(plan.regionMarksOn);
}

TEST(FramePlan, SameArgumentsGiveTheSamePlan) {
  const CRTParameters look = busyLook();
  PlanCall call;
  call.clock = {1234, 29.97};
  const FramePlan a = call.plan(look);
  const FramePlan b = call.plan(look);
  // Without line records the byte comparison below would say nothing about them.
  EXPECT_FALSE(a.lineRecords.empty());
  EXPECT_EQ(planBytes(a), planBytes(b));
  // One frame later the bytes must change, which shows that the equality above is not met by a
  // plan that ignores the clock.
  call.clock.frame = 1235;
  EXPECT_NE(planBytes(call.plan(look)), planBytes(a));
}

// Values that cannot be an aspect, namely NaN, either infinity, zero and negatives, become 1.
// Finite positive ones are clamped to 0.25 to 4, so 10 gives 4 but infinity gives 1.
TEST(FramePlan, SanePixelAspect) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float in, out;
  } cases[] = {{std::nanf(""), 1.0f}, {kInf, 1.0f},  {-kInf, 1.0f}, {0.0f, 1.0f},
               {-2.0f, 1.0f},         {10.0f, 4.0f}, {0.1f, 0.25f}, {1.5f, 1.5f}};
  for (const auto& c : cases) EXPECT_EQ(sanePixelAspect(c.in), c.out) << c.in;
}

TEST(FramePlan, PixelAspectWidensTheOutput) {
  PlanCall call;
  call.pixelAspect = std::nanf("");
  EXPECT_FLOAT_EQ(call.plan(quietLook()).tube.aspect, 4.0f / 3.0f);
  call.pixelAspect = 10.0f;
  // The 640 × 480 output is 4/3 wide, and the pixel aspect of 10 is first limited to 4: 4/3 × 4 =
  // 16/3.
  EXPECT_FLOAT_EQ(call.plan(quietLook()).tube.aspect, 16.0f / 3.0f);
  // A one-row output still has an aspect.
  call = PlanCall{};
  // The fresh call drops the pixel aspect of 10, which would otherwise multiply the 200.
  call.output(200, 1);
  EXPECT_FLOAT_EQ(call.plan(quietLook()).tube.aspect, 200.0f);
}

// The width asked for is aspect × resolution × 1.5. The narrow output asks for 10/480 × 100 × 1.5,
// about 3 samples, and is raised to 64; the wide one asks for 4 × 1200 × 1.5 = 7200 and is cut to
// 4096.
TEST(FramePlan, GridWidthStaysWithinLimits) {
  CRTParameters look = quietLook();
  look.resolution = 100.0f;
  PlanCall call;
  call.output(10, 480);
  EXPECT_EQ(call.plan(look).gridWidth, 64u);
  look.resolution = 1200.0f;
  call.output(1920, 480);
  EXPECT_EQ(call.plan(look).gridWidth, 4096u);
}

TEST(FramePlan, CarrierWidensTheGridAndWholeBlocksFollow) {
  CRTParameters look = quietLook();
  look.resolution = 100.0f;  // 200 samples
  look.carrier = 0.5f;
  const FramePlan plan = planOf(look);
  // 1.2 MHz carrier needs 632 samples; the NTSC path rounds to 754.
  EXPECT_TRUE(plan.analogOn);
  EXPECT_EQ(plan.gridWidth, 754u);
  // The sigma of 0.6 belongs to the 632 samples asked for. After rounding up to 754 it is scaled
  // to about 0.716, so the filter covers the same part of the line.
  EXPECT_FLOAT_EQ(plan.signal.filterSigma, static_cast<float>(0.6 * 754 / 632));
}

TEST(FramePlan, ASmallPictureGetsAGridAndGlassNoFinerThanItsPixels) {
  CRTParameters plain = quietLook();
  plain.resolution = 350.0f;  // 933 samples at 16:9
  plain.diffusion = 0.5f;
  plain.halation = 0.5f;
  plain.halationRadius = 0.05f;
  // Copied after plain is complete, so each variant differs from it in one setting. The cases hold
  // references to these looks, which must outlive the table.
  CRTParameters analog = plain;
  analog.noise = 0.2f;  // the analog path: whole subcarrier blocks of 754
  CRTParameters carrier = plain;
  carrier.carrier = 0.5f;  // needs 632 samples whatever the picture
  struct Case {
    const char* what;
    const CRTParameters& look;
    u32 width, height;
    u32 grid, glassHeight;
  };
  // The plain grid is cut to twice the output width but not below 256: 256 pixels give 512
  // samples, while 16 would give 32 and get 256. Analog looks still round up to whole blocks of
  // 754, even past that limit. The glass takes the output height, between 64 and its full 256.
  const Case cases[] = {
      {"a thumbnail: twice its width", plain, 256, 144, 512, 144},
      {"a thumbnail on the analog path: one block", analog, 256, 144, 754, 144},
      {"the carrier keeps the samples it needs", carrier, 128, 72, 754, 72},
      {"a tiny picture: the least grid and glass", plain, 16, 9, 256, 64},
      {"a picture as large as the raster: unchanged", plain, 1280, 720, 933, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanCall call;
    call.output(c.width, c.height);
    call.sourceWidth = 2 * c.width;
    call.sourceHeight = 2 * c.height;
    const FramePlan full = call.plan(c.look);
    // The same call is planned twice with nothing but this flag changed, so the full plan serves
    // as the yardstick for the small one.
    call.small = true;
    const FramePlan small = call.plan(c.look);
    EXPECT_EQ(small.gridWidth, c.grid);
    EXPECT_EQ(small.signal.gridWidth, c.grid);
    EXPECT_LE(small.gridWidth, full.gridWidth);
    // The scan lines are the look's own.
    EXPECT_EQ(small.lines, full.lines);
    EXPECT_EQ(small.glassHeight, c.glassHeight);
    // The glows reach as far across the screen as on the full glass.
    const double scale = double(small.glassHeight) / full.glassHeight;
    for (std::size_t k = 0; k < small.glassGlow.size(); ++k) {
      EXPECT_NEAR(small.glassGlow[k].sigmaTexels, full.glassGlow[k].sigmaTexels * scale, 1e-5) << k;
      // The radius must cover at least 2.5 sigmas, or the edge of the glow would be cut off
      // visibly.
      EXPECT_GE(small.glassGlow[k].radius, 2.5 * small.glassGlow[k].sigmaTexels) << k;
    }
    EXPECT_NEAR(small.glassHalo[0].sigmaTexels, full.glassHalo[0].sigmaTexels * scale, 1e-4);
  }
  // Nothing to shrink: the very plan of the full picture.
  PlanCall large;
  large.output(1920, 1080);
  const FramePlan full = large.plan(analog);
  large.small = true;
  // Whole plans are compared here, so the flag must leave no trace at all when there is nothing to
  // reduce.
  EXPECT_EQ(planBytes(large.plan(analog)), planBytes(full));
}

// With source gamma 0 the transfer comes from the encoding, and an unknown encoding of 0 gives 1.
// Any other source gamma in the table overrides it: encoding 1 alone gives 3, but with source
// gamma 1 it gives 0. Signal and tube must agree, since one decodes what the other encodes.
TEST(FramePlan, TransferFromSourceGammaOrEncoding) {
  const struct {
    int sourceGamma;
    std::uint16_t encoding;
    u32 transfer;
  } cases[] = {{0, 1, 3}, {0, 2, 0}, {0, 259, 1}, {0, 0, 1}, {1, 1, 0}, {2, 2, 1}, {4, 2, 3}};
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    look.sourceGamma = c.sourceGamma;
    PlanCall call;
    call.encoding = c.encoding;
    const FramePlan plan = call.plan(look);
    EXPECT_EQ(plan.signal.transfer, c.transfer) << c.sourceGamma << " " << c.encoding;
    EXPECT_EQ(plan.tube.transfer, c.transfer);
  }
}

TEST(FramePlan, SyncLevelDecidesHowMuchSyncIsMissed) {
  // Misses begin below a level of 0.7 and follow a power of 1.5: 0.35 is halfway down and gives
  // 0.5^1.5, about 0.354.
  const struct {
    float syncLevel;
    float syncMiss;
  } cases[] = {
      {1.5f, 0.0f}, {0.7f, 0.0f}, {0.35f, static_cast<float>(std::pow(0.5, 1.5))}, {0.0f, 1.0f}};
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    look.syncLevel = c.syncLevel;
    const FramePlan plan = planOf(look);
    EXPECT_FLOAT_EQ(plan.sync.syncMiss, c.syncMiss) << c.syncLevel;
    // The stage runs for any level below 1, so at 0.7 it is on although no sync is missed yet.
    EXPECT_EQ(plan.syncOn, c.syncLevel < 1.0f);
  }
}

TEST(FramePlan, LostSyncRollsThePictureSideways) {
  CRTParameters look = quietLook();
  look.syncLevel = 0.0f;
  look.hHold = 0.5f;
  PlanCall call;
  call.clock = {10, 30.0};
  const FramePlan plan = call.plan(look);
  // Half hold drifts 0.002 per line, which makes 0.48 over the 240 lines of a frame. By frame 10
  // this adds up to 4.8.
  EXPECT_DOUBLE_EQ(plan.rollPhasePerFrame, 0.002 * 240);
  // 4.8 wraps by four widths of 1.21.
  EXPECT_NEAR(plan.sync.hPhaseStart, 4.8 - 4 * 1.21, 1e-5);
  // retimeField writes to these copies and reads the drift from the plan, so one plan can serve
  // several frames.
  SyncUniforms sync = plan.sync;
  AnalogUniforms analog = plan.analog;
  retimeField(plan, 11, 30.0, sync, analog);
  // Frame 11 stands at 5.28, and taking off 4.84 leaves 0.44. Frame 10 came to −0.04, so the wrap
  // goes to the nearest multiple and the phase may be negative; rounding down would have left
  // 1.17.
  EXPECT_NEAR(sync.hPhaseStart, 5.28 - 4 * 1.21, 1e-5);
  EXPECT_EQ(sync.frameIndex, 11u);

  // Held sync: the start phase follows the hold, within ±0.6.
  look.syncLevel = 1.0f;
  look.hHold = 1.0f;
  const FramePlan held = planOf(look);
  // With sync held nothing adds up from frame to frame, so the start phase depends on the hold
  // setting alone.
  EXPECT_EQ(held.rollPhasePerFrame, 0.0);
  EXPECT_NEAR(held.sync.hPhaseStart, 0.004 * 8, 1e-6);
}

TEST(FramePlan, RateZeroFreezesTime) {
  CRTParameters look = quietLook();
  look.tapeFormat = 1;
  look.lfoDepth = 1.0f;
  look.crossColor = 1.0f;
  PlanCall call;
  // A rate of 0 gives no seconds per frame, so time has to stay at zero instead of dividing by it.
  // Frames 500 and 0 must then look alike.
  call.clock = {500, 0.0};
  const FramePlan plan = call.plan(look);
  EXPECT_EQ(plan.analog.trackingPos, 0.0f);
  call.clock.frame = 0;
  EXPECT_EQ(call.plan(look).analog.crossColor, plan.analog.crossColor);
  SyncUniforms sync = plan.sync;
  AnalogUniforms analog = plan.analog;
  retimeField(plan, 77, 0.0, sync, analog);
  EXPECT_EQ(analog.trackingPos, 0.0f);
  EXPECT_EQ(sync.trackingPos, 0.0f);
  // The frame index still moves on; only values derived from time stand still.
  EXPECT_EQ(analog.frameIndex, 77u);
}

TEST(FramePlan, RetimeFieldMovesBurstSlipEpisodes) {
  CRTParameters look = quietLook();
  look.videoInput = 3;
  look.burstSlip = 0.5f;
  look.burstSlipRate = 2.0f;
  const FramePlan plan = planOf(look);
  SyncUniforms sync = plan.sync;
  AnalogUniforms analog = plan.analog;
  // Episodes are counted as frame / rate × slip rate, here 45 / 30 × 2 = 3. The whole part is the
  // episode, and the rest divided by the slip rate is its age in seconds.
  retimeField(plan, 45, 30.0, sync, analog);  // e = 3.0
  EXPECT_EQ(analog.burstSlipEpisode, 3u);
  EXPECT_NEAR(analog.burstSlipAge, 0.0, 1e-6);
  retimeField(plan, 50, 0.0, sync, analog);  // rate 0 counts as 30: e = 3.333
  EXPECT_EQ(analog.burstSlipEpisode, 3u);
  // 50 / 30 × 2 = 3.333, so the age is 0.333 / 2, about 0.167 seconds. Unlike tracking, slip does
  // not freeze at rate 0.
  EXPECT_NEAR(analog.burstSlipAge, (10.0 / 3.0 - 3.0) / 2.0, 1e-6);
}

TEST(FramePlan, LineLockFollowsTheSourceLines) {
  CRTParameters look = quietLook();
  look.lineLock = 1;
  LineStructure lines{};
  // Period and phase are in rows of the 540-row measurement. The source has 1080, so both double
  // to 9 and 2, and 1080 / 9 gives the 120 lines. The count comes from the period, not from the
  // lines field.
  lines.period = 4.5f;
  lines.phase = 1.0f;
  lines.lines = 240;
  lines.rows = 540;  // measured at half size
  PlanCall call;
  call.sourceWidth = 1920;
  call.sourceHeight = 1080;
  call.lines = &lines;
  FramePlan plan = call.plan(look);
  EXPECT_EQ(plan.lines, 120u);
  EXPECT_FLOAT_EQ(plan.signal.sourceRowPitch, 9.0f);
  EXPECT_FLOAT_EQ(plan.signal.sourceRowOrigin, 2.0f);

  look.lineLock = 0;
  plan = call.plan(look);
  EXPECT_EQ(plan.lines, 240u);
  // This equals the measured period by coincidence: without the lock it is 1080 source rows over
  // the look's 240 lines.
  EXPECT_FLOAT_EQ(plan.signal.sourceRowPitch, 4.5f);
  EXPECT_EQ(plan.signal.sourceRowOrigin, 0.0f);
}

TEST(FramePlan, LineOffsetsInSamplesAndRadians) {
  CRTParameters look = quietLook();
  look.mod1Target = 5;  // echoDelay
  look.mod1Line = true;
  look.mod1Depth = 0.5f;
  look.mod2Target = 10;  // burstPhase
  look.mod2Line = true;
  look.mod2Depth = 0.5f;
  look.mod2Rate = 3.0f;
  const FramePlan plan = planOf(look);
  // The same offsets before the plan converts their units, nine channels per line. Time 0 and 240
  // lines must match what planOf uses, or the two sets could not be compared.
  const LineModulation lm = lineModulation(look, 0.0, 240, nullptr);
  ASSERT_EQ(plan.lineRecords.size(), lm.offsets.size());
  ASSERT_EQ(lm.offsets.size(), 240u * 9u);
  // Modulating these two targets does not start the analog path by itself, yet both records still
  // carry the channel mask.
  EXPECT_FALSE(plan.analogOn);
  EXPECT_EQ(plan.analog.lineMod, lm.channelMask);
  EXPECT_EQ(plan.signal.lineMod, lm.channelMask);
  // Samples per microsecond, which turns a delay into samples: a grid of 700 gives about 13.3. The
  // burst phase in the next channel goes from degrees to radians instead.
  const double sampleMHz = plan.gridWidth / 52.66;
  for (std::size_t j = 0; j < 240; j += 37) {
    EXPECT_FLOAT_EQ(plan.lineRecords[9 * j + 2],
                    static_cast<float>(lm.offsets[9 * j + 2] * sampleMHz));
    EXPECT_FLOAT_EQ(plan.lineRecords[9 * j + 3],
                    static_cast<float>(lm.offsets[9 * j + 3] * 3.14159265358979 / 180.0));
  }
}

// Drive is different from echo delay and burst phase: varying it per line needs the analog path
// even when the look's other settings do not. The grid must then consist of whole 754-sample
// blocks.
TEST(FramePlan, LineModulatedDriveTurnsTheAnalogPathOn) {
  CRTParameters look = quietLook();
  look.mod1Target = 1;  // drive
  look.mod1Line = true;
  look.mod1Depth = 0.5f;
  const FramePlan plan = planOf(look);
  EXPECT_TRUE(plan.analogOn);
  EXPECT_EQ(plan.gridWidth % 754u, 0u);
}

TEST(FramePlanEffects, PartialRendersOfWholeFrameStages) {
  // Stages that need the whole frame make the plan widen this region to the full output. The
  // cropped flag then tells whether the result must be cut back to the requested part; print
  // widens the region without asking for that.
  const Region partial{100, 50, 200, 100};
  const struct {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers and fit in the
    // table.
    void (*set)(CRTParameters&);
    bool replanned;
    bool cropped;
  } cases[] = {
      {"nothing", [](CRTParameters&) {}, false, false},
      {"print", [](CRTParameters& l) { l.printStyle = 1; }, true, false},
      {"blob marks", [](CRTParameters& l) { l.regionStyle = 1; }, true, true},
      {"camera sensor",
       [](CRTParameters& l) {
         l.camera = 1;
         l.sensorMosaic = 0.5f;
       },
       true, true},
  };
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    c.set(look);
    PlanCall call;
    call.region = partial;
    const PlannedFrame out = call.effects(look);
    EXPECT_EQ(out.croppedRegion, c.cropped) << c.name;
    const Region expected = c.replanned ? Region{0, 0, 640, 480} : partial;
    EXPECT_EQ(out.region.x, expected.x) << c.name;
    EXPECT_EQ(out.region.width, expected.width) << c.name;
    EXPECT_EQ(out.region.height, expected.height) << c.name;
    // The plan must be made for the widened region, not merely returned beside it, or the tube
    // would draw from the wrong origin.
    EXPECT_EQ(out.plan.tube.originX, expected.x) << c.name;
    EXPECT_EQ(out.plan.tube.regionWidth, expected.width) << c.name;
  }
}

// Blob marks force a crop on a partial region, but here the request already covers the output and
// there is nothing to cut.
TEST(FramePlanEffects, WholeOutputIsNeverCropped) {
  CRTParameters look = quietLook();
  look.regionStyle = 1;
  const PlannedFrame out = PlanCall{}.effects(look);
  EXPECT_FALSE(out.croppedRegion);
  EXPECT_EQ(out.region.width, 640u);
}

TEST(FramePlan, ResizeSignalSourceScalesTheRowGrid) {
  SignalUniforms signal{};
  signal.sourceWidth = 640;
  signal.sourceHeight = 480;
  signal.sourceRowOrigin = 1.0f;
  signal.sourceRowPitch = 2.0f;
  // The height doubles from 480 to 960, so row origin and pitch double too. The width plays no
  // part in them.
  resizeSignalSource(signal, 1280, 960);
  EXPECT_EQ(signal.sourceWidth, 1280u);
  EXPECT_EQ(signal.sourceHeight, 960u);
  EXPECT_FLOAT_EQ(signal.sourceRowOrigin, 2.0f);
  EXPECT_FLOAT_EQ(signal.sourceRowPitch, 4.0f);
  // An old height below 2 counts as 1.
  signal.sourceHeight = 0;
  // Starts from the pitch of 4 left by the first resize: 4 × 3 / 1 = 12. Counting the old height
  // as 1 avoids a division by zero.
  resizeSignalSource(signal, 10, 3);
  EXPECT_FLOAT_EQ(signal.sourceRowPitch, 12.0f);
}

}  // namespace
}  // namespace orvelune::gpu
