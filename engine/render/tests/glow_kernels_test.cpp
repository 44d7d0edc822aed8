// The glow kernels of the display passes against CPU references of their
// formulas: the glass and bloom blurs and the halving of their grids (and
// the strip blurs against the blurs they merge), the bloom's soft-knee
// source and its combination, the emission brought onto the glass grid,
// and the three passes of the phosphor-cell glow.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "kernel_harness.h"
#include "test_pictures.h"
#include "orvelune/features.glsl.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune::gpu::testing {
namespace {

Picture noise(std::uint32_t width, std::uint32_t height, float lo, float hi, bool alphaToo,
              unsigned seed) {
  return steppedNoise(width, height, seed, lo, hi, alphaToo);
}

class GlowKernels : public KernelTest {};

TEST_F(GlowKernels, GlowBlurIsAnEasedGaussianThatLetsLightOutAtTheEdges) {
  const Picture input = noise(23, 17, 0.0f, 2.0f, false, 1);
  struct Case {
    const char* name;
    GlowUniforms u;
  } cases[] = {
      {"across", {2.5f, 1.7f, 1, 6}},
      {"down", {2.5f, 1.7f, 0, 6}},
      // The radius reaches past the picture: taps outside weigh but add no light.
      {"wider than the picture", {2.5f, 4.0f, 1, 30}},
  };
  for (const Case& c : cases) {
    Picture expected(input.width, input.height);
    for (std::uint32_t y = 0; y < input.height; ++y) {
      for (std::uint32_t x = 0; x < input.width; ++x) {
        double sum[3] = {}, weights = 0.0;
        for (int k = -static_cast<int>(c.u.radius); k <= static_cast<int>(c.u.radius); ++k) {
          const double d = std::abs(k) / static_cast<double>(c.u.sigmaTexels);
          const double t = std::clamp(d - 3.0, 0.0, 1.0);
          const double w = std::exp(-0.5 * d * d) * (1.0 - t * t * (3.0 - 2.0 * t));
          weights += w;
          const int sx = c.u.horizontal ? static_cast<int>(x) + k : static_cast<int>(x);
          const int sy = c.u.horizontal ? static_cast<int>(y) : static_cast<int>(y) + k;
          if (sx < 0 || sy < 0 || sx >= static_cast<int>(input.width) || sy >= static_cast<int>(input.height)) continue;
          for (int ch = 0; ch < 3; ++ch) sum[ch] += w * input.at(sx, sy)[ch];
        }
        expected.set(x, y, {static_cast<float>(sum[0] / weights), static_cast<float>(sum[1] / weights),
                            static_cast<float>(sum[2] / weights), 1.0f});
      }
    }
    const TextureHandle out = blank(input.width, input.height);
    ASSERT_TRUE(run("glowBlur", Bindings{}.texture(0, upload(input)).texture(1, out).record(0, c.u),
                    input.width, input.height))
        << c.name;
    SCOPED_TRACE(c.name);
    expectNear(download(out), expected, 1e-5f);
  }
}

TEST_F(GlowKernels, BloomSourceGathersWhatStandsAboveTheKnee) {
  const Picture emission = noise(37, 29, 0.0f, 2.0f, true, 2);
  // A count fixes the texels a cell reads along each axis: at least those
  // it touches; the cells at the far edges then reach past the picture.
  struct Case {
    const char* name;
    std::uint32_t w, h;
    std::int32_t count;
  } cases[] = {
      {"cells of about four texels, read by their own bounds", 10, 7, 0},
      {"the same, each cell reading six by six", 10, 7, 6},
      {"cells under two texels, read by their own bounds", 22, 17, 0},
      {"the same, each cell reading three by three", 22, 17, 3},
  };
  for (const Case& c : cases) {
    for (const BloomUniforms u : {BloomUniforms{0.5f, 0.25f, 0, 0, 0, 0}, BloomUniforms{0.0f, 0.05f, 0, 0, 0, 0}}) {
      const double sx = 37.0 / c.w, sy = 29.0 / c.h;
      Picture expected(c.w, c.h);
      for (std::uint32_t y = 0; y < c.h; ++y) {
        for (std::uint32_t x = 0; x < c.w; ++x) {
          double sum[3] = {};
          for (std::uint32_t iy = 0; iy < emission.height; ++iy) {
            const double oy = std::min((y + 1) * sy, iy + 1.0) - std::max(y * sy, double(iy));
            if (oy <= 0) continue;
            for (std::uint32_t ix = 0; ix < emission.width; ++ix) {
              const double ox = std::min((x + 1) * sx, ix + 1.0) - std::max(x * sx, double(ix));
              if (ox <= 0) continue;
              const float* e = emission.at(ix, iy);
              const double l = 0.2126 * e[0] + 0.7152 * e[1] + 0.0722 * e[2];
              const double d = l - u.threshold;
              const double q = std::pow(std::clamp(d + u.knee, 0.0, 2.0 * u.knee), 2) / (4 * u.knee + 0.00001);
              const double f = std::max(q, d) / std::max(l, 0.00001);
              for (int ch = 0; ch < 3; ++ch) sum[ch] += ox * oy * e[ch] * e[3] * f;
            }
          }
          expected.set(x, y, {float(sum[0] / (sx * sy)), float(sum[1] / (sx * sy)), float(sum[2] / (sx * sy)), 1.0f});
        }
      }
      const TextureHandle out = blank(c.w, c.h);
      std::vector<FunctionConstant> constants;
      if (c.count != 0) constants.push_back({"kCount", c.count});
      ASSERT_TRUE(run("bloomSource", Bindings{}.texture(0, upload(emission, PixelFormat::RGBA16Float))
                                         .texture(1, out).record(0, u), c.w, c.h, constants))
          << c.name;
      SCOPED_TRACE(std::string(c.name) + ", threshold " + std::to_string(u.threshold));
      expectNear(download(out), expected, 1e-4f);
    }
  }
}

TEST_F(GlowKernels, BloomCombineWeighsFourLevels) {
  const Picture a = noise(9, 6, 0, 2, false, 3), b = noise(9, 6, 0, 2, false, 4),
                c = noise(9, 6, 0, 2, false, 5), d = noise(9, 6, 0, 2, false, 6);
  const BloomUniforms u{0.5f, 0.25f, 0.4f, 0.3f, 0.2f, 0.1f};
  Picture expected(9, 6);
  for (std::uint32_t y = 0; y < 6; ++y) {
    for (std::uint32_t x = 0; x < 9; ++x) {
      std::array<float, 4> v{0, 0, 0, 1};
      for (int ch = 0; ch < 3; ++ch) {
        v[ch] = u.weightA * a.at(x, y)[ch] + u.weightB * b.at(x, y)[ch] + u.weightC * c.at(x, y)[ch] +
                u.weightD * d.at(x, y)[ch];
      }
      expected.set(x, y, v);
    }
  }
  // Each thread sums a run of eight texels; the look may fix that every
  // level is of the output's size.
  for (const std::int32_t readings : {0, 1 | 1 << 2 | 1 << 4 | 1 << 6}) {
    const TextureHandle out = blank(9, 6);
    std::vector<FunctionConstant> constants;
    if (readings != 0) constants.push_back({"kCount", readings});
    ASSERT_TRUE(run("bloomCombine", Bindings{}.texture(10, upload(a)).texture(11, upload(b))
                                        .texture(12, upload(c)).texture(14, upload(d))
                                        .texture(1, out).record(0, u), 2, 6, constants));
    SCOPED_TRACE(readings);
    expectNear(download(out), expected, 1e-5f);
  }
}

// Levels of a wide glow live on grids halved once or twice; the combine
// reads each where the output texel's centre falls on it, between texels:
// each output texel from its own four loads, or, where the look fixes how
// each level is read (its size, or a grid two or four times narrower), the
// few texels a run falls between loaded once for all of it.
TEST_F(GlowKernels, BloomCombineReadsSmallerLevelsBetweenTheirTexels) {
  constexpr std::uint32_t kW = 18, kH = 12;
  const Picture a = noise(kW, kH, 0, 2, false, 3), b = noise(9, 6, 0, 2, false, 4),
                c = noise(5, 3, 0, 2, false, 5), d = noise(9, 6, 0, 2, false, 6);
  const BloomUniforms u{0.5f, 0.25f, 0.4f, 0.3f, 0.2f, 0.1f};
  const auto at = [](const Picture& level, std::uint32_t x, std::uint32_t y, double factor) {
    return level.sampled((x + 0.5) / (factor * level.width), (y + 0.5) / (factor * level.height));
  };
  Picture expected(kW, kH);
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      const auto lb = at(b, x, y, 2), lc = at(c, x, y, 4), ld = at(d, x, y, 2);
      std::array<float, 4> v{0, 0, 0, 1};
      for (int ch = 0; ch < 3; ++ch) {
        v[ch] = u.weightA * a.at(x, y)[ch] + u.weightB * lb[ch] + u.weightC * lc[ch] + u.weightD * ld[ch];
      }
      expected.set(x, y, v);
    }
  }
  for (const std::int32_t readings : {0, 1 | 2 << 2 | 3 << 4 | 2 << 6}) {
    const TextureHandle out = blank(kW, kH);
    std::vector<FunctionConstant> constants;
    if (readings != 0) constants.push_back({"kCount", readings});
    ASSERT_TRUE(run("bloomCombine", Bindings{}.texture(10, upload(a)).texture(11, upload(b))
                                        .texture(12, upload(c)).texture(14, upload(d))
                                        .texture(1, out).record(0, u), (kW + 7) / 8, kH, constants));
    SCOPED_TRACE(readings);
    expectNear(download(out), expected, 1e-3f);
  }
}

TEST_F(GlowKernels, GlowReduceHalvesWithBlackPastTheEdge) {
  struct Case {
    std::uint32_t width, height;
  } cases[] = {{8, 6}, {9, 7}};  // even, and odd with a half-empty last row and column
  for (const Case& c : cases) {
    const Picture input = noise(c.width, c.height, -0.5f, 2.0f, false, 8);
    const std::uint32_t w = (c.width + 1) / 2, h = (c.height + 1) / 2;
    Picture expected(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        std::array<float, 4> v{0, 0, 0, 1};
        for (std::uint32_t j = 2 * y; j < 2 * y + 2 && j < c.height; ++j) {
          for (std::uint32_t i = 2 * x; i < 2 * x + 2 && i < c.width; ++i) {
            for (int ch = 0; ch < 3; ++ch) v[ch] += 0.25f * input.at(i, j)[ch];
          }
        }
        expected.set(x, y, v);
      }
    }
    const TextureHandle out = blank(w, h);
    ASSERT_TRUE(run("glowReduce", Bindings{}.texture(0, upload(input)).texture(1, out), w, h));
    SCOPED_TRACE(c.width);
    expectNear(download(out), expected, 1e-5f);
  }
}

// glowReduce's halving, then one direction of glowBlur, as the CPU works
// them out.
Picture halvedThenBlurred(const Picture& input, const GlowUniforms& u) {
  const std::uint32_t w = (input.width + 1) / 2, h = (input.height + 1) / 2;
  std::vector<std::array<double, 3>> half(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      for (std::uint32_t j = 2 * y; j < 2 * y + 2 && j < input.height; ++j) {
        for (std::uint32_t i = 2 * x; i < 2 * x + 2 && i < input.width; ++i) {
          for (int ch = 0; ch < 3; ++ch) half[std::size_t{y} * w + x][ch] += 0.25 * input.at(i, j)[ch];
        }
      }
    }
  }
  Picture out(w, h);
  const int radius = static_cast<int>(u.radius);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      double sum[3] = {}, weights = 0.0;
      for (int k = -radius; k <= radius; ++k) {
        const double d = std::abs(k) / static_cast<double>(u.sigmaTexels);
        const double t = std::clamp(d - 3.0, 0.0, 1.0);
        const double weight = std::exp(-0.5 * d * d) * (1.0 - t * t * (3.0 - 2.0 * t));
        weights += weight;
        const int sx = static_cast<int>(x) + (u.horizontal ? k : 0);
        const int sy = static_cast<int>(y) + (u.horizontal ? 0 : k);
        if (sx < 0 || sy < 0 || sx >= static_cast<int>(w) || sy >= static_cast<int>(h)) continue;
        for (int ch = 0; ch < 3; ++ch) sum[ch] += weight * half[std::size_t(sy) * w + std::size_t(sx)][ch];
      }
      out.set(x, y, {static_cast<float>(sum[0] / weights), static_cast<float>(sum[1] / weights),
                     static_cast<float>(sum[2] / weights), 1.0f});
    }
  }
  return out;
}

// The blur that halves its grid on the way: a run of texels per thread that
// ends part-way, odd sizes with a half-empty last row and column, and taps
// past the halved picture, not the input.
TEST_F(GlowKernels, GlowReduceBlurIsTheBlurOfTheHalvedGrid) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    GlowUniforms u;
  } cases[] = {
      {"across, even", 46, 12, {2.5f, 1.7f, 1, 6}},
      {"across, odd", 45, 13, {2.5f, 1.7f, 1, 6}},
      {"down, odd", 13, 45, {2.5f, 1.7f, 0, 6}},
      {"wider than the picture", 21, 9, {2.5f, 4.0f, 1, 30}},
  };
  for (const Case& c : cases) {
    const Picture input = noise(c.width, c.height, 0.0f, 2.0f, false, 11);
    const Picture expected = halvedThenBlurred(input, c.u);
    const TextureHandle out = blank(expected.width, expected.height);
    ASSERT_TRUE(run("glowReduceBlur", Bindings{}.texture(0, upload(input)).texture(1, out).record(0, c.u),
                    expected.width, expected.height))
        << c.name;
    SCOPED_TRACE(c.name);
    expectNear(download(out), expected, 1e-5f);
  }
}

// The strip blurs do both directions in one pass, a group a strip of eight
// columns the grid's height: the same texels, bit for bit, as the blur
// across (halving or not) and then the blur down. Strips that end part-way,
// heights that end part-way through a run and a group's rows, the tallest
// grid a strip holds, taps past the grid and a blur down unlike the one
// across.
TEST_F(GlowKernels, StripBlursAreTheBlurAcrossThenDown) {
  struct Case {
    const char* name;
    bool halve;
    std::uint32_t width, height;
    GlowUniforms across, down;
  } cases[] = {
      {"plain", false, 45, 70, {2.5f, 1.7f, 1, 6}, {2.5f, 1.7f, 0, 6}},
      {"plain, the tallest grid", false, 19, 320, {2.5f, 1.0f, 1, 5}, {2.5f, 1.0f, 0, 5}},
      {"plain, down unlike across", false, 24, 13, {2.5f, 1.2f, 1, 4}, {2.5f, 3.0f, 0, 12}},
      {"halved, odd", true, 45, 131, {2.5f, 1.9f, 1, 8}, {2.5f, 1.9f, 0, 8}},
      {"halved, wider than the grid", true, 21, 9, {2.5f, 4.0f, 1, 30}, {2.5f, 4.0f, 0, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture input = noise(c.width, c.height, 0.0f, 2.0f, false, 5);
    const std::uint32_t w = c.halve ? (c.width + 1) / 2 : c.width, h = c.halve ? (c.height + 1) / 2 : c.height;
    const TextureHandle in = upload(input), across = blank(w, h), twoPasses = blank(w, h), strip = blank(w, h);
    // The halving blur's threads take runs of eight texels, the plain one's
    // runs of four.
    ASSERT_TRUE(run(c.halve ? "glowReduceBlur" : "glowBlur",
                    Bindings{}.texture(0, in).texture(1, across).record(0, c.across),
                    c.halve ? (w + 7) / 8 : (w + 3) / 4, h));
    ASSERT_TRUE(run("glowBlur", Bindings{}.texture(0, across).texture(1, twoPasses).record(0, c.down), w,
                    (h + 3) / 4));
    ASSERT_TRUE(run(c.halve ? "glowReduceBlurStrip" : "glowBlurStrip",
                    Bindings{}.texture(0, in).texture(1, strip).record(0, c.across).record(1, c.down),
                    (w + 7) / 8 * 8, 8));
    expectNear(download(strip), download(twoPasses), 0.0f);
  }
}

// Two halving strip blurs of one input in one pass, each the same as it
// alone, their strips in one dispatch.
TEST_F(GlowKernels, PairedStripBlursAreEachBlurAlone) {
  const Picture input = noise(45, 131, 0.0f, 2.0f, false, 6);
  const std::uint32_t w = 23, h = 66;
  const GlowUniforms first[2] = {{2.5f, 1.9f, 1, 8}, {2.5f, 1.9f, 0, 8}};
  const GlowUniforms second[2] = {{2.5f, 7.6f, 1, 31}, {2.5f, 7.6f, 0, 31}};
  const TextureHandle in = upload(input);
  const TextureHandle firstAlone = blank(w, h), secondAlone = blank(w, h), firstPaired = blank(w, h),
                      secondPaired = blank(w, h);
  const std::uint32_t threads = (w + 7) / 8 * 8;
  ASSERT_TRUE(run("glowReduceBlurStrip",
                  Bindings{}.texture(0, in).texture(1, firstAlone).record(0, first[0]).record(1, first[1]), threads,
                  8));
  ASSERT_TRUE(run("glowReduceBlurStrip",
                  Bindings{}.texture(0, in).texture(1, secondAlone).record(0, second[0]).record(1, second[1]),
                  threads, 8));
  ASSERT_TRUE(run("glowReduceBlurStripPair",
                  Bindings{}
                      .texture(0, in)
                      .texture(1, firstPaired)
                      .texture(2, secondPaired)
                      .record(0, first[0])
                      .record(1, first[1])
                      .record(3, second),
                  2 * threads, 8));
  expectNear(download(firstPaired), download(firstAlone), 0.0f);
  expectNear(download(secondPaired), download(secondAlone), 0.0f);
}

TEST_F(GlowKernels, GlowFromEmissionAveragesCoveredLight) {
  struct Case {
    std::uint32_t emissionW, emissionH, glowW, glowH;
  } cases[] = {
      {28, 18, 7, 3},  // two samples across each cell, three down
      {96, 8, 2, 8},   // at most twelve samples a cell; one down
  };
  for (const Case& c : cases) {
    const Picture emission = noise(c.emissionW, c.emissionH, -0.5f, 2.0f, true, 7);
    const double rx = double(c.emissionW) / c.glowW, ry = double(c.emissionH) / c.glowH;
    const int nx = std::clamp(int(std::ceil(0.5 * rx)), 1, 12), ny = std::clamp(int(std::ceil(0.5 * ry)), 1, 12);
    Picture expected(c.glowW, c.glowH);
    for (std::uint32_t y = 0; y < c.glowH; ++y) {
      for (std::uint32_t x = 0; x < c.glowW; ++x) {
        double sum[3] = {};
        for (int j = 0; j < ny; ++j) {
          for (int i = 0; i < nx; ++i) {
            const double px = x * rx + (i + 0.5) * rx / nx, py = y * ry + (j + 0.5) * ry / ny;
            const auto e = emission.sampled(px / c.emissionW, py / c.emissionH);
            for (int ch = 0; ch < 3; ++ch) sum[ch] += e[ch] * e[3];
          }
        }
        const double n = nx * ny;
        expected.set(x, y, {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), 1.0f});
      }
    }
    const TextureHandle out = blank(c.glowW, c.glowH);
    ASSERT_TRUE(run("glowFromEmission",
                    Bindings{}.texture(0, upload(emission, PixelFormat::RGBA16Float)).texture(1, out),
                    c.glowW, c.glowH));
    SCOPED_TRACE(c.emissionW);
    expectNear(download(out), expected, 1e-4f);
  }
}

// The cell-glow passes work on an area of the emission from `origin`; the
// rest of their output stays as it was.
class CellGlow : public KernelTest {
 protected:
  static constexpr std::uint32_t kW = 21, kH = 15;
  static constexpr std::uint32_t kOrigin[4] = {3, 2, 14, 11};  // corner and size
  static constexpr std::uint32_t kAreaW = 14, kAreaH = 11;

  // The blur's share record: the glow strength, shed from the emission,
  // given back to it.
  struct Share {
    float cellGlow;
    std::uint32_t shed, give;
  };
  static constexpr Share kKeepTheSpread{0.0f, 0, 0};

  static bool inArea(std::uint32_t x, std::uint32_t y) {
    return x >= kOrigin[0] && y >= kOrigin[1] && x < kOrigin[0] + kAreaW && y < kOrigin[1] + kAreaH;
  }
  static float share(const float* e, float cellGlow) {
    const float m = std::max({e[0], e[1], e[2], 0.0f});
    return cellGlow * m / (m + 0.25f);
  }
  // The expected picture: `inside` in the area, the untouched fill outside.
  template <class F>
  static Picture expectArea(F inside) {
    Picture p(kW, kH, -1.0f);
    for (std::uint32_t y = 0; y < kH; ++y) {
      for (std::uint32_t x = 0; x < kW; ++x) {
        if (inArea(x, y)) p.set(x, y, inside(x, y));
      }
    }
    return p;
  }
};

TEST_F(CellGlow, EachCellShedsItsShareAndGetsItsNeighboursGlowBack) {
  TubeUniforms tube{};
  tube.cellGlow = 0.7f;
  const Picture emission = noise(kW, kH, -0.25f, 1.5f, true, 8);
  const TextureHandle emissionTexture = upload(emission, PixelFormat::RGBA16Float);

  // Source: the shed light, weighted by the cover.
  const TextureHandle shed = upload(Picture(kW, kH, -1.0f));
  ASSERT_TRUE(run("cellGlowSource", Bindings{}.texture(0, emissionTexture).texture(1, shed)
                                        .record(0, tube).record(1, kOrigin), kAreaW, kAreaH));
  expectNear(download(shed), expectArea([&](std::uint32_t x, std::uint32_t y) {
               const float* e = emission.at(x, y);
               const float k = share(e, tube.cellGlow);
               return std::array<float, 4>{std::max(e[0], 0.0f) * e[3] * k, std::max(e[1], 0.0f) * e[3] * k,
                                           std::max(e[2], 0.0f) * e[3] * k, 1.0f};
             }), 1e-5f);

  // Blur: a centre and tap pairs read between texels, clamped at the edges;
  // offsets on quarters of a texel, so the linear reads are exact. It reads
  // half floats, as the engine's cell-glow pictures are. Both kernels blur
  // either way; their runs differ. An odd radius ends in a pair whose far
  // texel weighs nothing, as the plan lays it. A look fixes the texels a
  // run reads past its ends (kCount), for which the kernels are built with
  // their tap loops unrolled.
  const Picture spreadIn = noise(kW, kH, 0.0f, 1.0f, false, 9);
  struct BlurCase {
    const char* kernel;
    bool horizontal;
    std::uint32_t radius;
    std::int32_t fixedReach = 0;
  };
  for (const BlurCase& c : {BlurCase{"cellGlowBlur", true, 6}, BlurCase{"cellGlowBlur", false, 6},
                            BlurCase{"cellGlowBlurAcross", true, 6}, BlurCase{"cellGlowBlurAcross", false, 6},
                            BlurCase{"cellGlowBlur", false, 5}, BlurCase{"cellGlowBlurAcross", true, 5},
                            BlurCase{"cellGlowBlurUnrolled", false, 5, 5},
                            BlurCase{"cellGlowBlurAcrossUnrolled", true, 6, 6}}) {
    const bool horizontal = c.horizontal;
    CellGlowUniforms blur{};
    blur.horizontal = horizontal ? 1 : 0;
    blur.radius = c.radius;
    blur.tapCount = 3;
    blur.centerWeight = 0.3f;
    blur.taps[0] = {1.25f, 0.2f};
    blur.taps[1] = {3.5f, 0.1f};
    blur.taps[2] = {c.radius == 6 ? 5.75f : 5.0f, 0.05f};
    blur.taps[3] = {7.0f, 100.0f};  // past tapCount: never read
    const TextureHandle out = upload(Picture(kW, kH, -1.0f));
    const TextureHandle in = upload(spreadIn, PixelFormat::RGBA16Float);
    std::vector<FunctionConstant> constants;
    if (c.fixedReach != 0) constants.push_back({"kCount", c.fixedReach});
    ASSERT_TRUE(run(c.kernel, Bindings{}.texture(0, in).texture(1, out).texture(13, in).record(0, blur)
                                .record(1, kOrigin).record(3, kKeepTheSpread), kAreaW, kAreaH, constants));
    SCOPED_TRACE(std::string(c.kernel) + (horizontal ? " across, radius " : " down, radius ") +
                 std::to_string(c.radius));
    expectNear(download(out), expectArea([&](std::uint32_t x, std::uint32_t y) {
                 const double u = (x + 0.5) / kW, v = (y + 0.5) / kH;
                 const double du = horizontal ? 1.0 / kW : 0.0, dv = horizontal ? 0.0 : 1.0 / kH;
                 std::array<float, 4> s{};
                 auto add = [&](double weight, double o) {
                   const auto a = spreadIn.sampled(u + o * du, v + o * dv);
                   for (int c = 0; c < 3; ++c) s[c] += static_cast<float>(weight * a[c]);
                 };
                 add(blur.centerWeight, 0.0);
                 for (std::uint32_t i = 0; i < blur.tapCount; ++i) {
                   add(blur.taps[i].weight, blur.taps[i].offset);
                   add(blur.taps[i].weight, -blur.taps[i].offset);
                 }
                 s[3] = 1.0f;
                 return s;
               }), 1e-5f);
  }

  // Composite: the cell keeps what it did not shed and receives the spread.
  const TextureHandle composed = upload(Picture(kW, kH, -1.0f));
  ASSERT_TRUE(run("cellGlowComposite", Bindings{}.texture(0, emissionTexture).texture(7, upload(spreadIn))
                                           .texture(1, composed).record(0, tube).record(1, kOrigin),
                  kAreaW, kAreaH));
  expectNear(download(composed), expectArea([&](std::uint32_t x, std::uint32_t y) {
               const float* e = emission.at(x, y);
               const float* s = spreadIn.at(x, y);
               const float k = share(e, tube.cellGlow);
               std::array<float, 4> v{};
               for (int c = 0; c < 3; ++c) v[c] = e[c] + s[c] - k * e[3] * std::max(e[c], 0.0f);
               v[3] = e[3];
               return v;
             }), 1e-5f);
}

// The blur across may shed each cell's share as it reads the emission, and
// the blur down give the spread back to the emission as it stores: each must
// draw what the shedding, the blur and the giving back draw as passes of
// their own, in the half floats of their pictures, whether the pipeline or
// the record says so.
TEST_F(CellGlow, TheBlursShedFromTheEmissionAndGiveTheGlowBack) {
  TubeUniforms tube{};
  tube.cellGlow = 0.6f;
  const Picture emission = noise(kW, kH, -0.25f, 1.5f, true, 10);
  const TextureHandle emissionTexture = upload(emission, PixelFormat::RGBA16Float);
  CellGlowUniforms blur{};
  blur.radius = 4;
  blur.tapCount = 2;
  blur.centerWeight = 0.4f;
  blur.taps[0] = {1.3f, 0.2f};
  blur.taps[1] = {3.6f, 0.1f};
  auto half = [&]() { return upload(Picture(kW, kH, -1.0f), PixelFormat::RGBA16Float); };
  auto blurred = [&](const char* kernel, TextureHandle in, TextureHandle out, bool horizontal, Share share,
                     const std::vector<FunctionConstant>& constants) {
    CellGlowUniforms u = blur;
    u.horizontal = horizontal ? 1 : 0;
    return run(kernel, Bindings{}.texture(0, in).texture(1, out).texture(13, emissionTexture).record(0, u)
                           .record(1, kOrigin).record(3, share), kAreaW, kAreaH, constants);
  };

  // The passes of their own: shed, blur across, blur down, give back. The
  // light is shed over the whole picture, as the blur across reads past
  // its area.
  const TextureHandle shed = half(), across = half(), down = half(), given = half();
  const std::uint32_t whole[4] = {0, 0, kW, kH};
  ASSERT_TRUE(run("cellGlowSource", Bindings{}.texture(0, emissionTexture).texture(1, shed).record(0, tube)
                                        .record(1, whole), kW, kH));
  ASSERT_TRUE(blurred("cellGlowBlur", shed, across, true, kKeepTheSpread, {}));
  ASSERT_TRUE(blurred("cellGlowBlur", across, down, false, kKeepTheSpread, {}));
  ASSERT_TRUE(run("cellGlowComposite", Bindings{}.texture(0, emissionTexture).texture(7, down).texture(1, given)
                                           .record(0, tube).record(1, kOrigin), kAreaW, kAreaH));
  const Picture expectedAcross = download(across), expectedGiven = download(given);

  struct Case {
    const char* name;
    std::vector<FunctionConstant> shedding, giving;
  } cases[] = {
      {"the record says so", {}, {}},
      {"the pipelines say so",
       {{"kFeatures", kCellGlowShed | kCellGlowKeep}},
       {{"kFeatures", kCellGlowRead | kCellGlowGive}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureHandle fusedAcross = half(), fusedGiven = half();
    // Within the rounding of a half float: the passes of their own hand on
    // half-float pictures, the blurs keep full floats.
    ASSERT_TRUE(blurred("cellGlowBlurAcross", emissionTexture, fusedAcross, true, {tube.cellGlow, 1, 0}, c.shedding));
    expectNear(download(fusedAcross), expectedAcross, 2e-3f);
    ASSERT_TRUE(blurred("cellGlowBlur", across, fusedGiven, false, {tube.cellGlow, 0, 1}, c.giving));
    expectNear(download(fusedGiven), expectedGiven, 2e-3f);
  }
}

}  // namespace
}  // namespace orvelune::gpu::testing
