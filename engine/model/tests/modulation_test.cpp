/*
 * Checks how modulators move display parameters, from the list of destinations and the wave
 * functions up to whole looks run through `applyModulation`. Most tests start from default
 * `CRTParameters`, use `patch` to set up one or more of the eight modulators, evaluate the look at
 * a fixed time and compare the result with a value worked out by hand. Modulators run in slot
 * order on one working look, and a global block stored by `setGlobalModulation` acts after them.
 * Audio-driven cases read a synthetic constant-level track, or a null track for silence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "allocation_counter.h"
#include "orvelune/audio_track.h"
#include "orvelune/modulation.h"

namespace orvelune {
namespace {

using S = ModulatorSetting;

// Searches from index 1 because entry 0 is the empty "off" entry. A parameter that is not a
// destination gives 0, so `patch` would then leave the modulator without a target.
int destinationOf(ParamId p) {
  const auto list = modulationDestinations();
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i] == p) return static_cast<int>(i);
  }
  return 0;
}

// Writes only four of a modulator's settings. The others keep their values, so on a default look
// the modulator is enabled and applies to the whole frame. `slot` counts from 0: slot 0 sets the
// `mod1` fields.
void patch(CRTParameters& look, int slot, ParamId destination, ModulatorShape shape, double rate,
           double depth) {
  setValue(look, modulatorParam(slot, S::Target), destinationOf(destination));
  setValue(look, modulatorParam(slot, S::Shape), static_cast<int>(shape));
  setValue(look, modulatorParam(slot, S::Rate), rate);
  setValue(look, modulatorParam(slot, S::Depth), depth);
}

// A track whose Level reads `level` from time 0 for `seconds`.
AudioTrack steadyTrack(float level, double seconds) {
  AudioTrack track;
  // The track holds 100 frames per second, so 3 seconds become 300 frames.
  track.frames.resize(static_cast<std::size_t>(seconds * 100));
  for (AudioFrame& f : track.frames) f[audio_index::kLevel] = level;
  return track;
}

TEST(ModulationDestinations, ListOffThenEveryDestinationOnce) {
  const auto list = modulationDestinations();
  // 528 destinations plus the "off" entry at index 0.
  ASSERT_EQ(list.size(), 529u);
  EXPECT_FALSE(list[0].has_value());
  // Looks store a destination as its index in this list, so an entry inserted or moved would
  // redirect saved modulators. These spot checks pin positions near the start and at the very end.
  EXPECT_EQ(list[1], ParamId::drive);
  EXPECT_EQ(list[10], ParamId::burstPhase);
  EXPECT_EQ(list[13], ParamId::hHold);
  EXPECT_EQ(list[528], ParamId::bandPosition);
  std::set<ParamId> seen;
  for (std::size_t i = 1; i < list.size(); ++i) {
    ASSERT_TRUE(list[i].has_value()) << i;
    // `insert` reports false for a repeat. Uniqueness lets `destinationOf` stop at its first
    // match.
    EXPECT_TRUE(seen.insert(*list[i]).second) << i;
  }
  EXPECT_FALSE(modulationDestination(0));
  // 529 is one past the last valid index. Off, too large and negative numbers all give an empty
  // result instead of reading outside the list.
  EXPECT_FALSE(modulationDestination(529));
  EXPECT_FALSE(modulationDestination(-3));
}

TEST(ModulationDestinations, SettingParametersFollowTheKeyScheme) {
  // Must stay in the order of the `ModulatorSetting` values, because the loop index is turned into
  // a setting directly. Slot 0 with index 0 gives "mod1Target", slot 7 with index 23 gives
  // "mod8Phase".
  const char* suffixes[] = {"Target",    "Shape",     "Rate",        "Depth",   "Line",
                            "Scroll",    "Audio",     "Freq",        "Smooth",  "Gate",
                            "Enabled",   "AudioMode", "Gain",        "Auto",    "Attack",
                            "Hold",      "Release",   "Bandwidth",   "Channel", "Sensitivity",
                            "TempoSource", "BPM",     "Division",    "Phase"};
  for (int slot = 0; slot < kModulatorCount; ++slot) {
    for (int s = 0; s < kModulatorSettingCount; ++s) {
      const std::string key = "mod" + std::to_string(slot + 1) + suffixes[s];
      EXPECT_EQ(descriptor(modulatorParam(slot, ModulatorSetting{s})).key, key);
    }
  }
}

TEST(ModulatorValue, WaveShapes) {
  // The expected values follow from the phase, the fractional part of rate times t. Saw at rate 4
  // and t 0.1875 has phase 0.75, and 2 * 0.75 - 1 = 0.5. Negative times wrap upward: t -0.25 is
  // phase 0.75, which puts the square in its low half.
  struct Case {
    ModulatorShape shape;
    double rate, t;
    float expected;
  } cases[] = {
      {ModulatorShape::Sine, 1, 0.25, 1},       {ModulatorShape::Sine, 2, 0.375, -1},
      {ModulatorShape::Triangle, 1, 0, -1},     {ModulatorShape::Triangle, 1, 0.25, 0},
      {ModulatorShape::Triangle, 1, 0.5, 1},    {ModulatorShape::Triangle, 1, 0.75, 0},
      {ModulatorShape::Triangle, 1, -0.25, 0},  {ModulatorShape::Saw, 1, 0, -1},
      {ModulatorShape::Saw, 1, 0.5, 0},         {ModulatorShape::Saw, 4, 0.1875, 0.5},
      {ModulatorShape::Square, 1, 0.25, 1},     {ModulatorShape::Square, 1, 0.75, -1},
      {ModulatorShape::Square, 1, -0.25, -1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(modulatorValue(static_cast<int>(c.shape), c.rate, c.t, 81), c.expected, 1e-6)
        << static_cast<int>(c.shape) << " at " << c.t;
  }
}

TEST(ModulatorValue, SampleAndHoldAndDriftFollowTheHashedSequence) {
  constexpr int kSH = static_cast<int>(ModulatorShape::SampleAndHold);
  constexpr int kDrift = static_cast<int>(ModulatorShape::Drift);
  // With rate 1, `a` is the time in cycles and its floor picks the held value. 0.0 and 0.99 share
  // cycle 0 while 1.0 starts the next. -0.5 belongs to cycle -1; rounding toward zero would
  // wrongly repeat cycle 0's value. The last row shows that another seed gives another sequence.
  struct Case {
    std::uint32_t seed;
    double a;
    double expected;
  } cases[] = {
      {81, 0.0, 0.0981141908496157},   {81, 0.99, 0.0981141908496157},
      {81, 1.0, 0.0219004806092018},   {81, -0.5, -0.4226864480609329},
      {81, 5.5, 0.7045387732561952},   {167, 0.2, -0.5027007293784636},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(modulatorValue(kSH, 1, c.a, c.seed), c.expected, 1e-6) << c.seed << " " << c.a;
  }
  // Drift starts each cycle at the held value and eases into the next one.
  EXPECT_NEAR(modulatorValue(kDrift, 1, 0.0, 81), 0.0981141908496157, 1e-6);
  // The easing is symmetric, so half way through the cycle it gives the mean of the two held
  // values, about 0.0600.
  EXPECT_NEAR(modulatorValue(kDrift, 1, 0.5, 81), (0.0981141908496157 + 0.0219004806092018) / 2,
              1e-6);
  EXPECT_NEAR(modulatorValue(kDrift, 1, 0.999999, 81), 0.0219004806092018, 1e-5);
  // A shape number outside the known range behaves as Drift, and a time that is not a number gives
  // 0, so it cannot spread into the look.
  EXPECT_EQ(modulatorValue(99, 1, 0.5, 81), modulatorValue(kDrift, 1, 0.5, 81));
  EXPECT_EQ(modulatorValue(0, 1, std::nan(""), 81), 0.0f);
}

TEST(ApplyModulation, InactiveModulatorsLeaveTheLookAlone) {
  CRTParameters base;
  // Above the default of 1, so a swing in either direction would show instead of being hidden by
  // the clamp at the lower end.
  base.drive = 2;
  struct Case {
    const char* name;
    int target;
    double depth;
    bool enabled;
  } cases[] = {{"depth 0", 1, 0, true}, {"target off", 0, 1, true}, {"switched off", 1, 1, false}};
  // Each case breaks one of the three conditions a modulator needs, a target, a nonzero depth and
  // being enabled, and leaves the other two met.
  for (const Case& c : cases) {
    CRTParameters look = base;
    patch(look, 0, ParamId::drive, ModulatorShape::Square, 1, c.depth);
    // These overwrite what `patch` has just stored, so they must come after it.
    look.mod1Target = c.target;
    look.mod1Enabled = c.enabled;
    EXPECT_FALSE(isModulated(look)) << c.name;
    // Compares the whole look, so a change to the modulator settings would fail as well as a
    // change to `drive`.
    EXPECT_EQ(applyModulation(look, 0.1, nullptr), look) << c.name;
  }
}

TEST(ApplyModulation, SwingsAndWraps) {
  // A wave at depth 1 moves `drive` by half of its range, 1.5: the peak takes 1 to 2.5, and the
  // trough would reach -0.5 but clamps to 1. Burst phase is an angle and wraps instead: depth 1/6
  // of 180 degrees is 30, so 350 becomes 380 and then 20, and 10 becomes -20 and then 340.
  struct Case {
    const char* name;
    ParamId p;
    double start;
    ModulatorShape shape;
    double depth;
    double t;
    double expected;
  } cases[] = {
      {"sine peak on drive", ParamId::drive, 1, ModulatorShape::Sine, 1, 0.25, 2.5},
      {"sine trough clamps", ParamId::drive, 1, ModulatorShape::Sine, 1, 0.75, 1},
      {"flicker up", ParamId::flicker, 0.3, ModulatorShape::Sine, 1, 0.25, 0.45},
      {"flicker down", ParamId::flicker, 0.3, ModulatorShape::Sine, 1, 0.75, 0.15},
      {"burst phase wraps", ParamId::burstPhase, 350, ModulatorShape::Square, 1.0 / 6, 0.1, 20},
      {"burst phase below 0", ParamId::burstPhase, 10, ModulatorShape::Square, 1.0 / 6, 0.6, 340},
  };
  for (const Case& c : cases) {
    CRTParameters look;
    setValue(look, c.p, c.start);
    patch(look, 0, c.p, c.shape, 1, c.depth);
    EXPECT_NEAR(getValue(applyModulation(look, c.t, nullptr), c.p), c.expected, 1e-4) << c.name;
  }
}

TEST(ApplyModulation, ModulatorsReadTheLookAsModulatedSoFar) {
  // Modulator 1 opens modulator 2's depth in the same pass.
  CRTParameters forward;
  patch(forward, 0, ParamId::mod2Depth, ModulatorShape::Square, 1, 0.5);
  // Depth 0 here means the modulator is idle until modulator 1 has run. Deciding which slots are
  // active before the pass would skip it.
  patch(forward, 1, ParamId::drive, ModulatorShape::Square, 1, 0);
  const CRTParameters f = applyModulation(forward, 0.1, nullptr);
  EXPECT_FLOAT_EQ(f.mod2Depth, 0.5f);
  // The opened depth of 0.5 times 1.5 adds 0.75 to the default 1.
  EXPECT_FLOAT_EQ(f.drive, 1.75f);

  // Modulator 2 opening modulator 1 only shows in the result.
  CRTParameters backward;
  patch(backward, 0, ParamId::drive, ModulatorShape::Square, 1, 0);
  patch(backward, 1, ParamId::mod1Depth, ModulatorShape::Square, 1, 0.5);
  const CRTParameters b = applyModulation(backward, 0.1, nullptr);
  EXPECT_FLOAT_EQ(b.mod1Depth, 0.5f);
  // Modulator 1 had already run at depth 0 when modulator 2 raised that depth, so `drive` stays at
  // its default.
  EXPECT_FLOAT_EQ(b.drive, 1.0f);
}

TEST(ApplyModulation, ModulatorsOnOneDestinationAddUp) {
  CRTParameters look;
  patch(look, 0, ParamId::drive, ModulatorShape::Square, 1, 0.2);
  // Slots 0 and 3 leave a gap of unused modulators between them. The offsets 0.3 and 0.45 add up
  // to 0.75, giving 1.75.
  patch(look, 3, ParamId::drive, ModulatorShape::Square, 1, 0.3);
  EXPECT_FLOAT_EQ(applyModulation(look, 0.1, nullptr).drive, 1.75f);
}

TEST(ApplyModulation, PerLineDestinationsAreLeftToLineModulation) {
  CRTParameters look;
  look.flicker = 0.3f;
  patch(look, 0, ParamId::drive, ModulatorShape::Square, 1, 1);
  patch(look, 1, ParamId::flicker, ModulatorShape::Square, 1, 1);
  look.mod1Line = true;
  look.mod2Line = true;  // flicker has no line channel: applied to the frame
  const CRTParameters r = applyModulation(look, 0.1, nullptr);
  // Applied to the frame, the full depth would have given 2.5. The value stays at 1 because line
  // modulation handles it separately.
  EXPECT_FLOAT_EQ(r.drive, 1.0f);
  EXPECT_FLOAT_EQ(r.flicker, 0.45f);
  // A per-line target still counts as modulated, although the frame value does not move.
  EXPECT_TRUE(modulates(look, ParamId::drive));
}

TEST(ApplyModulation, SampleAndHoldRepeatsPerSlot) {
  auto sequence = [](int slot) {
    CRTParameters look;
    // The middle of the range from 1 to 4. A full swing of 1.5 just reaches both ends, so clamping
    // cannot make different held values look equal.
    look.drive = 2.5f;
    patch(look, slot, ParamId::drive, ModulatorShape::SampleAndHold, 2, 1);
    std::vector<float> values;
    for (int k = 0; k < 8; ++k) {
      // Rate 2 makes each hold last half a second, so the samples at 0.1 and 0.4 into it must
      // agree exactly. Eight steps cover eight holds.
      const float a = applyModulation(look, 0.5 * k + 0.1, nullptr).drive;
      const float b = applyModulation(look, 0.5 * k + 0.4, nullptr).drive;
      EXPECT_EQ(a, b) << "held within a half second";
      values.push_back(a);
    }
    return values;
  };
  const auto slot1 = sequence(0);
  // The same slot repeats its sequence on every run, while another slot gets a different one, so
  // modulators with equal settings do not move in lockstep.
  EXPECT_EQ(sequence(0), slot1);
  EXPECT_NE(sequence(1), slot1);
  EXPECT_NE(slot1[0], slot1[1]);
}

TEST(ApplyModulation, AllocatesNothingForWaves) {
  CRTParameters source;
  patch(source, 0, ParamId::hue, ModulatorShape::Drift, 0.7, 0.4);
  CRTParameters look;
  patch(look, 0, ParamId::drive, ModulatorShape::Sine, 1, 0.5);
  patch(look, 1, ParamId::mod1Depth, ModulatorShape::SampleAndHold, 3, 0.2);
  setGlobalModulation(look, source);
  // Stops the test here if the global block was not stored, because the count below would then
  // leave out the global pass.
  ASSERT_TRUE(look.carriesGlobalModulation);
  // Read after all setup, so that only `applyModulation` lies between the two readings.
  const long before = allocationCount();
  const CRTParameters r = applyModulation(look, 1.3, nullptr);
  EXPECT_EQ(allocationCount() - before, 0);
  // Only the global Drift targets `hue`, so a changed value proves that the measured call really
  // ran the global pass.
  EXPECT_NE(r.hue, look.hue);
}

TEST(GlobalModulation, StoresRowsAndNeverTargetsModulatorSettings) {
  CRTParameters source;
  patch(source, 0, ParamId::drive, ModulatorShape::Triangle, 3, 0.25);
  patch(source, 2, ParamId::mod1Rate, ModulatorShape::Sine, 1, 1);
  source.mod1BPM = 90;
  CRTParameters look;
  setGlobalModulation(look, source);
  EXPECT_TRUE(look.carriesGlobalModulation);
  // The block is indexed by slot and then by setting, and holds every value as a float, including
  // choices and switches.
  const float* row = look.globalModulation[0];
  EXPECT_EQ(row[static_cast<int>(S::Target)], 1);
  EXPECT_EQ(row[static_cast<int>(S::Shape)], 1);
  EXPECT_EQ(row[static_cast<int>(S::Rate)], 3);
  EXPECT_EQ(row[static_cast<int>(S::Depth)], 0.25f);
  // `patch` never wrote Enabled or Division, so these two show that defaults are stored along with
  // the values that were set.
  EXPECT_EQ(row[static_cast<int>(S::Enabled)], 1);
  EXPECT_EQ(row[static_cast<int>(S::BPM)], 90);
  EXPECT_EQ(row[static_cast<int>(S::Division)], 3);
  // The third modulator aimed at a modulator setting. Its stored target becomes 0, which switches
  // it off, while the first row is kept.
  EXPECT_EQ(look.globalModulation[2][static_cast<int>(S::Target)], 0);

  // Only modulator-setting targets: nothing is left to carry.
  CRTParameters onlySettings;
  patch(onlySettings, 2, ParamId::mod1Rate, ModulatorShape::Sine, 1, 1);
  CRTParameters other;
  setGlobalModulation(other, onlySettings);
  EXPECT_FALSE(other.carriesGlobalModulation);
}

TEST(GlobalModulation, ActsAfterTheOwnModulatorsAndKeepsTheLooksSettings) {
  CRTParameters source;
  patch(source, 0, ParamId::drive, ModulatorShape::Square, 1, 0.5);
  CRTParameters look;
  patch(look, 0, ParamId::drive, ModulatorShape::Square, 1, 0.2);
  look.mod1Scroll = 3;
  setGlobalModulation(look, source);
  const CRTParameters r = applyModulation(look, 0.1, nullptr);
  // The default 1, plus 0.2 * 1.5 from the look's own modulator, plus 0.5 * 1.5 from the global
  // one, makes 2.05.
  EXPECT_FLOAT_EQ(r.drive, 1 + 0.3f + 0.75f);
  // Both modulators use slot 0, yet the result must keep the look's own depth and scroll and not
  // pick up the global depth of 0.5.
  EXPECT_FLOAT_EQ(r.mod1Depth, 0.2f);
  EXPECT_FLOAT_EQ(r.mod1Scroll, 3.0f);
  EXPECT_TRUE(r.carriesGlobalModulation);
  // Compares the raw bytes: applying the block must hand it on unchanged.
  EXPECT_EQ(std::memcmp(r.globalModulation, look.globalModulation, sizeof look.globalModulation),
            0);

  // The same block without the flag does nothing.
  CRTParameters unflagged = look;
  // The flag alone decides whether the block counts. With it cleared, only the look's own 0.3 is
  // added.
  unflagged.carriesGlobalModulation = false;
  EXPECT_FLOAT_EQ(applyModulation(unflagged, 0.1, nullptr).drive, 1.3f);
  EXPECT_FALSE(modulates(unflagged, ParamId::hue));
}

TEST(GlobalModulation, CountsForIsModulatedAndModulates) {
  CRTParameters source;
  patch(source, 5, ParamId::snow, ModulatorShape::Saw, 1, -0.4);
  // Slot 5 is modulator 6, so the per-line switch set here belongs to the row patched above.
  source.mod6Line = true;
  CRTParameters look;
  EXPECT_FALSE(isModulated(look));
  setGlobalModulation(look, source);
  EXPECT_TRUE(isModulated(look));
  EXPECT_TRUE(modulates(look, ParamId::snow));
  EXPECT_FALSE(modulates(look, ParamId::drive));

  // Turns the stored block back into an ordinary look with the modulators in its `mod` fields.
  // That look carries no block of its own.
  const CRTParameters g = globalParameters(look);
  EXPECT_FALSE(g.carriesGlobalModulation);
  EXPECT_EQ(g.mod6Target, destinationOf(ParamId::snow));
  EXPECT_TRUE(g.mod6Line);
  EXPECT_FLOAT_EQ(g.mod6Depth, -0.4f);

  CRTParameters copy;
  // Modulator settings count as settings, so they must arrive in the default look.
  copySettings(copy, g);
  EXPECT_EQ(copy.mod6Target, g.mod6Target);
  EXPECT_FLOAT_EQ(copy.mod6Depth, g.mod6Depth);
}

TEST(ModulationBounds, WidenEachModulatedParameter) {
  // A wave widens both ways by depth times half the range: `drive` 2 at depth 0.5 spans 2 plus and
  // minus 0.75. Audio pushes only in the direction of the depth and over the full range of 3, so
  // 2.5 at -0.4 reaches down to 1.3 and never above 2.5. A wrapping angle takes its whole circle
  // even at depth 0.01, since it may cross the seam.
  struct Case {
    const char* name;
    ParamId p;
    double start;
    ModulatorShape shape;
    double depth;
    double low, high;
  } cases[] = {
      {"wave on drive", ParamId::drive, 2, ModulatorShape::Sine, 0.5, 1.25, 2.75},
      {"wave clamps", ParamId::drive, 1, ModulatorShape::Saw, -0.5, 1, 1.75},
      {"flicker swing", ParamId::flicker, 0.3, ModulatorShape::Square, 1, 0.15, 0.45},
      {"audio pushes one way", ParamId::drive, 2.5, ModulatorShape::Audio, -0.4, 1.3, 2.5},
      {"audio up", ParamId::drive, 1.5, ModulatorShape::Audio, 0.5, 1.5, 3},
      {"burst phase spans the circle", ParamId::burstPhase, 90, ModulatorShape::Sine, 0.01, 0,
       360},
  };
  for (const Case& c : cases) {
    CRTParameters look;
    setValue(look, c.p, c.start);
    patch(look, 0, c.p, c.shape, 1, c.depth);
    // The same look is passed twice, so any gap between low and high comes from the modulators.
    const auto [low, high] = modulationBounds(look, look);
    EXPECT_NEAR(getValue(low, c.p), c.low, 1e-5) << c.name;
    EXPECT_NEAR(getValue(high, c.p), c.high, 1e-5) << c.name;
  }
}

TEST(ModulationBounds, SkipsPerLineAndSwitchedOffModulatorsAndFollowsGlobalOnes) {
  CRTParameters look;
  look.drive = 2;
  patch(look, 0, ParamId::drive, ModulatorShape::Sine, 1, 1);
  look.mod1Line = true;
  patch(look, 1, ParamId::hue, ModulatorShape::Sine, 1, 1);
  look.mod2Enabled = false;
  auto [low, high] = modulationBounds(look, look);
  // One modulator works per line and the other is switched off, so neither may widen anything.
  EXPECT_EQ(low, look);
  EXPECT_EQ(high, look);

  CRTParameters source;
  patch(source, 0, ParamId::saturation, ModulatorShape::Square, 1, 0.1);
  setGlobalModulation(look, source);
  // Assigns to the bindings made above, which is why they are not const.
  std::tie(low, high) = modulationBounds(look, look);
  EXPECT_NEAR(low.saturation, 1 - 0.1, 1e-6);
  EXPECT_NEAR(high.saturation, 1 + 0.1, 1e-6);
  // Only the modulated values differ in the bounds. Modulator settings and the global block's flag
  // pass through.
  EXPECT_EQ(low.mod1Target, look.mod1Target);
  EXPECT_TRUE(high.carriesGlobalModulation);
}

TEST(ModulatorAudio, ReadsTheModulatorsListener) {
  const AudioTrack track = steadyTrack(0.6f, 3);
  CRTParameters look;
  patch(look, 2, ParamId::drive, ModulatorShape::Audio, 1, 0.5);
  EXPECT_NEAR(modulatorAudio(look, 2, 1.0, &track), 0.6, 1e-6);
  // With default listener settings, the raw and the processed value of a constant level agree.
  EXPECT_NEAR(modulatorAudioRaw(look, 2, 1.0, &track), 0.6, 1e-6);
  EXPECT_EQ(modulatorAudio(look, 2, 1.0, nullptr), 0.0);
  // The first slot numbers outside the valid 0 to 7 on either side give silence, as a missing
  // track does.
  for (int slot : {-1, 8}) {
    EXPECT_EQ(modulatorAudio(look, slot, 1.0, &track), 0.0) << slot;
    EXPECT_EQ(modulatorAudioRaw(look, slot, 1.0, &track), 0.0) << slot;
  }
  look.mod3Enabled = false;
  EXPECT_EQ(modulatorAudio(look, 2, 1.0, &track), 0.0);
}

TEST(ModulatorAudio, DrivesTheDestinationInTheDepthsDirection) {
  const AudioTrack track = steadyTrack(0.6f, 3);
  CRTParameters up;
  patch(up, 0, ParamId::drive, ModulatorShape::Audio, 1, 0.5);
  // Audio runs from 0 to 1, while a wave runs from -1 to 1, hence the factor 2: depth 0.5 gives
  // 0.75 for a wave and 1.5 for full audio. A level of 0.6 then adds 0.9.
  EXPECT_NEAR(applyModulation(up, 1.0, &track).drive, 1 + 2 * 0.75 * 0.6, 1e-5);
  EXPECT_FLOAT_EQ(applyModulation(up, 1.0, nullptr).drive, 1.0f);

  CRTParameters down;
  // The top of the range, which leaves room for the downward push to 3.1.
  down.drive = 4;
  patch(down, 0, ParamId::drive, ModulatorShape::Audio, 1, -0.5);
  EXPECT_NEAR(applyModulation(down, 1.0, &track).drive, 4 - 2 * 0.75 * 0.6, 1e-5);
}

}  // namespace
}  // namespace orvelune
