// The pixel sort: each run comes out a permutation of itself, sorted inside
// its spans and untouched outside them, in both kernels; and the encoder
// picks the passes the working size and run length call for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kernel_harness.h"
#include "orvelune/uniforms.glsl.h"
#include "test_pictures.h"

namespace orvelune::gpu::testing {
namespace {

using Pixel = std::array<float, 4>;

// Runs the two pixel-sort kernels on made-up pictures and checks properties of the result instead
// of a stored picture. walk() reads a run of the input and of the output in the sort's own
// direction, so the checks can treat it as a plain list whose luma should rise. sort() sets up one
// kernel's bindings, with the scratch buffers the wide one needs. The last test renders through
// the engine instead and reads from the log which passes were encoded and how large they were.
float luma(const Pixel& p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }
// Order is checked on whole steps from 0 to 1023 rather than on the exact luma, so two colours
// that round to the same step may come out in either order. A grey of 0.25 gives 255.75 + 0.5,
// floored to 256.
int level(const Pixel& p) {
  return static_cast<int>(std::floor(std::clamp(luma(p), 0.0f, 1.0f) * 1023.0f + 0.5f));
}

// Scattered colours in 1/64 steps.
Picture scattered(std::uint32_t width, std::uint32_t height) {
  return steppedNoise(width, height, 12345, 0.0f, 1.0f, false);
}

// Grey falling from white to black along each row.
Picture falling(std::uint32_t width, std::uint32_t height) {
  Picture p(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float v = 1.0f - static_cast<float>(x) / width;
      p.set(x, y, {v, v, v, 1.0f});
    }
  }
  return p;
}

// Run r of a picture in the order the sort walks it.
std::vector<Pixel> walk(const Picture& p, std::uint32_t direction, std::uint32_t r) {
  // Directions 0 and 1 run along rows, 2 and 3 along columns, and the odd ones start from the far
  // end: direction 1 on 61 pixels visits pixel 60 first and pixel 0 last.
  const bool rows = direction < 2;
  const std::uint32_t n = rows ? p.width : p.height;
  std::vector<Pixel> out;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t k = direction == 1 || direction == 3 ? n - 1 - i : i;
    out.push_back(rows ? p.clamped(static_cast<int>(k), static_cast<int>(r))
                       : p.clamped(static_cast<int>(r), static_cast<int>(k)));
  }
  return out;
}

SortUniforms sortAll(std::uint32_t width, std::uint32_t height, std::uint32_t direction) {
  SortUniforms u{};
  u.gridWidth = width;
  u.lines = height;
  u.direction = direction;
  u.seed = 7;
  // Luma of the test pictures lies in 0 to 1, so limits of -1 and 2 leave no pixel out, and a span
  // of a million is longer than any run here.
  u.lo = -1.0f;
  u.hi = 2.0f;
  u.maxSpan = 1e6f;
  u.threadgroupWidth = 256;
  return u;
}

class PixelSort : public KernelTest {
 protected:
  Picture sort(const Picture& in, const SortUniforms& u, bool wide) {
    const TextureHandle out = blank(in.width, in.height);
    Bindings b;
    b.texture(0, upload(in)).texture(1, out).record(0, u);
    const bool rows = u.direction < 2;
    const std::uint32_t runs = rows ? in.height : in.width;
    const std::uint32_t length = rows ? in.width : in.height;
    if (wide) {
      // Each run gets a power of two of 4-byte entries in both buffers: 2500 pixels need 4096
      // entries, so two runs take 2 * 4096 * 4 = 32768 bytes per buffer.
      std::uint32_t entries = 1;
      while (entries < length) entries <<= 1;
      b.buffer(8, buffer(std::uint64_t{runs} * entries * 4))
          .buffer(9, buffer(std::uint64_t{runs} * entries * 4));
    }
    EXPECT_TRUE(runGroups(wide ? "pixelSortWide" : "pixelSort", b, runs));
    return download(out);
  }
};

TEST_F(PixelSort, EveryDirectionSortsEachRunAscendingAlongIt) {
  struct Case {
    const char* name;
    std::uint32_t width, height, direction;
    bool wide;
  } cases[] = {
      {"right", 61, 9, 0, false},  {"left", 61, 9, 1, false},    {"down", 7, 50, 2, false},
      {"up", 7, 50, 3, false},     {"right, wide", 4096, 2, 0, true},
      {"up, wide", 2, 2500, 3, true},
  };
  for (const Case& c : cases) {
    const Picture in = scattered(c.width, c.height);
    const Picture out = sort(in, sortAll(c.width, c.height, c.direction), c.wide);
    const std::uint32_t runs = c.direction < 2 ? c.height : c.width;
    for (std::uint32_t r = 0; r < runs; ++r) {
      auto before = walk(in, c.direction, r), after = walk(out, c.direction, r);
      for (std::size_t i = 1; i < after.size(); ++i) {
        ASSERT_LE(level(after[i - 1]), level(after[i])) << c.name << ", run " << r << " at " << i;
      }
      // The order check has to come before this, since sorting the copies throws the order away.
      // Equal sorted lists then prove that no pixel was lost, doubled or changed.
      std::sort(before.begin(), before.end());
      std::sort(after.begin(), after.end());
      ASSERT_EQ(before, after) << c.name << ", run " << r;
    }
  }
}

TEST_F(PixelSort, PixelsOutsideTheLevelsStayAndSpansSortInPlace) {
  for (const bool wide : {false, true}) {
    const std::uint32_t width = wide ? 2300 : 200, height = 3;
    const Picture in = scattered(width, height);
    SortUniforms u = sortAll(width, height, 0);
    u.lo = 0.35f;
    u.hi = 0.65f;
    const Picture out = sort(in, u, wide);
    for (std::uint32_t y = 0; y < height; ++y) {
      const auto before = walk(in, 0, y), after = walk(out, 0, y);
      std::size_t i = 0;
      while (i < before.size()) {
        const float k = luma(before[i]);
        // Pixels exactly on a limit belong to a span, and luma itself is compared here, not
        // level(). A pixel that gets past this test also carries the search for end at least one
        // step on, so the loop always advances.
        if (k < u.lo || k > u.hi) {
          ASSERT_EQ(after[i], before[i]) << "unsorted pixel " << i;
          ++i;
          continue;
        }
        std::size_t end = i;
        while (end < before.size() && luma(before[end]) >= u.lo && luma(before[end]) <= u.hi) ++end;
        std::vector<Pixel> a(before.begin() + i, before.begin() + end);
        std::vector<Pixel> b(after.begin() + i, after.begin() + end);
        for (std::size_t j = 1; j < b.size(); ++j) ASSERT_LE(level(b[j - 1]), level(b[j]));
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        ASSERT_EQ(a, b) << "span at " << i;
        i = end;
      }
    }
  }
}

TEST_F(PixelSort, LongSpansAreSortedInPiecesOfAtMostTheSpan) {
  const std::uint32_t width = 300, span = 40;
  const Picture in = falling(width, 4);
  SortUniforms u = sortAll(width, 4, 0);
  u.maxSpan = static_cast<float>(span);
  const Picture out = sort(in, u, false);
  for (std::uint32_t y = 0; y < 4; ++y) {
    const auto after = walk(out, 0, y);
    // Falling input sorted piece by piece rises inside each piece and falls
    // back at every break.
    std::vector<std::size_t> breaks{0};
    for (std::size_t i = 1; i < after.size(); ++i) {
      // A piece ends on its brightest pixel and the next starts on its darkest: pieces of 40 would
      // end at 1.0 and go on at 1 - 79 / 300 = 0.737.
      if (luma(after[i]) < luma(after[i - 1])) breaks.push_back(i);
    }
    breaks.push_back(after.size());
    // The list holds both ends, so 300 / 40 + 1 = 8 entries mean at least seven pieces. The length
    // check below then asks for an eighth, as 7 * 40 covers only 280 of the 300 pixels.
    ASSERT_GE(breaks.size(), width / span + 1) << y;
    for (std::size_t b = 1; b < breaks.size(); ++b) {
      EXPECT_LE(breaks[b] - breaks[b - 1], span) << "row " << y << ", piece " << b;
    }
  }
}

class PixelSortEncode : public EngineTest {};

TEST_F(PixelSortEncode, TheWorkingSizeAndRunLengthChooseThePasses) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    float pixelSize;
    std::size_t resizes;
    const char* kernel;
    std::uint32_t rows;
  } cases[] = {
      {"at the input's size", 160, 120, 0.0f, 0, "pixelSort", 120},
      // 1080 / 16 = 67.5 lines, rounded.
      {"in coarse pixels", 160, 120, 16.0f, 2, "pixelSort", 68},
      {"runs longer than 2048", 4096, 8, 0.0f, 0, "pixelSortWide", 8},
  };
  for (const Case& c : cases) {
    CRTParameters look = coarsePlainLook();
    look.pixelSort = 1.0f;
    look.sortPosition = 1;  // the input
    look.sortPixelSize = c.pixelSize;
    std::vector<float> pixels(std::size_t{c.width} * c.height * 4, 0.5f);
    RenderRequest r;
    r.source.handle = texture(c.width, c.height, pixels);
    r.destination.handle = texture(160, 120);
    r.look = look;
    r.sourceEncoding = 258;
    PassLog log;
    ASSERT_FALSE(render(r, &log).failed) << c.name;
    EXPECT_EQ(log.count("sortResize"), c.resizes) << c.name;
    ASSERT_EQ(log.count(c.kernel), 1u) << c.name;
    for (const EncodedPass& pass : log.passes) {
      if (pass.name != c.kernel) continue;
      // One threadgroup per row.
      const auto info = device->pipelineInfo(pass.pipeline);
      ASSERT_TRUE(info);
      EXPECT_EQ(pass.width, c.rows * info->threadgroupSize[0]) << c.name;
      std::size_t scratch = 0;
      // Slots 8 and 9 are the scratch buffers that sort() binds for the wide kernel; the plain one
      // must bind neither.
      for (const auto& bound : pass.buffers) scratch += bound.index == 8 || bound.index == 9;
      EXPECT_EQ(scratch, std::string(c.kernel) == "pixelSortWide" ? 2u : 0u) << c.name;
    }
  }
}

}  // namespace
}  // namespace orvelune::gpu::testing
