/*
 * Checks the analog part of a frame plan by changing a few fields of a quiet look, planning a
 * frame and comparing the resulting records with numbers worked out beside them. Where an expected
 * value depends on the sample grid, it is often built from the plan's own sampleMHz or gridWidth,
 * so it follows the grid; the NTSC and PAL grid tests pin the widths themselves. Tests that depend
 * on time set the clock through PlanCall, the others use planOf. The last test carries a finished
 * plan further, through dubUniforms and then retimeDub.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "orvelune/plan/frame_plan.h"
#include "orvelune/plan/pass_records.h"
#include "plan_fixture.h"

namespace orvelune::gpu {
namespace {

using testing::PlanCall;
using testing::planOf;
using testing::quietLook;

// Compares raw bytes, so a field holding -0.0 or a nonzero padding byte also counts as not zero. T
// must be trivially copyable for this to mean anything.
template <typename T>
bool isZero(const T& record) {
  static const T zero{};
  return std::memcmp(&record, &zero, sizeof(T)) == 0;
}

TEST(AnalogPlan, NothingAnalogLeavesEveryRecordZero) {
  const FramePlan plan = planOf(quietLook());
  EXPECT_FALSE(plan.analogOn || plan.tapeOn || plan.encodeOn || plan.carrierOn);
  EXPECT_TRUE(isZero(plan.analog));
  EXPECT_TRUE(isZero(plan.carrier));
  EXPECT_TRUE(isZero(plan.bend));
  for (const auto& pass : plan.ringPass) EXPECT_TRUE(isZero(pass));
}

// Each row changes a quiet look just enough to switch the analog path on. The encode column
// separates rows that also need the encoded signal, such as drive or echo, from rows that leave
// encodeOn false, such as noise or clipping.
TEST(AnalogPlan, EachFeatureTurnsThePathOn) {
  const struct {
    const char* name;
    void (*set)(CRTParameters&);
    bool encode;
  } cases[] = {
      {"tape", [](CRTParameters& l) { l.tapeFormat = 1; }, false},
      {"video input", [](CRTParameters& l) { l.videoInput = 1; }, false},
      {"drive", [](CRTParameters& l) { l.drive = 1.5f; }, true},
      {"enhance", [](CRTParameters& l) { l.enhance = 0.5f; }, true},
      {"echo", [](CRTParameters& l) { l.echo = -0.3f; }, true},
      {"echo taps", [](CRTParameters& l) { l.echoTaps = 2.0f; }, true},
      {"bend boost", [](CRTParameters& l) { l.bendBoost = 6.0f; }, true},
      {"bias into overload",
       [](CRTParameters& l) {
         l.driveBias = 0.2f;
         l.overload = 0.5f;
       },
       true},
      {"clip level", [](CRTParameters& l) { l.clipHigh = 1.2f; }, false},
      {"soft clip", [](CRTParameters& l) { l.clipMode = 1; }, false},
      {"noise", [](CRTParameters& l) { l.noise = 0.1f; }, false},
      {"no signal", [](CRTParameters& l) { l.signalSource = 3; }, false},
      {"snow", [](CRTParameters& l) { l.snow = 0.1f; }, false},
      {"ghost", [](CRTParameters& l) { l.ghost = 0.1f; }, false},
      {"folds", [](CRTParameters& l) { l.folds = 1.0f; }, false},
      {"carrier", [](CRTParameters& l) { l.carrier = 0.1f; }, false},
      {"luma bend", [](CRTParameters& l) { l.lumaBend = -0.2f; }, false},
  };
  for (const auto& c : cases) {
    // A fresh look per row keeps one row's setting from switching the path on for the next.
    CRTParameters look = quietLook();
    c.set(look);
    const FramePlan plan = planOf(look);
    EXPECT_TRUE(plan.analogOn) << c.name;
    EXPECT_EQ(plan.encodeOn, c.encode) << c.name;
    // The grid must hold whole 754-sample blocks even when the row never encodes.
    EXPECT_EQ(plan.gridWidth % 754u, 0u) << c.name;
    EXPECT_EQ(plan.analog.gridWidth, plan.gridWidth) << c.name;
  }
}

// The 2000 samples fill 2.65 blocks of 754, so the grid rounds up to 3 blocks, 2262 samples. Rate
// and subcarrier step must come from the rounded width: 2262 / 52.66 is about 42.95 MHz, and
// 188.4988397 / 2262 is about 1/12 cycle per sample. Using the width before rounding would shift
// both.
TEST(AnalogPlan, NtscSubcarrierBlocks) {
  CRTParameters look = quietLook();
  look.videoInput = 3;
  look.resolution = 1000.0f;
  const FramePlan plan = planOf(look);  // 4:3 output: 2000 samples before rounding
  EXPECT_EQ(plan.gridWidth, 2262u);
  EXPECT_FLOAT_EQ(plan.analog.sampleMHz, static_cast<float>(2262 / 52.66));
  EXPECT_FLOAT_EQ(plan.analog.cyclesPerSample, static_cast<float>(188.4988397 / 2262));
  EXPECT_EQ(plan.signal.gridWidth, 2262u);
  EXPECT_EQ(plan.analog.pal, 0u);
}

// Phases are fractions of a cycle. Sequences 3 and 4 share the same one-third steps and differ
// only in framePeriod, 2 against 3, so the period has to be checked along with the phases.
TEST(AnalogPlan, PhaseSequences) {
  const struct {
    int standard, sequence;
    float linePhase, framePhase;
    u32 period;
  } cases[] = {
      {0, 0, 0.5f, 0.5f, 0},
      {0, 1, 0.5f, 0.0f, 0},
      {0, 2, 0.0f, 0.0f, 0},
      {0, 3, 1 / 3.f, 1 / 3.f, 2},
      {0, 4, 1 / 3.f, 1 / 3.f, 3},
      // PAL knows only its broadcast sequence.
      {1, 0, 0.75f, 0.75f, 0},
      {1, 3, 0.75f, 0.75f, 0},
      {1, 1, 0.75f, 0.75f, 0},
  };
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    look.videoInput = 3;
    look.colorStandard = c.standard;
    look.phaseSequence = c.sequence;
    const FramePlan plan = planOf(look);
    EXPECT_FLOAT_EQ(plan.analog.linePhase, c.linePhase) << c.standard << "/" << c.sequence;
    EXPECT_FLOAT_EQ(plan.analog.framePhase, c.framePhase) << c.standard << "/" << c.sequence;
    EXPECT_EQ(plan.analog.framePeriod, c.period) << c.standard << "/" << c.sequence;
  }
}

TEST(AnalogPlan, PalGrid) {
  CRTParameters look = quietLook();
  look.videoInput = 3;
  look.colorStandard = 1;
  look.scanMode = 1;
  const FramePlan plan = planOf(look);
  EXPECT_EQ(plan.gridWidth, 922u);  // 700 rounded up to one 922-sample block
  // The rate follows the rounded width: 922 / 52 is about 17.73 MHz, where 700 samples would give
  // about 13.46.
  EXPECT_FLOAT_EQ(plan.analog.sampleMHz, 922.0f / 52.0f);
  EXPECT_EQ(plan.analog.pal, 1u);
  EXPECT_EQ(plan.analog.combStride, 4u);  // interlaced, PAL
}

// The gain stays at 0.7 for few taps and drops when many undecayed taps would add up: three taps
// total 2.1, while ten are held to 0.3 each, 3.0 in all. Zero taps must still yield the plain 0.7.
TEST(AnalogPlan, EchoTapGain) {
  const struct {
    float taps, decay, gain;
  } cases[] = {{0, 0.85f, 0.7f}, {3, 1.0f, 0.7f}, {10, 1.0f, 0.3f}};
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    look.videoInput = 1;
    look.echoTaps = c.taps;
    look.echoTapDecay = c.decay;
    EXPECT_FLOAT_EQ(planOf(look).analog.tapGain, c.gain) << c.taps;
  }
}

// Swapped levels come back in order, equal levels are separated by raising the high one by 0.01,
// and a pair already in order passes through unchanged, even outside 0 to 1.
TEST(AnalogPlan, ClipLevelsAreOrderedAndApart) {
  const struct {
    float low, high, outLow, outHigh;
  } cases[] = {{1.0f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.51f}, {-0.45f, 1.35f, -0.45f, 1.35f}};
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    look.videoInput = 1;
    look.clipLow = c.low;
    look.clipHigh = c.high;
    const FramePlan plan = planOf(look);
    EXPECT_FLOAT_EQ(plan.analog.clipLow, c.outLow);
    EXPECT_FLOAT_EQ(plan.analog.clipHigh, c.outHigh);
  }
}

TEST(AnalogPlan, NoSignalIsNoisyAndUnsynced) {
  CRTParameters look = quietLook();
  look.signalSource = 3;
  const FramePlan plan = planOf(look);
  // The factor 3.5 lifts the noise to 3.15, far above the full signal range.
  EXPECT_FLOAT_EQ(plan.analog.noise, 0.9f * 3.5f);
  EXPECT_FLOAT_EQ(plan.analog.noisePedestal, 0.38f);
  EXPECT_FLOAT_EQ(plan.sync.jitter, 0.8f);
  EXPECT_FLOAT_EQ(plan.sync.tear, 0.9f);
  EXPECT_FLOAT_EQ(plan.sync.pllTime, 40.0f);
  EXPECT_TRUE(plan.syncOn);
  EXPECT_EQ(plan.signal.source, 3u);
}

TEST(AnalogPlan, TapeFormatAndHeadSwitching) {
  CRTParameters look = quietLook();
  look.tapeFormat = 2;  // VHS EP
  look.headSwitch = 0.5f;
  look.tapeWear = 0.5f;
  look.dubTracking = 1;
  const FramePlan plan = planOf(look);
  // Tape widths and delays are expected in samples, so they scale with sampleMHz, the number of
  // samples per microsecond. A delay of 0.35 microseconds thus becomes sampleMHz * 0.35 samples.
  const double chromaScale = plan.analog.sampleMHz * 0.13251;
  EXPECT_TRUE(plan.tapeOn);
  EXPECT_TRUE(plan.syncOn);
  EXPECT_TRUE(plan.signalShiftOn);
  // 0.022 of the 240 lines is 5.28 lines. The sync record must carry the same height, or the two
  // stages would disagree on where the disturbed band starts.
  EXPECT_FLOAT_EQ(plan.analog.headSwitchLines, 0.022f * 240);
  EXPECT_FLOAT_EQ(plan.sync.headSwitchLines, plan.analog.headSwitchLines);
  EXPECT_FLOAT_EQ(plan.analog.tapeLumaSigma, static_cast<float>(chromaScale / 2.4));
  EXPECT_FLOAT_EQ(plan.analog.tapeChromaDelay, plan.analog.sampleMHz * 0.35f);
  EXPECT_FLOAT_EQ(plan.analog.tapeNoise, 0.8f);
  EXPECT_FLOAT_EQ(plan.analog.tapeSharpen, 0.8f);
  EXPECT_FALSE(plan.dubTrackingEveryDub);

  // Both settings have to be zero here; the tape format and wear stay on, which shows that they
  // alone do not request the signal shift.
  look.headSwitch = 0.0f;
  look.tracking = 0.0f;
  EXPECT_FALSE(planOf(look).signalShiftOn);
}

// With a second ring present, ringing moves out of the analog record into one pass per ring.
// Leaving enhanceOn set in the analog record too would apply ring 1 twice.
TEST(AnalogPlan, RingPassesCarryTheRings) {
  CRTParameters look = quietLook();
  look.enhance = 0.8f;
  look.ring2Present = true;
  look.ring2Strength = 1.2f;
  look.ring2Frequency = 4.0f;
  look.ring2Direction = 3;
  // The window bounds are given in reverse on purpose; the pass must hold them sorted, 0.1 below
  // 0.9.
  look.ring2WindowLow = 0.9f;
  look.ring2WindowHigh = 0.1f;
  look.ringCoupling = 0.4f;
  const FramePlan plan = planOf(look);
  ASSERT_TRUE(plan.ringPassesOn);
  EXPECT_EQ(plan.analog.enhanceOn, 0u);
  EXPECT_EQ(plan.ringPass[0].enhanceOn, 1u);
  EXPECT_EQ(plan.ringPass[1].enhanceOn, 1u);
  EXPECT_EQ(plan.ringPass[1].enhanceDir, 3u);
  EXPECT_FLOAT_EQ(plan.ringPass[1].ringWindowLow, 0.1f);
  EXPECT_FLOAT_EQ(plan.ringPass[1].ringWindowHigh, 0.9f);
  EXPECT_NE(plan.ringPass[1].ringA1, plan.ringPass[0].ringA1);
  EXPECT_FLOAT_EQ(plan.ringPass[0].ringCoupling, 0.4f);
  EXPECT_FLOAT_EQ(plan.ringPass[1].ringCoupling, 0.4f);
  EXPECT_TRUE(isZero(plan.ringPass[2]));  // ring 3 is off

  // One enhancing pass alone couples with nothing.
  look.enhance = 0.0f;
  const FramePlan single = planOf(look);
  EXPECT_EQ(single.ringPass[0].enhanceOn, 0u);
  EXPECT_EQ(single.ringPass[0].ringCoupling, 0.0f);
  EXPECT_EQ(single.ringPass[1].ringCoupling, 0.0f);
}

// Recomputes the two-pole resonator independently. The pole radius r falls with frequency and
// approaches 1 as Q grows, which makes the ringing last longer; A1 is 2r times the cosine of the
// angle per sample, and A2 is r squared.
TEST(AnalogPlan, RingResonatorAndHueDirections) {
  CRTParameters look = quietLook();
  look.enhance = 1.0f;
  look.ringFrequency = 2.0f;
  look.ringQ = 4.0f;
  look.ringColor = 0.5f;
  look.ringHuePositive = 0.0f;
  look.ringHueNegative = 180.0f;
  const FramePlan plan = planOf(look);
  const double mhz = plan.analog.sampleMHz;
  const double r = std::exp(-M_PI * 2.0 / (mhz * 4.0));
  EXPECT_NEAR(plan.analog.ringA1, 2.0 * r * std::cos(2.0 * M_PI * 2.0 / mhz), 1e-5);
  EXPECT_NEAR(plan.analog.ringA2, r * r, 1e-5);
  // Red lies along +I, +Q; cyan opposite.
  const double i = 0.5959, q = 0.2115, len = std::hypot(i, q);
  // The directions are unit vectors: 0.5959 / 0.6323 is about 0.942 and 0.2115 / 0.6323 about
  // 0.334. A hue of 180 degrees only flips both signs.
  EXPECT_NEAR(plan.analog.ringHuePositiveI, i / len, 1e-5);
  EXPECT_NEAR(plan.analog.ringHuePositiveQ, q / len, 1e-5);
  EXPECT_NEAR(plan.analog.ringHueNegativeI, -i / len, 1e-5);
  EXPECT_NEAR(plan.analog.ringHueNegativeQ, -q / len, 1e-5);
}

TEST(AnalogPlan, CarrierRecord) {
  CRTParameters look = quietLook();
  look.carrier = 0.7f;
  look.carrierSpread = 0.5f;
  look.carrierDrift = -1.0f;
  PlanCall call;
  call.clock = {45, 30.0};  // t = 1.5
  const FramePlan plan = call.plan(look);
  ASSERT_TRUE(plan.carrierOn);
  const double mhz = plan.analog.sampleMHz;
  EXPECT_FLOAT_EQ(plan.carrier.cyclesPerSample, static_cast<float>(1.2 / mhz));
  // A drift of -1 over 1.5 seconds gives -1.5, and dropping whole cycles toward zero leaves -0.5;
  // rounding down instead would give +0.5.
  EXPECT_FLOAT_EQ(plan.carrier.drift, -0.5f);  // the sign of the product stays
  EXPECT_EQ(plan.carrier.spread, 1u);
  // Dividing by the 4:3 aspect turns the grid width into samples per picture height, so the
  // horizontal radius spans the same distance on screen as the vertical one, 0.05 * 240 = 12
  // lines.
  EXPECT_FLOAT_EQ(plan.carrierBlurH.radius,
                  static_cast<float>(0.5 * 0.1 * plan.gridWidth / (4.0 / 3.0)));
  EXPECT_FLOAT_EQ(plan.carrierBlurV.radius, 0.5f * 0.1f * 240);
  EXPECT_EQ(plan.carrierBlurV.axis, 1u);
  // The smoothing step of a one-pole low-pass with its corner at 2 MHz.
  EXPECT_NEAR(plan.carrier.controlAlpha, 1.0 - std::exp(-2.0 * M_PI * 2.0 / mhz), 1e-6);
}

// The look sets drive, noise and detune so that their return to neutral values in the dub is
// visible, while tape losses must survive.
TEST(DubRecords, CleanCopyWithItsOwnTracking) {
  CRTParameters look = quietLook();
  look.tapeFormat = 1;
  look.drive = 2.0f;
  look.noise = 0.5f;
  look.subcarrierDetune = 3.0f;
  look.tracking = 0.4f;
  PlanCall call;
  call.clock = {60, 30.0};
  const FramePlan plan = call.plan(look);
  const AnalogUniforms dub = dubUniforms(plan.analog);
  EXPECT_EQ(dub.drive, 1.0f);
  EXPECT_EQ(dub.noise, 0.0f);
  EXPECT_EQ(dub.clipHigh, 1.0f);
  EXPECT_EQ(dub.detunePerSample, 0.0f);
  EXPECT_EQ(dub.chromaBent, 0u);
  EXPECT_EQ(dub.tapeNoise, plan.analog.tapeNoise);  // the tape's own losses stay

  AnalogUniforms dst = dub;
  // Generation 2 reads slot 1, since the positions are stored from generation 1 on. Its frame
  // index becomes 60 + 209458 = 209518, which keeps it apart from the other generations.
  retimeDub(dst, plan.analog, plan, 2, 60, 30.0);
  EXPECT_EQ(dst.frameIndex, 60u + 2u * 104729u);
  EXPECT_FLOAT_EQ(dst.trackingPos, plan.dubTrackingPos[1]);
  EXPECT_FLOAT_EQ(dst.tracking, 0.4f);

  FramePlan playbackOnly = plan;
  playbackOnly.dubTrackingEveryDub = false;
  // Reusing dst, which still holds tracking 0.4, shows that retimeDub writes the zero itself.
  retimeDub(dst, plan.analog, playbackOnly, 7, 60, 30.0);
  EXPECT_FLOAT_EQ(dst.trackingPos, plan.dubTrackingPos[3]);  // generations past 4 drift as 4
  EXPECT_EQ(dst.tracking, 0.0f);
}

}  // namespace
}  // namespace orvelune::gpu
