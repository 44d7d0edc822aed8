// The camera sensor's three kernels against CPU references: sites averaged
// over their cells behind a Bayer filter, bilinear demosaicing, and the
// development back onto the output's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel_harness.h"
#include "test_pictures.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune::gpu::testing {
namespace {

Picture noise(std::uint32_t width, std::uint32_t height, unsigned seed) {
  return steppedNoise(width, height, seed, 0.0f, 1.0f, true);
}

// Red where both site coordinates are even, blue where both are odd.
int filterOf(int sx, int sy) {
  // The result indexes a colour channel: 0 red, 1 green, 2 blue. Testing the low bit rather than a
  // remainder by two keeps negative sites right: -1 & 1 is 1, so odd, while -1 % 2 would be -1.
  const bool evenX = (sx & 1) == 0, evenY = (sy & 1) == 0;
  return evenX && evenY ? 0 : !evenX && !evenY ? 2 : 1;
}

class SensorKernels : public KernelTest {};

TEST_F(SensorKernels, MosaicAveragesEachCellBehindItsFilter) {
  // Cells of three pixels put the nine samples on pixel centres.
  SensorUniforms u{};
  u.originX = 6;
  u.originY = 3;
  u.regionWidth = 30;
  u.regionHeight = 27;
  u.cell = 3.0f;
  // The region spans sites 2 to 11 across and 1 to 9 down. The grid starts one site earlier and
  // ends three later, so it holds sites 1 to 14 and 0 to 12, 14 by 13 in all.
  u.siteX0 = 6 / 3 - 1;
  u.siteY0 = 3 / 3 - 1;
  u.sitesW = (6 + 30) / 3 - 6 / 3 + 4;
  u.sitesH = (3 + 27) / 3 - 3 / 3 + 4;
  const Picture picture = noise(u.regionWidth, u.regionHeight, 11);
  Picture expected(u.sitesW, u.sitesH);
  for (std::uint32_t y = 0; y < u.sitesH; ++y) {
    for (std::uint32_t x = 0; x < u.sitesW; ++x) {
      const int sx = u.siteX0 + static_cast<int>(x), sy = u.siteY0 + static_cast<int>(y);
      std::array<float, 4> m{};
      for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
          // The picture holds just the region, so the origin comes off the output pixel. Margin
          // sites land outside it: site 1 starts at 3 * 1 + 0 - 6 = -3, hence the clamped read.
          const auto p = picture.clamped(3 * sx + i - 6, 3 * sy + j - 3);
          for (int c = 0; c < 3; ++c) m[c] += p[c] / 9.0f;
        }
      }
      // The colour channels keep the cell's unfiltered mean and alpha carries the one channel the
      // filter passes. The demosaic reads both.
      m[3] = m[filterOf(sx, sy)];
      expected.set(x, y, m);
    }
  }
  const TextureHandle out = blank(u.sitesW, u.sitesH);
  ASSERT_TRUE(run("sensorMosaic", Bindings{}.texture(0, upload(picture)).texture(1, out).record(0, u),
                  u.sitesW, u.sitesH));
  expectNear(download(out), expected, 1e-5f);
}

TEST_F(SensorKernels, DemosaicFillsEachSitesMissingColours) {
  // Sites from -1 so that negative coordinates keep their parity.
  SensorUniforms u{};
  // The first texel is site (-1, -1), a blue one. A kernel that took parity from the texel index
  // instead of the site would see red there and fail.
  u.siteX0 = -1;
  u.siteY0 = -1;
  u.sitesW = 9;
  u.sitesH = 8;
  const Picture sites = noise(u.sitesW, u.sitesH, 12);
  for (const float mosaic : {1.0f, 0.4f}) {
    u.mosaic = mosaic;
    Picture expected(u.sitesW, u.sitesH);
    for (std::uint32_t y = 0; y < u.sitesH; ++y) {
      for (std::uint32_t x = 0; x < u.sitesW; ++x) {
        auto v = [&](int dx, int dy) { return sites.clamped(int(x) + dx, int(y) + dy)[3]; };
        // Around a red or blue site the four edge neighbours are all green and the four corners
        // all hold the opposite colour, so each mean is of a single colour.
        const float edges = 0.25f * (v(-1, 0) + v(1, 0) + v(0, -1) + v(0, 1));
        const float corners = 0.25f * (v(-1, -1) + v(1, -1) + v(-1, 1) + v(1, 1));
        const float across = 0.5f * (v(-1, 0) + v(1, 0)), down = 0.5f * (v(0, -1) + v(0, 1));
        const int sx = u.siteX0 + int(x), sy = u.siteY0 + int(y);
        std::array<float, 3> rgb;
        switch (filterOf(sx, sy)) {
          case 0: rgb = {v(0, 0), edges, corners}; break;
          case 2: rgb = {corners, edges, v(0, 0)}; break;
          default:
            // A green site on an even row has red beside it and blue above and below: site (1, 0)
            // lies between red (0, 0) and (2, 0). On odd rows the two swap.
            rgb = (sy & 1) == 0 ? std::array<float, 3>{across, v(0, 0), down}
                                : std::array<float, 3>{down, v(0, 0), across};
        }
        const float* own = sites.at(x, y);
        // A mosaic of 1 gives the rebuilt colour alone; at 0.4 a mean of 0.5 and a rebuilt 1.0
        // give 0.7.
        expected.set(x, y, {own[0] + (rgb[0] - own[0]) * mosaic, own[1] + (rgb[1] - own[1]) * mosaic,
                            own[2] + (rgb[2] - own[2]) * mosaic, 1.0f});
      }
    }
    const TextureHandle out = blank(u.sitesW, u.sitesH);
    ASSERT_TRUE(run("sensorDemosaic", Bindings{}.texture(0, upload(sites)).texture(1, out).record(0, u),
                    u.sitesW, u.sitesH));
    SCOPED_TRACE(mosaic);
    expectNear(download(out), expected, 1e-5f);
  }
}

TEST_F(SensorKernels, DevelopSpreadsSitesSharpensAndMixesTheSource) {
  constexpr std::uint32_t kOutW = 24, kOutH = 18;
  SensorUniforms base{};
  base.originX = 4;
  base.originY = 2;
  base.regionWidth = 12;
  base.regionHeight = 10;
  base.cell = 2.0f;  // site positions fall on quarters of a site
  base.siteX0 = 4 / 2 - 1;
  base.siteY0 = 2 / 2 - 1;
  base.sitesW = 16 / 2 - 4 / 2 + 4;
  base.sitesH = 12 / 2 - 2 / 2 + 4;
  base.outputWidth = kOutW;
  base.outputHeight = kOutH;
  const Picture developed = noise(base.sitesW, base.sitesH, 13);
  const Picture source = noise(kOutW, kOutH, 14);

  struct Case {
    const char* name;
    float sharpen, intensity;
    std::uint32_t viewport;
  } cases[] = {
      {"plain", 0.0f, 1.0f, 0},
      {"sharpened", 0.8f, 1.0f, 0},
      {"sharpened, half intensity, into a tile", 0.8f, 0.5f, 1},
  };
  for (const Case& c : cases) {
    SensorUniforms u = base;
    u.sharpen = c.sharpen;
    u.intensity = c.intensity;
    u.viewport = c.viewport;
    const std::uint32_t outW = c.viewport ? u.regionWidth : kOutW, outH = c.viewport ? u.regionHeight : kOutH;
    // Outside the region the expected picture stays at -1, as does the output uploaded below, so a
    // stray write shows.
    Picture expected(outW, outH, -1.0f);
    for (std::uint32_t y = 0; y < u.regionHeight; ++y) {
      for (std::uint32_t x = 0; x < u.regionWidth; ++x) {
        const double px = u.originX + x + 0.5, py = u.originY + y + 0.5;
        // The first column's centre, 4.5, is 2.25 sites, 1.25 from the grid's start, and 0.125 of
        // its ten sites.
        const double su = (px / u.cell - u.siteX0) / u.sitesW, sv = (py / u.cell - u.siteY0) / u.sitesH;
        // Offsets count whole sites, not output pixels, so sharpening reaches two pixels each way
        // here.
        auto site = [&](double du, double dv) { return developed.sampled(su + du / u.sitesW, sv + dv / u.sitesH); };
        std::array<float, 4> v = site(0, 0);
        if (u.sharpen > 0) {
          const auto l = site(-1, 0), r = site(1, 0), t = site(0, -1), b = site(0, 1);
          for (int ch = 0; ch < 3; ++ch) {
            const float a = 0.25f * (l[ch] + r[ch] + t[ch] + b[ch]);
            // Without the floor a dark site goes negative: 0.1 among neighbours averaging 0.5
            // gives 0.1 - 0.8 * 0.4 = -0.22. Nothing caps the bright side.
            v[ch] = std::max(v[ch] + u.sharpen * (v[ch] - a), 0.0f);
          }
        }
        if (u.intensity < 1) {
          // The source covers the whole output even when a tile is written, so it is sampled at
          // the full output position, origin included.
          const auto s = source.sampled(px / kOutW, py / kOutH);
          for (int ch = 0; ch < 3; ++ch) v[ch] = s[ch] + (v[ch] - s[ch]) * u.intensity;
        }
        v[3] = 1.0f;
        if (c.viewport) {
          // A tile is only as large as the region, so its pixels start at zero; otherwise they are
          // offset by the origin.
          expected.set(x, y, v);
        } else {
          expected.set(u.originX + x, u.originY + y, v);
        }
      }
    }
    const TextureHandle out = upload(Picture(outW, outH, -1.0f));
    ASSERT_TRUE(run("sensorDevelop", Bindings{}.texture(0, upload(developed)).texture(7, upload(source))
                                         .texture(1, out).record(0, u), u.regionWidth, u.regionHeight));
    SCOPED_TRACE(c.name);
    expectNear(download(out), expected, 1e-4f);
  }
}

}  // namespace
}  // namespace orvelune::gpu::testing
