/*
 * Checks the per-line offsets that modulators in line mode add to nine signal parameters.
 * lineModulation returns an interleaved array, with one group of nine values per picture line, and
 * a mask with one bit per patched channel. The tests patch modulators with patchLine, pull one
 * channel out with channel, and compare it with values worked out from the depth and the swing of
 * the destination. At full depth that swing is 1.5 for drive, 30 for hue and 0.06 for horizontal
 * hold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "orvelune/audio_track.h"
#include "orvelune/line_modulation.h"
#include "orvelune/modulation.h"

namespace orvelune {
namespace {

using S = ModulatorSetting;

int destinationOf(ParamId p) {
  const auto list = modulationDestinations();
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i] == p) return static_cast<int>(i);
  }
  return 0;
}

// Switches Line on along with the rest, so a test that wants it off has to clear it afterwards.
// Enabled and the audio settings keep their defaults.
void patchLine(CRTParameters& look, int slot, ParamId destination, ModulatorShape shape,
               double rate, double depth, double scroll = 0) {
  setValue(look, modulatorParam(slot, S::Target), destinationOf(destination));
  setValue(look, modulatorParam(slot, S::Shape), static_cast<int>(shape));
  setValue(look, modulatorParam(slot, S::Rate), rate);
  setValue(look, modulatorParam(slot, S::Depth), depth);
  setValue(look, modulatorParam(slot, S::Scroll), scroll);
  setValue(look, modulatorParam(slot, S::Line), 1);
}

std::vector<float> channel(const LineModulation& m, int c) {
  std::vector<float> values;
  // Channel c of line j sits at j * 9 + c, so channel 1 is read from positions 1, 10, 19 and so
  // on.
  for (std::size_t k = static_cast<std::size_t>(c); k < m.offsets.size(); k += kLineChannelCount) {
    values.push_back(m.offsets[k]);
  }
  return values;
}

TEST(LineChannel, NineSignalParameters) {
  const ParamId channels[] = {ParamId::hHold,      ParamId::drive,       ParamId::echoDelay,
                              ParamId::burstPhase, ParamId::crossColor,  ParamId::chromaDrive,
                              ParamId::brightness, ParamId::saturation, ParamId::hue};
  // The position is also the bit in channelMask and the place in each line's group, so reordering
  // the channels would break whatever reads the offsets.
  for (int c = 0; c < kLineChannelCount; ++c) EXPECT_EQ(lineChannel(channels[c]), c);
  EXPECT_EQ(lineChannel(ParamId::flicker), -1);
  EXPECT_EQ(lineChannel(ParamId::enabled), -1);
}

// Having nothing to do gives an empty array instead of one full of zeros. A negative line count is
// treated like zero and never reaches the allocation.
TEST(LineModulation, NothingWithoutALineModulatorOnALineChannel) {
  struct Case {
    const char* name;
    ParamId p;
    bool line;
    int count;
  } cases[] = {{"line off", ParamId::drive, false, 480},
               {"no line channel", ParamId::flicker, true, 480},
               {"no lines", ParamId::drive, true, 0},
               {"negative count", ParamId::drive, true, -4}};
  for (const Case& c : cases) {
    CRTParameters look;
    patchLine(look, 0, c.p, ModulatorShape::Sine, 2, 1);
    look.mod1Line = c.line;
    const LineModulation m = lineModulation(look, 0.3, c.count, nullptr);
    EXPECT_TRUE(m.offsets.empty()) << c.name;
    EXPECT_EQ(m.channelMask, 0u) << c.name;
  }
}

TEST(LineModulation, SineDrawsCyclesDownThePicture) {
  CRTParameters look;
  patchLine(look, 0, ParamId::drive, ModulatorShape::Sine, 2, 1);
  const LineModulation m = lineModulation(look, 0.0, 480, nullptr);
  // All nine channels get room even though one is patched; the others stay at zero, as the last
  // check shows for channel 0.
  ASSERT_EQ(m.offsets.size(), 480u * 9);
  EXPECT_EQ(m.channelMask, 1u << 1);
  const auto drive = channel(m, 1);
  EXPECT_NEAR(*std::max_element(drive.begin(), drive.end()), 1.5, 1e-3);
  EXPECT_NEAR(*std::min_element(drive.begin(), drive.end()), -1.5, 1e-3);
  // Rate means cycles per picture here, so two cycles over 480 lines repeat every 240 lines.
  for (int j = 0; j < 240; ++j) EXPECT_NEAR(drive[j], drive[j + 240], 1e-5) << j;
  EXPECT_EQ(channel(m, 0), std::vector<float>(480, 0.0f));
}

TEST(LineModulation, HorizontalHoldSwingsBySixHundredthsOfDepth) {
  CRTParameters look;
  patchLine(look, 0, ParamId::hHold, ModulatorShape::Square, 1, 0.5);
  const auto hold = channel(lineModulation(look, 0.0, 100, nullptr), 0);
  EXPECT_FLOAT_EQ(hold.front(), 0.03f);
  EXPECT_FLOAT_EQ(hold.back(), -0.03f);
}

TEST(LineModulation, ModulatorsAddOnAChannelAndSetTheirBits) {
  CRTParameters look;
  patchLine(look, 0, ParamId::drive, ModulatorShape::Square, 1, 0.2);
  patchLine(look, 1, ParamId::drive, ModulatorShape::Square, 1, 0.4);
  patchLine(look, 2, ParamId::hue, ModulatorShape::Square, 1, 0.1);
  const LineModulation m = lineModulation(look, 0.0, 10, nullptr);
  EXPECT_EQ(m.channelMask, (1u << 1) | (1u << 8));
  // Both squares are at +1 on the first line, so drive gets 1.5 * (0.2 + 0.4) = 0.9 and hue gets
  // 30 * 0.1 = 3.
  EXPECT_NEAR(channel(m, 1)[0], 0.9, 1e-6);
  EXPECT_NEAR(channel(m, 8)[0], 3, 1e-5);
}

TEST(LineModulation, ScrollMovesThePatternOverTime) {
  CRTParameters still;
  patchLine(still, 0, ParamId::saturation, ModulatorShape::Saw, 3, 1, 0);
  // Without scroll the pattern is fixed to the picture, so the results for two unrelated times
  // must match exactly.
  EXPECT_EQ(lineModulation(still, 0.0, 64, nullptr).offsets,
            lineModulation(still, 5.3, 64, nullptr).offsets);

  CRTParameters moving;
  patchLine(moving, 0, ParamId::saturation, ModulatorShape::Sine, 3, 1, 1);
  // Scroll 1 moves one cycle per second: a full second brings the sine back to where it was, and
  // half a second flips its sign.
  const auto at0 = channel(lineModulation(moving, 0.25, 64, nullptr), 7);
  const auto at1 = channel(lineModulation(moving, 1.25, 64, nullptr), 7);
  const auto atHalf = channel(lineModulation(moving, 0.75, 64, nullptr), 7);
  for (int j = 0; j < 64; ++j) {
    EXPECT_NEAR(at0[j], at1[j], 1e-4) << j;
    EXPECT_NEAR(at0[j], -atHalf[j], 1e-4) << j;
  }
}

TEST(LineModulation, AudioSpansTheRecentSoundDownThePicture) {
  // Level rises linearly over 20 s, so each line's reading tells its time.
  AudioTrack track;
  // The track holds 100 frames per second, so 2000 frames make 20 s and frame k has the level k /
  // 2000.
  track.frames.resize(2000);
  for (std::size_t k = 0; k < track.frames.size(); ++k) {
    track.frames[k][0] = static_cast<float>(k) / 2000;
  }
  struct Case {
    double rate;
    double span;
  } cases[] = {{20, 8}, {0.02, 0.05}, {2, 2}};
  const double t = 10;
  const int count = 16;
  for (const Case& c : cases) {
    CRTParameters look;
    patchLine(look, 0, ParamId::drive, ModulatorShape::Audio, c.rate, 1);
    look.mod1Smooth = 0;  // the bare reading of each frame
    const auto drive = channel(lineModulation(look, t, count, &track), 1);
    ASSERT_EQ(drive.size(), static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
      const double tj = t - c.span * (j + 0.5) / count;
      const double level = std::floor(tj / 0.01 + 1e-6) / 2000;
      // Audio at full level swings twice the depth, hence the 2 in front of drive's 1.5.
      EXPECT_NEAR(drive[j], 2 * 1.5 * level, 1e-4) << c.rate << " line " << j;
    }
  }
}

TEST(LineModulation, AudioWithoutATrackReadsSilence) {
  CRTParameters look;
  patchLine(look, 0, ParamId::drive, ModulatorShape::Audio, 1, 1);
  const LineModulation m = lineModulation(look, 4, 12, nullptr);
  EXPECT_EQ(m.offsets, std::vector<float>(12 * 9, 0.0f));
  // The bit records that a modulator is patched to the channel, not that its offsets differ from
  // zero.
  EXPECT_EQ(m.channelMask, 1u << 1);
}

TEST(LineModulation, GlobalModulatorsJoinTheOwnOnes) {
  CRTParameters source;
  patchLine(source, 0, ParamId::drive, ModulatorShape::Square, 1, 0.2);
  patchLine(source, 1, ParamId::hue, ModulatorShape::Square, 1, 0.1);

  CRTParameters onlyGlobal;
  setGlobalModulation(onlyGlobal, source);
  const LineModulation g = lineModulation(onlyGlobal, 0, 4, nullptr);
  EXPECT_EQ(g.channelMask, (1u << 1) | (1u << 8));
  EXPECT_NEAR(channel(g, 1)[0], 0.3, 1e-6);

  CRTParameters both = onlyGlobal;
  // Uses the same slots as the global modulators, which shows that the two sets add up and do not
  // replace each other: drive gets 0.3 + 0.6 = 0.9.
  patchLine(both, 0, ParamId::drive, ModulatorShape::Square, 1, 0.4);
  patchLine(both, 1, ParamId::brightness, ModulatorShape::Square, 1, 0.5);
  const LineModulation m = lineModulation(both, 0, 4, nullptr);
  EXPECT_EQ(m.channelMask, (1u << 1) | (1u << 6) | (1u << 8));
  EXPECT_NEAR(channel(m, 1)[0], 0.9, 1e-6);
  EXPECT_NEAR(channel(m, 8)[0], 3, 1e-5);
}

}  // namespace
}  // namespace orvelune
