// The creative stages' kernels whose arithmetic is ours: each checked for
// the physical behaviour it stands for, on small pictures, with the records
// planning makes for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "kernel_harness.h"
#include "pipeline_features.h"
#include "test_pictures.h"

namespace orvelune::gpu::testing {
namespace {

// Runs one compute kernel at a time on small pictures and compares what it writes with values
// worked out on the CPU. Each test sets a look, has the planning helpers turn it into the kernel's
// record, then replaces the grid size, and in places other fields, with the numbers its
// expectations rest on. The fixture's apply uploads the picture to texture 0, binds a blank output
// at texture 1 and reads that output back. Grid fields have to agree with the picture's size,
// because periods and block sizes are counted in its samples.
constexpr std::uint32_t kW = 160, kH = 120;

Picture grey(float v, std::uint32_t w = kW, std::uint32_t h = kH) {
  Picture p(w, h, v);
  for (std::size_t i = 3; i < p.pixels.size(); i += 4) p.pixels[i] = 1.0f;
  return p;
}

class CreativeKernels : public KernelTest {
 protected:
  // The output takes the input's size, but the thread counts do not follow it: a caller with
  // another picture size, or a kernel that runs one thread per line, must pass its own. A failed
  // run is reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
  Picture apply(const char* kernel, const Picture& in, const Bindings& extra = {},
                std::uint32_t threadsX = kW, std::uint32_t threadsY = kH) {
    Bindings b = extra;
    const TextureHandle out = blank(in.width, in.height);
    b.texture(0, upload(in)).texture(1, out);
    EXPECT_TRUE(run(kernel, b, threadsX, threadsY));
    return download(out);
  }
  template <class Record>
  Picture apply(const char* kernel, const Picture& in, const Record& r, Bindings extra = {},
                std::uint32_t threadsX = kW, std::uint32_t threadsY = kH) {
    extra.record(0, r);
    return apply(kernel, in, extra, threadsX, threadsY);
  }
  // The synthesiser without Source B, which the chain stands in for with
  // the picture itself.
  Picture synth(const Picture& in, const SynthUniforms& u) {
    return apply("videoSynth", in, u, Bindings{}.texture(15, upload(in)));
  }
};

// ---- synthesiser and keyer -------------------------------------------------

SynthUniforms synthOf(const CRTParameters& look) {
  SynthUniforms u = plannedRecord(look, &FramePlan::synthOn, &FramePlan::synth);
  // Frequencies count cycles across the grid, so its width must be the picture's 160 for 8 cycles
  // to come out 20 samples long.
  u.gridWidth = kW;
  u.gridHeight = kH;
  return u;
}

// The input is noise so that any trace of it left at full mix would break the repeat. A flat
// output, or bars at twice the frequency, would also repeat every 20 samples, so the test asks as
// well for a difference at half a period and a real range of brightness.
TEST_F(CreativeKernels, SynthBarsRepeatAtTheirFrequency) {
  for (const int wave : {0, 1, 2, 3}) {
    SCOPED_TRACE(wave);
    CRTParameters look;
    look.synthMix = 1.0f;
    look.synthShape = 0;  // bars
    look.synthWave = wave;
    look.synthFreq = 8.0f;  // a period of 20 samples across 160
    const Picture out = synth(noisePicture(kW, kH, 20), synthOf(look));
    float lo = 1e9f, hi = -1e9f, halfPeriodDifference = 0.0f;
    for (std::uint32_t y = 0; y + 1 < kH; y += 7) {
      for (std::uint32_t x = 0; x + 20 < kW; ++x) {
        for (int c = 0; c < 3; ++c) {
          EXPECT_NEAR(out.at(x + 20, y)[c], out.at(x, y)[c], 1e-4f) << x << ", " << y;
          halfPeriodDifference = std::max(halfPeriodDifference, std::fabs(out.at(x + 10, y)[c] - out.at(x, y)[c]));
        }
        lo = std::min(lo, out.at(x, y)[1]);
        hi = std::max(hi, out.at(x, y)[1]);
        EXPECT_NEAR(out.at(x, y + 1)[1], out.at(x, y)[1], 1e-5f);  // bars are upright
      }
    }
    EXPECT_GT(hi - lo, 0.3f);
    EXPECT_GT(halfPeriodDifference, 0.3f);
  }
}

TEST_F(CreativeKernels, SynthPatternFollowsThePicturesLuma) {
  CRTParameters look;
  look.synthMix = 1.0f;
  look.synthFreq = 8.0f;
  look.synthLumaFM = 0.125f;  // 4 × 0.125 cycles per unit of luma
  const SynthUniforms u = synthOf(look);
  // Half a unit of luma pushes the bars a quarter cycle: five samples.
  const Picture dark = synth(grey(0.2f), u);
  const Picture bright = synth(grey(0.7f), u);
  // More luma advances the phase, so the bright picture already shows at x what the dark one
  // reaches at x + 5.
  for (std::uint32_t x = 0; x + 5 < kW; ++x) {
    EXPECT_NEAR(bright.at(x, 50)[2], dark.at(x + 5, 50)[2], 1e-4f) << x;
  }
}

TEST_F(CreativeKernels, KeyerReadsSourceBAtTexture15) {
  // Source B: white on the left half, dark on the right.
  const Picture b = rectanglePicture(kW, kH, 0, 0, kW / 2, kH, 0.9f, 0.1f);
  const Picture picture = grey(0.4f);
  // Mode 8 takes the key from Source B, whose 0.9 and 0.1 lie either side of the level 0.3, so
  // only the left half is replaced. Mode 1 takes it from the picture's own luma, 0.4 everywhere,
  // so both halves are replaced. Fill 0 is black, fill 4 Source B.
  const struct {
    const char* name;
    int keyMode, keyFill;
    u32 hasFill;
    bool leftFromB, rightFromB;
  } cases[] = {
      {"keyed by Source B, filled with black", 8, 0, 1, false, false},
      {"keyed by luma, filled with Source B", 1, 4, 1, true, true},
      {"keyed by Source B, filled with it", 8, 4, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRTParameters look;
    look.keyMode = c.keyMode;
    look.keyFill = c.keyFill;
    look.keyLevel = 0.3f;
    look.keySoft = 0.01f;
    SynthUniforms u = synthOf(look);
    // The plan is made from the look alone, so whether there is a fill picture is written into the
    // record here.
    u.hasFill = c.hasFill;
    const Picture out = apply("videoSynth", picture, u, Bindings{}.texture(15, upload(b)));
    const float left = out.at(20, 60)[1], right = out.at(140, 60)[1];
    if (c.keyMode == 8) {
      EXPECT_EQ(right, 0.4f);  // not keyed: the picture
      EXPECT_NEAR(left, c.leftFromB ? 0.9f : 0.0f, 1e-5f);
    } else {
      EXPECT_NEAR(left, 0.9f, 1e-5f);
      EXPECT_NEAR(right, 0.1f, 1e-5f);
    }
  }
}

// Luma 0.6 is above the level 0.3, so the whole picture is keyed. The synth helper binds the
// picture itself at texture 15, so a kernel that ignored hasFill would give 0.6 back instead of
// the matte's colour.
TEST_F(CreativeKernels, KeyerWithoutSourceBFillsWithTheMatte) {
  CRTParameters look;
  look.keyMode = 1;
  look.keyFill = 4;
  look.keyLevel = 0.3f;
  SynthUniforms u = synthOf(look);
  u.hasFill = 0;
  const Picture out = synth(grey(0.6f), u);
  const float hue = u.keyMatteHue, s = u.keyMatteSaturation, v = u.keyMatteValue;
  // The matte's green channel, for a hue of -120 degrees (blue) as planned.
  ASSERT_NEAR(hue, -1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(out.at(80, 60)[1], v * (1 - s), 1e-4f);
  EXPECT_NEAR(out.at(80, 60)[2], v, 1e-4f);
}

// ---- FM link ---------------------------------------------------------------

FmUniforms fmOf(const CRTParameters& look) {
  FmUniforms u = plannedRecord(look, &FramePlan::fmOn, &FramePlan::fm);
  u.gridWidth = kW;
  u.lines = kH;
  return u;
}

// On a level picture the carrier's phase grows by carrier + deviation × level radians a sample:
// 0.6 + 0.5 × 0.25 = 0.725 for the darker level, 0.975 for the brighter. The output is the level
// times 1 + cos of that phase, shifted by an offset that also depends on the level.
TEST_F(CreativeKernels, FmCarrierRunsFasterOnBrighterPicture) {
  CRTParameters look;
  look.fmMod = 1.0f;
  look.fmColorMode = 0;
  look.fmLowpass1 = false;
  look.fmLowpass = 1.0f;  // an ideal link
  FmUniforms u = fmOf(look);
  u.carrier = 0.6f;
  u.deviation = 0.5f;
  u.inverseDeviation = 2.0f;
  u.demodPole = 1.0f;
  u.windowLow = -1.0f;
  for (const float level : {0.25f, 0.75f}) {
    SCOPED_TRACE(level);
    // This kernel is dispatched with one thread per line, 120 × 1, and each thread writes its
    // whole line.
    const Picture out = apply("fmModulate", grey(level), u, {}, kH, 1);
    const float step = u.carrier + u.deviation * level;
    for (std::uint32_t x = 0; x < kW; ++x) {
      const float expected = level * (1.0f + std::cos(step * x + 6.2831853f * u.amplitude * level));
      EXPECT_NEAR(out.at(x, 33)[0], expected, 2e-3f) << x;
    }
  }
}

TEST_F(CreativeKernels, FmLowpassDullsTheFastCarrierAndStreaksAlongTheLine) {
  CRTParameters look;
  look.fmMod = 1.0f;
  look.fmColorMode = 0;
  look.fmLowpass1 = false;
  look.fmLowpass = 0.4f;
  FmUniforms u = fmOf(look);
  u.carrier = 0.5f;
  u.deviation = 1.2f;
  u.inverseDeviation = 1.0f / 1.2f;
  u.adjustablePole = 0.5f;
  u.windowLow = -1.0f;
  // Dark on the left, bright on the right.
  const Picture edge = rectanglePicture(kW, kH, 80, 0, kW, kH, 0.9f, 0.1f);
  // Measures the largest departure from the level as a share of that level, so that halves at 0.9
  // and 0.1 can be compared. The ranges passed in skip the start of the line and the samples after
  // the edge at x = 80, where the filter is still settling.
  const auto swing = [](const Picture& p, std::uint32_t from, std::uint32_t to, float level) {
    float s = 0;
    for (std::uint32_t x = from; x < to; ++x) s = std::max(s, std::fabs(p.at(x, 10)[0] / level - 1.0f));
    return s;
  };
  const Picture forward = apply("fmModulate", edge, u, {}, kH, 1);
  EXPECT_LT(swing(forward, 100, 160, 0.9f), swing(forward, 20, 70, 0.1f));
  // Sent backward, the line is the mirror image of the mirrored line sent forward.
  Picture mirrored(kW, kH);
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) std::copy_n(edge.at(kW - 1 - x, y), 4, mirrored.at(x, y));
  }
  const Picture mirroredForward = apply("fmModulate", mirrored, u, {}, kH, 1);
  u.backward = 1;
  const Picture backward = apply("fmModulate", edge, u, {}, kH, 1);
  for (std::uint32_t x = 0; x < kW; ++x) {
    ASSERT_NEAR(backward.at(x, 10)[0], mirroredForward.at(kW - 1 - x, 10)[0], 1e-4f) << x;
  }
  // A filter that treated both directions alike would pass the mirror check too, so forward and
  // backward must also differ, by more than 1 in total over the line.
  float apart = 0;
  for (std::uint32_t x = 0; x < kW; ++x) apart += std::fabs(backward.at(x, 10)[0] - forward.at(x, 10)[0]);
  EXPECT_GT(apart, 1.0f);
}

// ---- colorizer ---------------------------------------------------------------

ColorizeUniforms colorizeOf(const CRTParameters& look) {
  return plannedRecord(look, &FramePlan::colorizeOn, &FramePlan::colorize);
}

Picture lumaRamp() {
  Picture p(kW, 8);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) p.set(x, y, {x / (kW - 1.0f), x / (kW - 1.0f), x / (kW - 1.0f), 1});
  }
  return p;
}

// Four bands over 160 columns are 40 columns each: x = 5 falls in band 0, and x = 100, at luma 100
// / 159 = 0.63, in band 2.
TEST_F(CreativeKernels, ColorizerBandsSliceLumaIntoColours) {
  CRTParameters look;
  look.colorizer = 1;
  look.colorBands = 4.0f;
  look.bandSoftness = 0.0f;
  const Picture out = apply("colorize", lumaRamp(), colorizeOf(look), {}, kW, 8);
  // Colours are rounded to hundredths before they enter the set, so tiny differences within a band
  // do not count as new colours.
  std::set<std::array<long, 3>> colours;
  for (std::uint32_t x = 0; x < kW; ++x) {
    const float* c = out.at(x, 4);
    colours.insert({std::lround(c[0] * 100), std::lround(c[1] * 100), std::lround(c[2] * 100)});
  }
  EXPECT_EQ(colours.size(), 4u);
  // Band 0 at the hue (red), band 2 half way round (cyan).
  EXPECT_NEAR(out.at(5, 4)[0], 1.0f, 1e-4f);
  EXPECT_NEAR(out.at(100, 4)[0], 0.0f, 1e-4f);
  EXPECT_NEAR(out.at(100, 4)[2], 1.0f, 1e-4f);
}

TEST_F(CreativeKernels, ColorizerInvertsAndMapsTheCustomGradient) {
  CRTParameters inverted;
  inverted.invert = true;
  const Picture negative = apply("colorize", lumaRamp(), colorizeOf(inverted), {}, kW, 8);
  EXPECT_NEAR(negative.at(0, 4)[1], 1.0f, 1e-5f);
  EXPECT_NEAR(negative.at(kW - 1, 4)[1], 0.0f, 1e-5f);

  CRTParameters custom;
  custom.colorizer = 5;
  custom.colorizerGradientCount = 1;  // three stops: black, then 0.33 cyan, 0.67 magenta
  custom.colorizerGradient2Position = 0.67f;
  // A hue of -60 degrees is 300, magenta. Luma 1 at the right end lies past this stop at 0.67, so
  // the last colour has to hold.
  custom.colorizerGradient2Hue = -60.0f;
  custom.colorizerGradient2Saturation = 1.0f;
  const ColorizeUniforms u = colorizeOf(custom);
  ASSERT_EQ(u.gradient.count, 3u);
  const Picture out = apply("colorize", lumaRamp(), u, {}, kW, 8);
  EXPECT_NEAR(out.at(0, 4)[0], 0.0f, 1e-4f);  // the first stop, black
  const float* end = out.at(kW - 1, 4);       // past the last stop: magenta
  EXPECT_NEAR(end[0], 1.0f, 1e-4f);
  EXPECT_NEAR(end[1], 0.0f, 1e-4f);
  EXPECT_NEAR(end[2], 1.0f, 1e-4f);
}

// ---- pixelate ------------------------------------------------------------------

// A pixelate look's record on the test grid.
PixelateUniforms pixelateOnTheGrid() {
  CRTParameters look;
  look.pixelate = 1.0f;
  PixelateUniforms u = smallPlan(look).pixelate;
  u.gridWidth = kW;
  u.lines = kH;
  return u;
}

// Checks evenness within a block, not the colour chosen: each pixel must equal its block's
// top-left pixel exactly, so (21, 10) is compared with (16, 8). The blocks tile the grid without
// remainder, 20 × 15.
TEST_F(CreativeKernels, PixelateFillsEachBlock) {
  PixelateUniforms u = pixelateOnTheGrid();
  u.cellHeight = 8.0f / kH;  // square 8 × 8 blocks on this 4:3 grid
  u.aspect = 4.0f / 3.0f;
  u.blockAspect = 1.0f;
  const Picture in = noisePicture(kW, kH, 21);
  for (const u32 sampling : {0u, 1u}) {
    SCOPED_TRACE(sampling);
    u.sampling = sampling;
    const Picture out = apply("pixelateSource", in, u, Bindings{}.texture(3, blank(1, 1)));
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        EXPECT_EQ(out.at(x, y)[1], out.at(x - x % 8, y - y % 8)[1]);
      }
    }
  }
}

TEST_F(CreativeKernels, PixelateMasksFollowEdgesAndCoverage) {
  PixelateUniforms u = pixelateOnTheGrid();
  const Picture flat = grey(0.5f);
  const Picture texture = noisePicture(kW, kH, 22);
  const struct {
    const char* name;
    u32 mask;
    float coverage;
    const Picture* in;
    bool changes;
  } cases[] = {
      {"edges of a flat picture", 1, 0.5f, &flat, false},
      {"noise covering nothing", 2, 0.0f, &texture, false},
      {"noise covering everything", 2, 1.0f, &texture, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    u.mask = c.mask;
    u.coverage = c.coverage;
    const Picture out = apply("pixelateSource", *c.in, u, Bindings{}.texture(3, blank(1, 1)));
    std::size_t changed = 0;
    for (std::size_t i = 0; i < out.pixels.size(); ++i) changed += out.pixels[i] != c.in->pixels[i];
    EXPECT_EQ(changed > out.pixels.size() / 2, c.changes) << changed;
  }
}

// A block can be worked out by each of its pixels, which the 1 × 1 texture at index 3 leads to, or
// once by pixelateCells, whose texture pixelateSource then reads at that index. Both ways must
// agree exactly, also in the cut-off blocks at the borders: 120 / 7 is 17.1 rows of them.
TEST_F(CreativeKernels, PixelateCellsHoldWhatEachBlocksPixelsWorkOut) {
  PixelateUniforms u = pixelateOnTheGrid();
  u.cellHeight = 7.0f / kH;  // blocks that do not tile the picture exactly
  u.blockAspect = 1.3f;
  u.coverage = 0.5f;
  const Picture in = noisePicture(kW, kH, 23);
  // The size is taken once for all cases, so it must not depend on the sampling or mask set later.
  const auto cells = pixelateCells(u);
  ASSERT_TRUE(cells);
  const struct {
    const char* name;
    u32 sampling, mask;
  } cases[] = {{"centres", 1, 0}, {"means", 0, 0}, {"means on edges", 0, 1}, {"centres in patches", 1, 2},
               {"means on edges and in patches", 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    u.sampling = c.sampling;
    u.mask = c.mask;
    const Picture direct = apply("pixelateSource", in, u, Bindings{}.texture(3, blank(1, 1)));
    const TextureHandle held = blank((*cells)[0], (*cells)[1]);
    ASSERT_TRUE(run("pixelateCells", Bindings{}.texture(0, upload(in)).texture(1, held).record(0, u), (*cells)[0],
                    (*cells)[1]));
    const Picture read = apply("pixelateSource", in, u, Bindings{}.texture(3, held));
    EXPECT_EQ(read.pixels, direct.pixels);
  }
}

// ---- micro distortion --------------------------------------------------------

TEST_F(CreativeKernels, DistortDisplacesOnlyInItsPatchesAndShape) {
  CRTParameters look;
  look.distort = 1.0f;
  look.distortVertical = 0.0f;
  DistortUniforms u = smallPlan(look).distort;
  u.gridWidth = kW;
  u.lines = kH;
  u.aspect = 4.0f / 3.0f;
  u.amount = 0.05f;  // up to 6 samples across this small grid
  // Each pixel holds its own coordinates, so an output value minus its position is the
  // displacement: red 53.5 at x = 50 means 3.5 samples.
  Picture ramp(kW, kH);
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) ramp.set(x, y, {float(x), float(y), 0, 1});
  }
  const auto shifts = [&](const Picture& out) {
    float most = 0, vertical = 0;
    for (std::uint32_t y = 0; y < kH; ++y) {
      // Ten columns are left out at each side, more than the largest shift of 6, so reads that run
      // off the picture do not count.
      for (std::uint32_t x = 10; x < kW - 10; ++x) {
        most = std::max(most, std::fabs(out.at(x, y)[0] - x));
        vertical = std::max(vertical, std::fabs(out.at(x, y)[1] - y));
      }
    }
    return std::pair{most, vertical};
  };
  u.coverage = 0.0f;
  EXPECT_EQ(shifts(apply("microDistort", ramp, u)).first, 0.0f);
  u.coverage = 1.0f;
  const auto [most, vertical] = shifts(apply("microDistort", ramp, u));
  EXPECT_GT(most, 0.5f);
  EXPECT_LE(most, 0.05f * kW / u.aspect + 0.01f);
  EXPECT_LT(vertical, 1e-3f);

  u.shape = 2;  // lines: one displacement for the whole of each line
  const Picture lines = apply("microDistort", ramp, u);
  // Coverage is still 1, so no line is left out, and the shift seen at x = 20 must hold along the
  // line.
  for (std::uint32_t y = 0; y < kH; ++y) {
    const float shift = lines.at(20, y)[0] - 20;
    for (std::uint32_t x = 20; x < kW - 20; ++x) ASSERT_NEAR(lines.at(x, y)[0] - x, shift, 2e-2f) << y;
  }
}

}  // namespace
}  // namespace orvelune::gpu::testing
