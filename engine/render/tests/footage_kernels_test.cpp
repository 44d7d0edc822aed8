// The recording camera's kernels: the resampling to and from the camera's
// resolution against CPU references, and the camera's processing by what it
// must do to a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "kernel_harness.h"
#include "pipeline_features.h"
#include "test_pictures.h"

namespace orvelune::gpu::testing {
namespace {

// Feeds small synthetic pictures to the camera's kernels and compares the result with a reference
// computed on the CPU, or with a measured property such as the detail left in a block. A test
// takes its FootageUniforms zeroed or planned from a look, then switches off the stages it is not
// about. The fixture's run helpers upload, bind, dispatch and download, so the tests deal in
// Picture values. The block measures rest on lumaAt, whose weights add up to 1, so a grey's luma
// is its own level. referenceBlock repeats the block coding in double precision.
float lumaAt(const Picture& p, std::uint32_t x, std::uint32_t y) {
  const float* c = p.at(x, y);
  return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
}

// Mean luma of the 8 × 8 block at (bx, by), and the mean distance from it.
float blockMean(const Picture& p, std::uint32_t bx, std::uint32_t by) {
  // bx and by count blocks, not pixels: block (1, 0) covers columns 8 … 15. The whole block must
  // lie inside the picture, as nothing here clamps the coordinates.
  float sum = 0;
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) sum += lumaAt(p, bx * 8 + x, by * 8 + y);
  }
  return sum / 64;
}

// Adds up the 64 distances without dividing, which is enough for comparing one block with another.
// The level to measure from is passed in, so the same sum serves for detail about a mean and, with
// 0, for the size of a difference picture.
float blockDetail(const Picture& p, std::uint32_t bx, std::uint32_t by, float around) {
  float sum = 0;
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) sum += std::fabs(lumaAt(p, bx * 8 + x, by * 8 + y) - around);
  }
  return sum;
}

// Copies whole rows, four floats to a pixel, taking row y from row height - 1 - y. Flipping twice
// gives the original back.
Picture flipped(const Picture& p) {
  Picture out(p.width, p.height);
  for (std::uint32_t y = 0; y < p.height; ++y) {
    std::copy_n(p.at(0, p.height - 1 - y), p.width * 4, out.at(0, y));
  }
  return out;
}

// The static helpers make records and the run helpers execute one kernel each. The latter check
// with EXPECT_TRUE because an ASSERT cannot be used in a function that returns a value; after a
// failed run they still return the downloaded picture.
class FootageKernels : public KernelTest {
 protected:
  // The footage record planning makes for `look` on a source of this size.
  static FootageUniforms footageOf(const CRTParameters& look, std::uint32_t width,
                                   std::uint32_t height) {
    // The two member pointers name the plan's switch for this stage and the record that goes with
    // it.
    return plannedRecord(look, &FramePlan::footageOn, &FramePlan::footage, width, height);
  }
  // The same record working on a low picture of the source's own size.
  static FootageUniforms footageAtFullSize(const CRTParameters& look, std::uint32_t width,
                                           std::uint32_t height) {
    FootageUniforms u = footageOf(look, width, height);
    // Planning sets the camera's own resolution. Overwriting it lets a test hand a picture
    // straight to a kernel that works at low resolution, without resampling it first, while the
    // rest of the planned settings stay.
    u.lowWidth = width;
    u.lowHeight = height;
    return u;
  }

  // As the engine runs it: the chroma blocks worked out first where there
  // are any.
  // `across` is the sharpening's blur across, which the degrade pass blurs
  // down as it reads it.
  Picture runDegrade(const Picture& low, const FootageUniforms& u, const Picture* across = nullptr) {
    const TextureHandle in = upload(low);
    const TextureHandle out = blank(low.width, low.height);
    // Without a separate blur the input itself takes the blur's slot, so the binding is filled in
    // either case.
    const TextureHandle blur = across ? upload(*across) : in;
    const auto size = footageChromaBlocks(u);
    // When the record needs no chroma blocks, a single blank pixel fills slot 4. Otherwise the
    // size comes from the record, and the texture must be filled before the degrade pass reads it.
    const TextureHandle blocks = size ? blank((*size)[0], (*size)[1]) : blank(1, 1);
    if (size) {
      EXPECT_TRUE(run("footageChromaBlocks", Bindings{}.texture(0, in).texture(1, blocks).record(0, u), (*size)[0],
                      (*size)[1]));
    }
    EXPECT_TRUE(run("footageDegrade",
                    Bindings{}.texture(0, in).texture(2, blur).texture(3, in).texture(4, blocks).texture(1, out).record(0, u),
                    u.lowWidth, u.lowHeight));
    return download(out);
  }

  // Dispatched by groups, one for each 8 × 8 block, rounded up so that partial blocks at the far
  // edges are coded too: 45 × 30 pixels take 6 × 4 groups.
  Picture runCompress(const Picture& in, const FootageUniforms& u) {
    const TextureHandle out = blank(in.width, in.height);
    EXPECT_TRUE(runGroups("footageCompress", Bindings{}.texture(0, upload(in)).texture(1, out).record(0, u),
                          (in.width + 7) / 8, (in.height + 7) / 8));
    return download(out);
  }

  Picture runBlur(const Picture& in, float sigma, bool horizontal) {
    // The last field is the reach in pixels, three sigmas rounded up: sigma 1.7 gives 5.1, hence
    // 6. The fields are filled by position, so their order here must follow the record's.
    const GlowUniforms g{0.0f, sigma, horizontal ? 1u : 0u, static_cast<u32>(std::ceil(3 * sigma))};
    const TextureHandle out = blank(in.width, in.height);
    EXPECT_TRUE(run("footageSharpenBlur", Bindings{}.texture(0, upload(in)).texture(1, out).record(0, g),
                    in.width, in.height));
    return download(out);
  }
};

// Both kernels that reduce the picture to the camera's resolution: the
// reduction on its own and the capture, which reduces its input as it reads
// it (here in linear light, at the exposure of a neutral meter and below
// the sensor's knee, so that what it captures is the reduction).
TEST_F(FootageKernels, DownAveragesTheFootprintOfEachLowPixel) {
  CRTParameters vhs;
  vhs.footageCamera = 5;  // VHS camcorder: 0.55 of the width
  CRTParameters toy;
  toy.footageCamera = 8;  // toy camera: 144 lines
  // Planned for the toy camera, then forced to 16 × 16, which makes the ratios 160 / 16 = 10
  // across and 120 / 16 = 7.5 down: one whole and one fractional footprint in the same case.
  FootageUniforms tiny = footageOf(toy, 160, 120);
  tiny.lowWidth = 16;
  tiny.lowHeight = 16;
  const struct {
    const char* name;
    FootageUniforms u;
  } grids[] = {
      {"VHS camcorder", footageOf(vhs, 160, 120)},
      {"toy camera", footageOf(toy, 320, 240)},
      {"ten by seven and a half", tiny},
  };
  // One pixel of 1 stands in for the three textures at slots 3, 4 and 8, so that they leave the
  // captured picture as it is.
  const TextureHandle neutralMeter = upload(Picture(1, 1, 1.0f));
  for (const bool capturing : {false, true}) {
    for (const auto& g : grids) {
      SCOPED_TRACE(std::string(capturing ? "cameraCapture, " : "footageDown, ") + g.name);
      const FootageUniforms& u = g.u;
      // The capture gets values from 0 to 0.8, within the range where it must not bend them. The
      // plain reduction also gets values below 0 and above 1, which it has to average without
      // clipping.
      const Picture source = capturing ? noisePicture(u.sourceWidth, u.sourceHeight, 5, 0.0f, 0.8f)
                                       : noisePicture(u.sourceWidth, u.sourceHeight, 5, -0.1f, 1.2f);
      const TextureHandle out = blank(u.lowWidth, u.lowHeight);
      if (capturing) {
        CameraCaptureUniforms c{};
        c.sourceWidth = u.sourceWidth;
        c.sourceHeight = u.sourceHeight;
        c.lowWidth = u.lowWidth;
        c.lowHeight = u.lowHeight;
        c.transfer = 3;
        ASSERT_TRUE(run("cameraCapture",
                        Bindings{}.texture(0, upload(source)).texture(3, neutralMeter).texture(4, neutralMeter)
                            .texture(8, neutralMeter).texture(1, out).record(0, c),
                        u.lowWidth, u.lowHeight));
      } else {
        ASSERT_TRUE(run("footageDown", Bindings{}.texture(0, upload(source)).texture(1, out).record(0, u),
                        u.lowWidth, u.lowHeight));
      }
      const float rx = static_cast<float>(u.sourceWidth) / u.lowWidth;
      const float ry = static_cast<float>(u.sourceHeight) / u.lowHeight;
      // One tap for each source pixel the footprint spans, rounded up and limited to 16: a ratio
      // of 7.5 takes 8 taps, a ratio of 10 takes 10.
      const int nx = std::clamp(static_cast<int>(std::ceil(rx)), 1, 16);
      const int ny = std::clamp(static_cast<int>(std::ceil(ry)), 1, 16);
      Picture expected(u.lowWidth, u.lowHeight);
      for (std::uint32_t y = 0; y < u.lowHeight; ++y) {
        for (std::uint32_t x = 0; x < u.lowWidth; ++x) {
          std::array<float, 4> sum{0, 0, 0, 1};
          for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
              // The taps are spread evenly over the footprint and each reads the nearest pixel. At
              // ratio 7.5, row 0 has its taps at 0.47, 1.41 … 7.03 and reads rows 0 … 7; the first
              // tap of row 1 falls at 7.97 and reads row 7 again, so neighbours share the pixel on
              // their border.
              const float sx = (x + (i + 0.5f) / nx) * rx, sy = (y + (j + 0.5f) / ny) * ry;
              const auto s = source.clamped(static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy)));
              for (int k = 0; k < 3; ++k) sum[k] += s[k] / static_cast<float>(nx * ny);
            }
          }
          expected.set(x, y, sum);
        }
      }
      expectNear(download(out), expected, 1e-4f);
    }
  }
}

// 37 × 29 does not divide 160 × 120, so the low pixels are repeated an uneven number of times and
// a wrong rounding would show.
TEST_F(FootageKernels, UpRepeatsEachLowPixel) {
  FootageUniforms u{};
  u.sourceWidth = 160;
  u.sourceHeight = 120;
  u.lowWidth = 37;
  u.lowHeight = 29;
  Picture low = noisePicture(37, 29, 6, 0.0f, 1.0f);
  for (std::size_t i = 3; i < low.pixels.size(); i += 4) low.pixels[i] = 0.5f;  // alpha travels too
  const TextureHandle out = blank(160, 120);
  ASSERT_TRUE(run("footageUp", Bindings{}.texture(0, upload(low)).texture(1, out).record(0, u), 160, 120));
  Picture expected(160, 120);
  for (std::uint32_t y = 0; y < 120; ++y) {
    for (std::uint32_t x = 0; x < 160; ++x) {
      // Integer division picks the low pixel: columns 0 … 4 read column 0, and column 5 gives 185
      // / 160 = 1. The last column gives 5883 / 160 = 36, the last one there is.
      const float* c = low.at(std::min(37 * x / 160, 36u), std::min(29 * y / 120, 28u));
      expected.set(x, y, {c[0], c[1], c[2], c[3]});
    }
  }
  expectNear(download(out), expected, 1e-4f);
}

TEST_F(FootageKernels, SharpenBlurIsAGaussianAlongOneAxis) {
  const Picture in = noisePicture(40, 30, 7);
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    const float sigma = 1.7f;
    // Must be the same reach that runBlur puts in its record, here 6; a different cut-off would
    // change the weights' total and with it each result.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    Picture expected(40, 30);
    for (std::uint32_t y = 0; y < 30; ++y) {
      for (std::uint32_t x = 0; x < 40; ++x) {
        std::array<float, 4> sum{0, 0, 0, 1};
        float total = 0;
        for (int k = -radius; k <= radius; ++k) {
          const float w = std::exp(-0.5f * k * k / (sigma * sigma));
          // The column is made signed before k is added, since an unsigned 0 plus a negative k
          // would wrap round. Positions outside the picture repeat its edge.
          const auto s = horizontal ? in.clamped(static_cast<int>(x) + k, y) : in.clamped(x, static_cast<int>(y) + k);
          for (int c = 0; c < 3; ++c) sum[c] += w * s[c];
          total += w;
        }
        // Dividing by the weights actually summed keeps a flat picture flat in spite of the
        // cut-off tails.
        for (int c = 0; c < 3; ++c) sum[c] /= total;
        expected.set(x, y, sum);
      }
    }
    expectNear(runBlur(in, sigma, horizontal), expected, 1e-4f);
  }
}

TEST_F(FootageKernels, FocusSpreadsAPointOverADiscOfItsRadius) {
  // A single lit pixel with at least 20 dark ones on each side, so that neither disc reaches the
  // edge and loses light there.
  Picture dot(41, 41);
  dot.set(20, 20, {1, 1, 1, 1});
  for (const float radius : {2.0f, 5.0f}) {
    SCOPED_TRACE(radius);
    FootageUniforms u{};
    u.lowWidth = u.lowHeight = 41;
    u.focusPx = radius;
    const TextureHandle out = blank(41, 41);
    const TextureHandle in = upload(dot);
    ASSERT_TRUE(run("footageFocus", Bindings{}.texture(0, in).texture(2, in).texture(1, out).record(0, u), 41, 41));
    const Picture blurred = download(out);
    float total = 0, outside = 0;
    for (std::uint32_t y = 0; y < 41; ++y) {
      for (std::uint32_t x = 0; x < 41; ++x) {
        const float v = blurred.at(x, y)[1];
        total += v;
        // The margin of 1.5 pixels allows for filtering at the rim: with radius 5, light counts as
        // outside beyond 6.5 pixels from the centre.
        if (std::hypot(x - 20.0f, y - 20.0f) > radius + 1.5f) outside += v;
      }
    }
    EXPECT_NEAR(total, 1.0f, 0.05f);  // light is spread, not lost
    EXPECT_LT(outside, 0.01f);
    EXPECT_LT(blurred.at(20, 20)[1], 0.5f);
    // One pixel inside the rim, row 24 for radius 5, must be lit. This rules out a blur that keeps
    // its total but is much narrower than asked.
    EXPECT_GT(blurred.at(20, 20 + static_cast<std::uint32_t>(radius) - 1)[1], 0.0f);
  }
}

// The record is zero except for its size and chroma layout, so grain, focus, sharpening and levels
// are all off. What remains is the way into the working coding and back, which has to cancel out
// for each of the four transfers.
TEST_F(FootageKernels, DegradeWithNothingToDoKeepsThePicture) {
  FootageUniforms u{};
  u.lowWidth = 48;
  u.lowHeight = 36;
  u.chromaBlock = 1;
  u.chromaRows = 2;
  const Picture in = noisePicture(48, 36, 8);
  for (const u32 transfer : {0u, 1u, 2u, 3u}) {
    u.transfer = transfer;
    SCOPED_TRACE(transfer);
    expectNear(runDegrade(in, u), in, 1e-4f);
  }
}

// The ramp has 64 different greys, and the number left after the pass must be the record's level
// count rounded: 2^2.5 is about 5.66, so 6. Equal channels in each pixel show that the rounding
// adds no tint.
TEST_F(FootageKernels, DegradeQuantisesToItsLevelsWithoutTintingGrey) {
  CRTParameters look;
  look.footageBits = 1.0f;  // 2^2.5 levels
  FootageUniforms u = footageOf(look, 64, 8);
  u.transfer = 2;  // the camera's own coding: a grey ramp stays a plain ramp
  Picture ramp(64, 8);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) ramp.set(x, y, {x / 63.0f, x / 63.0f, x / 63.0f, 1.0f});
  }
  const Picture out = runDegrade(ramp, u);
  std::vector<float> levels;
  for (std::uint32_t x = 0; x < 64; ++x) {
    const float* c = out.at(x, 3);
    EXPECT_NEAR(c[0], c[1], 1e-4f);
    EXPECT_NEAR(c[2], c[1], 1e-4f);
    // Rounded to thousandths so that float noise does not make two levels out of one.
    levels.push_back(std::round(c[1] * 1000.0f));
  }
  std::sort(levels.begin(), levels.end());
  // unique drops only neighbouring repeats, which is why the values are sorted first.
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  EXPECT_EQ(levels.size(), static_cast<std::size_t>(std::round(u.levels)));
}

TEST_F(FootageKernels, DegradeKeepsColourAtTheRecordersLowerResolution) {
  CRTParameters dv;
  dv.footageCamera = 4;  // DV: four luma samples share one colour sample
  FootageUniforms u = footageOf(dv, 48, 36);
  // Confirms that the plan really gives four columns and one row to a colour sample; the checks
  // below are built on groups of four.
  ASSERT_EQ(u.chromaBlock, 4u);
  ASSERT_EQ(u.chromaRows, 1u);
  // The planned size gives way to the picture's, and the other stages are switched off below, so
  // that sharing colour is the only change left.
  u.lowWidth = 48;
  u.lowHeight = 36;
  u.grain = u.chromaNoise = u.focusPx = u.sharpen = 0.0f;
  u.levels = 0.0f;
  u.transfer = 2;
  Picture stripes(48, 36);
  for (std::uint32_t y = 0; y < 36; ++y) {
    for (std::uint32_t x = 0; x < 48; ++x) {
      // Odd columns are red with luma 0.3794, even ones blue with luma 0.2684. The lumas differ on
      // purpose: they must survive column by column while the colour is averaged.
      stripes.set(x, y, x % 2 ? std::array<float, 4>{0.8f, 0.2f, 0.2f, 1} : std::array<float, 4>{0.2f, 0.2f, 0.8f, 1});
    }
  }
  const Picture out = runDegrade(stripes, u);
  for (std::uint32_t x = 0; x < 48; ++x) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(lumaAt(out, x, 10), lumaAt(stripes, x, 10), 1e-4f);
    // Red and blue neighbours share a colour: both come out in between.
    EXPECT_NEAR(out.at(x, 10)[0] - lumaAt(out, x, 10), out.at(x - x % 4, 10)[0] - lumaAt(out, x - x % 4, 10), 1e-4f);
  }
  // Column 1 went in with red 0.6 above blue. Averaging the two stripes makes red minus luma and
  // blue minus luma both about 0.176, so red and blue come out nearly equal.
  EXPECT_LT(std::fabs(out.at(1, 10)[0] - out.at(1, 10)[2]), 0.05f);  // no longer red
}

TEST_F(FootageKernels, DegradeSharpensEdgesAboveItsThreshold) {
  CRTParameters look;
  look.footageSharpen = 1.0f;
  FootageUniforms u = footageOf(look, 40, 8);
  // Grain, focus and level rounding would blur or disturb the edge, so sharpening is left to act
  // alone.
  u.grain = u.chromaNoise = u.focusPx = 0.0f;
  u.levels = 0.0f;
  u.chromaBlock = 1;
  // 0.7 from column 20 onwards and 0.3 before it, so columns 19 and 20 are the two sides of the
  // edge.
  const Picture edge = rectanglePicture(40, 8, 20, 0, 40, 8, 0.7f, 0.3f);
  // The degrade pass blurs the blur across down itself.
  const Picture blurred = runBlur(edge, u.sharpenRadius, true);
  // The edge is a step of 0.4, so its difference from a blurred copy stays below a threshold of
  // 0.5 and the picture must pass unchanged. With no threshold the same difference is added and
  // the edge rings.
  const struct {
    const char* name;
    float threshold;
    bool rings;
  } cases[] = {{"no threshold", 0.0f, true}, {"threshold above the detail", 0.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    u.sharpenThreshold = c.threshold;
    const Picture out = runDegrade(edge, u, &blurred);
    if (c.rings) {
      EXPECT_GT(out.at(20, 4)[1], 0.75f);  // overshoot on the bright side
      EXPECT_LT(out.at(19, 4)[1], 0.25f);  // undershoot on the dark side
      EXPECT_NEAR(out.at(2, 4)[1], 0.3f, 1e-3f);  // flat parts untouched
    } else {
      expectNear(out, edge, 1e-4f);
    }
  }
}

// The same record twice must give the same grain to the last bit, and raising frameIndex by one
// must change it. The grain is thus a function of the record, which keeps a rendered frame
// repeatable.
TEST_F(FootageKernels, DegradeGrainIsNewEveryFrameAndStrongerInShadows) {
  CRTParameters look;
  look.footageGrain = 1.0f;
  FootageUniforms u = footageOf(look, 64, 64);
  u.chromaNoise = 0.0f;
  // The left half is at 0.1 and the right at 0.9. The halves are equal in size, so their summed
  // deviations can be compared without dividing.
  const Picture split = rectanglePicture(64, 64, 32, 0, 64, 64, 0.9f, 0.1f);
  const Picture a = runDegrade(split, u);
  const Picture again = runDegrade(split, u);
  u.frameIndex += 1;
  const Picture b = runDegrade(split, u);
  expectNear(again, a, 0.0f);
  float changed = 0, dark = 0, bright = 0;
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      changed += std::fabs(a.at(x, y)[1] - b.at(x, y)[1]);
      (x < 32 ? dark : bright) += std::fabs(a.at(x, y)[1] - split.at(x, y)[1]);
    }
  }
  EXPECT_GT(changed / (64 * 64), 0.01f);
  EXPECT_GT(dark, bright);
}

// The size leaves partial blocks, 5 columns wide and 6 rows high at the far edges, and these must
// come back whole too. Both ways of choosing steps are tried, since a DV camera scales by activity
// even when there is nothing to quantise.
TEST_F(FootageKernels, CompressionZeroKeepsThePicture) {
  FootageUniforms u{};
  u.lowWidth = 45;
  u.lowHeight = 30;
  const Picture in = noisePicture(45, 30, 9);
  for (const u32 dv : {0u, 1u}) {
    u.dvCamera = dv;
    SCOPED_TRACE(dv);
    expectNear(runCompress(in, u), in, 1e-4f);
  }
}

TEST_F(FootageKernels, HeavyCompressionFlattensDetailInsideBlocks) {
  CRTParameters look;
  look.footageCompression = 1.0f;
  FootageUniforms u = footageAtFullSize(look, 48, 32);
  u.transfer = 2;
  // Low-contrast texture, the detail a starved coder drops first.
  const Picture in = noisePicture(48, 32, 10, 0.42f, 0.58f);
  const Picture out = runCompress(in, u);
  float detailIn = 0, detailOut = 0, meanError = 0;
  // 48 × 32 pixels are exactly 6 × 4 blocks, so the measuring helpers stay inside the picture.
  for (std::uint32_t by = 0; by < 4; ++by) {
    for (std::uint32_t bx = 0; bx < 6; ++bx) {
      const float meanIn = blockMean(in, bx, by), meanOut = blockMean(out, bx, by);
      detailIn += blockDetail(in, bx, by, meanIn);
      detailOut += blockDetail(out, bx, by, meanOut);
      // Keeps the worst block's shift, whereas the detail is summed over the picture: a single
      // block with the wrong brightness fails the test even if the others are right.
      meanError = std::max(meanError, std::fabs(meanIn - meanOut));
    }
  }
  EXPECT_LT(detailOut, 0.3f * detailIn);
  EXPECT_LT(meanError, 0.03f);  // the broad shading survives
}

// The block coding worked out in doubles: a block of Y'CbCr (the edge
// repeated past the picture) through the orthonormal DCT, its coefficients
// rounded to the quantiser's steps (luma and chroma tables, indexed by
// vertical then horizontal frequency; a DV camera scaling them by the
// block's activity), and back. False for a block where a coefficient lies
// too near a step's midpoint for float and double to round it alike.
bool referenceBlock(const Picture& in, const FootageUniforms& u, std::uint32_t bx, std::uint32_t by,
                    Picture& out) {
  static constexpr int kLuma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  // Only the lowest four frequencies each way are listed; all the others take a step of 99.
  const auto chromaStep = [](int v, int h) {
    static constexpr int kChroma[4][4] = {{17, 18, 24, 47}, {18, 21, 26, 66}, {24, 26, 56, 99}, {47, 66, 99, 99}};
    return v < 4 && h < 4 ? kChroma[v][h] : 99;
  };
  // The factors sqrt(1/8) for k = 0 and 1/2 otherwise make the basis orthonormal, so the same
  // function serves for the forward sum and for the way back with no further scaling.
  const auto basis = [](int k, int n) {
    return (k == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * n + 1) * k * std::numbers::pi / 16);
  };
  const int w = static_cast<int>(in.width), h = static_cast<int>(in.height);
  double ycc[3][8][8], coefficient[3][8][8];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Coordinates past the right or last row are pulled back to the edge, so a partial block is
      // still transformed from 64 values.
      const float* c = in.at(std::min<int>(bx * 8 + x, w - 1), std::min<int>(by * 8 + y, h - 1));
      const double l = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
      // Centres luma on zero, as the two colour differences already are. The 0.5 returns as the
      // starting value of the sum on the way back.
      ycc[0][y][x] = l - 0.5;
      ycc[1][y][x] = 0.564 * (c[2] - l);
      ycc[2][y][x] = 0.713 * (c[0] - l);
    }
  }
  double activity = 0;
  for (int k = 0; k < 3; ++k) {
    for (int v = 0; v < 8; ++v) {
      for (int f = 0; f < 8; ++f) {
        double sum = 0;
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) sum += ycc[k][y][x] * basis(v, y) * basis(f, x);
        }
        coefficient[k][v][f] = sum;
        // Activity is the sum of the luma coefficients' sizes without the first one, which holds
        // the block's mean: a bright but flat block counts as quiet.
        if (k == 0 && v + f > 0) activity += std::fabs(sum);
      }
    }
  }
  // Grows with the square of the compression: 0.6 gives 1.08 and 0.8 gives 1.92. It must be above
  // zero, because the coefficients are divided by the steps made from it.
  double scale = 3.0 * u.compression * u.compression;
  // A flat block gets half the scale and a busy one up to three times. The upper limit is reached
  // at an activity of 2.5 × 63 / 8, about 19.7. This needs the complete activity, so quantising
  // waits until the whole block has been transformed.
  if (u.dvCamera != 0) scale *= std::clamp(0.5 + 8.0 * activity / 63.0, 0.5, 3.0);
  for (int k = 0; k < 3; ++k) {
    for (int v = 0; v < 8; ++v) {
      for (int f = 0; f < 8; ++f) {
        // The tables are in units of 1/255. With scale 1.08, the first luma entry of 16 makes a
        // step of about 0.068.
        const double step = scale / 255.0 * (k == 0 ? kLuma[v * 8 + f] : chromaStep(v, f));
        const double steps = coefficient[k][v][f] / step;
        // A value such as 2.50003 steps could round to 2 in float and to 3 in double. The block is
        // given up here, before a pixel of `out` has been written, so the caller's content stays
        // in place.
        if (std::fabs(steps - std::floor(steps) - 0.5) < 1e-4) return false;
        coefficient[k][v][f] = std::round(steps) * step;
      }
    }
  }
  // Only pixels inside the picture are written; the repeated edge took part in the transform but
  // has no place in the result.
  for (int y = 0; y < 8 && int(by * 8) + y < h; ++y) {
    for (int x = 0; x < 8 && int(bx * 8) + x < w; ++x) {
      double back[3] = {0.5, 0, 0};
      for (int k = 0; k < 3; ++k) {
        for (int v = 0; v < 8; ++v) {
          for (int f = 0; f < 8; ++f) back[k] += coefficient[k][v][f] * basis(v, y) * basis(f, x);
        }
      }
      const double r = back[0] + back[2] / 0.713, b = back[0] + back[1] / 0.564;
      // Green comes from solving the luma equation with the red and blue just found, so the three
      // stay consistent with the weights used on the way in.
      const double g = (back[0] - 0.299 * r - 0.114 * b) / 0.587;
      out.set(bx * 8 + x, by * 8 + y, {float(r), float(g), float(b), 1.0f});
    }
  }
  return true;
}

TEST_F(FootageKernels, CompressionCodesEachBlockThroughTheDctAndBack) {
  const struct {
    const char* name;
    u32 dvCamera;
    float compression;
  } cases[] = {
      {"fixed steps", 0, 0.6f},
      {"a DV camera's steps", 1, 0.8f},
  };
  // Edge blocks half outside the picture, which repeats its edge there.
  const Picture in = noisePicture(28, 20, 13, 0.1f, 0.9f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FootageUniforms u{};
    u.lowWidth = in.width;
    u.lowHeight = in.height;
    u.transfer = 2;
    u.dvCamera = c.dvCamera;
    u.compression = c.compression;
    const Picture out = runCompress(in, u);
    // Starts as the kernel's own output, so a block that referenceBlock declines compares equal to
    // itself and does not count against the kernel.
    Picture expected = out;
    int compared = 0;
    for (std::uint32_t by = 0; by < 3; ++by) {
      for (std::uint32_t bx = 0; bx < 4; ++bx) compared += referenceBlock(in, u, bx, by, expected) ? 1 : 0;
    }
    // 28 × 20 pixels make 4 × 3 = 12 blocks, and at most two may be skipped. Without this limit
    // the comparison could pass with nothing compared.
    EXPECT_GE(compared, 10);
    expectNear(out, expected, 2e-4f);
  }
}

// 20 rows are two and a half blocks, so counting from the wrong end would shift the block borders
// by four rows. The picture is stored upside down with rowZeroIsBottom set, and after turning the
// result back it must match the upright run.
TEST_F(FootageKernels, CompressionBlocksStartAtThePictureTop) {
  CRTParameters look;
  look.footageCompression = 0.7f;
  FootageUniforms u = footageAtFullSize(look, 20, 20);
  const Picture in = noisePicture(20, 20, 11);
  const Picture topFirst = runCompress(in, u);
  u.rowZeroIsBottom = 1;
  expectNear(flipped(runCompress(flipped(in), u)), topFirst, 1e-5f);
}

TEST_F(FootageKernels, DvCompressionSparesQuietBlocks) {
  CRTParameters dv;
  dv.footageCamera = 4;
  // 16 × 8 is exactly two blocks, so block 0 is the quiet gradient and block 1 keeps the noise.
  FootageUniforms u = footageAtFullSize(dv, 16, 8);
  u.compression = 0.8f;
  // A quiet gradient block beside a busy one.
  Picture in = noisePicture(16, 8, 12);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) in.set(x, y, {0.3f + 0.02f * x, 0.3f + 0.02f * x, 0.3f, 1});
  }
  // Luma error of a block: the distance from the input of the difference.
  const auto error = [&](const Picture& out, std::uint32_t bx) {
    Picture difference(16, 8);
    // Luma is a weighted sum, so the luma of this difference equals the difference of the lumas,
    // and its distance from 0 is the error.
    for (std::size_t i = 0; i < difference.pixels.size(); ++i) difference.pixels[i] = out.pixels[i] - in.pixels[i];
    return blockDetail(difference, bx, 0, 0.0f);
  };
  // The planned DV setting is turned off and on again on one record, so both runs share the
  // compression and differ only in whether the steps follow activity.
  u.dvCamera = 0;
  const Picture fixedSteps = runCompress(in, u);
  u.dvCamera = 1;
  const Picture dvSteps = runCompress(in, u);
  // The gradient's activity is low, so its scale lies near the lower limit of 0.5 and its steps
  // are finer than the fixed ones. Equality is allowed because finer steps need not lower the
  // error; the noisy block, with coarser steps, must come out strictly worse.
  EXPECT_LE(error(dvSteps, 0), error(fixedSteps, 0));
  EXPECT_GT(error(dvSteps, 1), error(fixedSteps, 1));
}

}  // namespace
}  // namespace orvelune::gpu::testing
