// The scan processor's beam: splatSegments follows the beam along each
// traced line a chunk of steps at a time, the tile kernels list the chunks
// that reach each tile of the picture and splatLight adds up their light.
// Together they must
// light every pixel as the sum of every step's swept spot would, computed
// here step by step: a step lost where one chunk meets the next, at a line's
// end, a rectangle too tight for a step that jumps or a tile that misses a
// chunk shows as light missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel_harness.h"
#include "orvelune/splat.glsl.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune::gpu {
namespace {

using testing::Picture;

// Not whole tiles across or down: the last tiles hold fewer pixels.
constexpr std::uint32_t kOutWidth = 94, kOutHeight = 61;

struct Case {
  const char* name;
  bool vertical = false;
  float lumaDeflect = 0.0f, lumaDeflectX = 0.0f;
  float wobble = 0.0f, rotate = 0.0f, zThreshold = 0.0f, blooming = 0.0f;
  std::uint32_t lineSkip = 1;
  bool still = false;  // over stillGrid
};

const Case kCases[] = {
    // 69 steps a line (17 whole chunks and one step over), 23 a column
    // (five and three over); the chunks of every case fill more than one
    // row of the steps picture.
    {"traces lifted by brightness, every other line", false, 0.15f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 2},
    {"upright traces pushed sideways", true, 0.02f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 3},
    {"swaying, turned and blanked below the threshold", false, 0.1f, 0.05f, 0.03f, 12.0f, 0.3f, 0.5f, 1},
    // Pushed back as far as it moves on, each line stands still over the
    // left half: steps too short to sweep, piled into one spot.
    {"standing still where the picture brightens", false, 0.0f, -2.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2, true},
};

// A grid with a jump in brightness across it, a dark run that the
// threshold blanks and colour, so that steps rise, fall and go out.
Picture grid(std::uint32_t width, std::uint32_t lines) {
  Picture p(width, lines);
  for (std::uint32_t y = 0; y < lines; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float ramp = static_cast<float>((x * 7 + y * 3) % 11) / 10.0f;
      const float level = x < width / 3 ? 0.9f : (x < width / 2 ? 0.05f : ramp);
      p.set(x, y, {level, 0.6f * level + 0.2f * (y % 2), level * level, 1.0f});
    }
  }
  return p;
}

// Grey brightening across the left half as fast as a luma push of -2.5
// picture heights (the output is 1.5 wide) holds the beam back.
Picture stillGrid(std::uint32_t width, std::uint32_t lines) {
  Picture p(width, lines);
  for (std::uint32_t y = 0; y < lines; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float level = 0.6f * static_cast<float>(std::min(x, width / 2)) / static_cast<float>(width);
      p.set(x, y, {level, level, level, 1.0f});
    }
  }
  return p;
}

SplatUniforms record(const Case& c, std::uint32_t width, std::uint32_t lines) {
  SplatUniforms u{};
  u.gridWidth = width;
  u.lines = lines;
  u.outputWidth = kOutWidth;
  u.outputHeight = kOutHeight;
  u.lumaDeflect = c.lumaDeflect;
  u.spotSigma = 0.3f;
  u.blooming = c.blooming;
  u.linePitch = 1.0f / static_cast<float>(lines);
  u.wobble = c.wobble;
  u.wobbleFrequency = 3.0f;
  u.wobblePhaseX = 0.2f;
  u.wobblePhaseY = 0.7f;
  u.aspect = static_cast<float>(kOutWidth) / kOutHeight;
  u.pixelPH = 1.0f / kOutHeight;
  u.lumaDeflectX = c.lumaDeflectX;
  u.zThreshold = c.zThreshold;
  u.rotateCos = std::cos(c.rotate * 3.14159265f / 180.0f);
  u.rotateSin = std::sin(c.rotate * 3.14159265f / 180.0f);
  u.lineSkip = c.lineSkip;
  u.scanDirection = c.vertical ? 1 : 0;
  return u;
}

double luma(const std::array<double, 3>& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

// What the kernels draw, step by step in double precision. Pixels that lie
// within a hair of a step's reach, where float and double may decide
// differently whether the step reaches them, are marked uncertain.
struct Reference {
  Picture light{kOutWidth, kOutHeight};
  std::vector<bool> uncertain = std::vector<bool>(std::size_t{kOutWidth} * kOutHeight, false);
};

Reference reference(const Picture& g, const SplatUniforms& u) {
  constexpr double kPi = 3.14159265358979;
  auto drive = [&](int x, int y) {
    std::array<double, 3> c{};
    for (int i = 0; i < 3; ++i) c[i] = std::max<double>(g.at(x, y)[i], 0.0);
    if (u.zThreshold > 0.0f) {
      const double z = u.zThreshold, t = std::clamp((luma(c) - (z - 0.02)) / 0.04, 0.0, 1.0);
      for (double& v : c) v *= t * t * (3.0 - 2.0 * t);
    }
    return c;
  };
  auto place = [&](int x, int y, const std::array<double, 3>& c) {
    double px = (x + 0.5) / u.gridWidth * u.aspect, py = (y + 0.5) / u.lines;
    px += u.lumaDeflectX * luma(c);
    py -= u.lumaDeflect * luma(c);
    if (u.wobble > 0.0f) {
      const double f = 2.0 * kPi * u.wobbleFrequency;
      px += u.wobble * std::sin(f * py + 2.0 * kPi * u.wobblePhaseX);
      py += 0.5 * u.wobble * std::sin(f * px / u.aspect + 2.0 * kPi * u.wobblePhaseY);
    }
    const double mx = 0.5 * u.aspect, my = 0.5;
    return std::array<double, 2>{mx + u.rotateCos * (px - mx) - u.rotateSin * (py - my),
                                 my + u.rotateSin * (px - mx) + u.rotateCos * (py - my)};
  };

  Reference r;
  const bool vertical = u.scanDirection == 1;
  const int along = static_cast<int>(vertical ? u.lines : u.gridWidth);
  const int across = static_cast<int>(vertical ? u.gridWidth : u.lines);
  const double spacing = vertical ? 1.0 / u.lines : double(u.aspect) / u.gridWidth;
  const double pitch = vertical ? double(u.aspect) / u.gridWidth : u.linePitch;
  for (int trace = 0; trace < across; trace += static_cast<int>(u.lineSkip)) {
    for (int step = 0; step + 1 < along; ++step) {
      const int x0 = vertical ? trace : step, y0 = vertical ? step : trace;
      const int x1 = vertical ? trace : step + 1, y1 = vertical ? step + 1 : trace;
      const auto cf = drive(x0, y0), ct = drive(x1, y1);
      const auto a = place(x0, y0, cf), b = place(x1, y1, ct);
      const double bright = 0.5 * (luma(cf) + luma(ct));
      const double sigma0 = u.spotSigma * u.linePitch * (1.0 + u.blooming * std::clamp(bright, 0.0, 1.5));
      const double variance = sigma0 * sigma0 + 0.25 * u.pixelPH * u.pixelPH;
      const double sigma = std::sqrt(variance), reach = 3.0 * sigma;
      const double segment = std::hypot(b[0] - a[0], b[1] - a[1]);
      const double dx = segment > 1e-6 ? (b[0] - a[0]) / segment : 1.0;
      const double dy = segment > 1e-6 ? (b[1] - a[1]) / segment : 0.0;
      for (std::uint32_t y = 0; y < kOutHeight; ++y) {
        for (std::uint32_t x = 0; x < kOutWidth; ++x) {
          const double px = (x + 0.5) / kOutWidth * u.aspect - a[0], py = (y + 0.5) / kOutHeight - a[1];
          const double along_ = px * dx + py * dy, across_ = -px * dy + py * dx;
          const double margin = std::min({along_ + reach, segment + reach - along_, reach - std::abs(across_)});
          if (std::abs(margin) < 1e-4) r.uncertain[std::size_t{y} * kOutWidth + x] = true;
          if (margin < 0.0) continue;
          const double gauss = 1.0 / (sigma * std::sqrt(2.0 * kPi));
          const double acrossLight = std::exp(-0.5 * across_ * across_ / variance) * gauss;
          const double alongLight =
              segment > 1e-3 * sigma
                  ? 0.5 * (std::erf((segment - along_) / (std::sqrt(2.0) * sigma)) -
                           std::erf(-along_ / (std::sqrt(2.0) * sigma))) / segment
                  : std::exp(-0.5 * along_ * along_ / variance) * gauss;
          const double t = std::clamp(along_ / std::max(segment, 1e-6), 0.0, 1.0);
          const double amount = spacing * pitch * acrossLight * alongLight;
          float* out = r.light.at(x, y);
          for (int i = 0; i < 3; ++i) out[i] += static_cast<float>((cf[i] + (ct[i] - cf[i]) * t) * amount);
        }
      }
    }
  }
  return r;
}

class ScanBeam : public testing::KernelTest {
 protected:
  struct Chunks {
    TextureHandle segments;
    std::uint32_t across = 0, traced = 0;
  };

  // The chunks of `u`, followed by splatSegments.
  Chunks follow(TextureHandle g, const SplatUniforms& u) {
    const bool vertical = u.scanDirection == 1;
    const std::uint32_t along = vertical ? u.lines : u.gridWidth;
    Chunks c;
    c.traced = ((vertical ? u.gridWidth : u.lines) + u.lineSkip - 1) / u.lineSkip;
    c.across = std::max((along - 1 + kSplatChunk - 1) / kSplatChunk, 1u);
    const std::uint32_t rows = (c.across * c.traced + kSplatChunksPerRow - 1) / kSplatChunksPerRow;
    c.segments = blank(kSplatChunksPerRow * kSplatChunkTexels, rows);
    testing::Bindings b;
    b.texture(0, g).texture(1, c.segments).record(0, u);
    if (!run("splatSegments", b, c.across, c.traced)) return {};
    return c;
  }

  // The chunks lit by tiles as the engine encodes them, with room for
  // `entries` in the tiles' lists (tiles whose lists do not fit walk every
  // chunk).
  Picture light(TextureHandle g, const SplatUniforms& u, std::uint64_t entries) {
    const Chunks c = follow(g, u);
    if (!c.segments) return {};
    const std::uint32_t tilesAcross = (kOutWidth + kSplatTile - 1) / kSplatTile;
    const std::uint32_t tilesDown = (kOutHeight + kSplatTile - 1) / kSplatTile;
    const BufferHandle bins =
        buffer((3ull * tilesAcross * tilesDown + 1 + kSplatTileEntryWords * entries) * sizeof(std::uint32_t));
    const TextureHandle beam = blank(kOutWidth, kOutHeight);
    testing::Bindings b;
    b.texture(1, c.segments).texture(2, beam).buffer(8, bins).record(0, u);
    const bool ran = run("splatTilesClear", b, tilesAcross, tilesDown) &&
                     run("splatTilesCount", b, c.across, c.traced) && runGroups("splatTilesStart", b, 1) &&
                     run("splatTilesFill", b, c.across, c.traced) &&
                     run("splatTilesSort", b, tilesAcross, tilesDown) &&
                     run("splatLight", b, tilesAcross * kSplatTile, tilesDown);
    return ran ? download(beam) : Picture{};
  }
};

TEST_F(ScanBeam, ChunksLightWhatEveryStepSweeps) {
  if (!device) GTEST_SKIP() << "no device";
  constexpr std::uint32_t kGridWidth = 70, kLines = 24;
  const Picture moving = grid(kGridWidth, kLines), still = stillGrid(kGridWidth, kLines);
  const TextureHandle movingTexture = upload(moving), stillTexture = upload(still);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Picture& g = c.still ? still : moving;
    const TextureHandle gridTexture = c.still ? stillTexture : movingTexture;
    const SplatUniforms u = record(c, kGridWidth, kLines);
    const Reference expected = reference(g, u);
    float top = 0.0f;
    for (std::size_t i = 0; i < expected.light.pixels.size(); ++i) top = std::max(top, expected.light.pixels[i]);
    ASSERT_GT(top, 0.1f);

    // Listed tiles, and tiles that walk every chunk (room for one entry:
    // most lists do not fit), which add the same chunks in the same order.
    const Picture listed = light(gridTexture, u, 16ull * kGridWidth * kLines);
    const Picture walked = light(gridTexture, u, 1);
    ASSERT_EQ(listed.width, kOutWidth);
    ASSERT_EQ(walked.width, kOutWidth);
    EXPECT_EQ(listed.pixels, walked.pixels);
    std::size_t lit = 0, wrong = 0;
    for (std::uint32_t y = 0; y < kOutHeight; ++y) {
      for (std::uint32_t x = 0; x < kOutWidth; ++x) {
        if (expected.uncertain[std::size_t{y} * kOutWidth + x]) continue;
        lit += expected.light.at(x, y)[1] > 0.01f * top;
        for (int i = 0; i < 3; ++i) {
          const float a = listed.at(x, y)[i], e = expected.light.at(x, y)[i];
          if (std::abs(a - e) > 1e-4f * top && wrong++ < 5) {
            ADD_FAILURE() << "(" << x << ", " << y << ") channel " << i << ": " << a << ", expected " << e;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(lit, kOutWidth * kOutHeight / 10) << "the traces light too little to tell";
  }
}

}  // namespace
}  // namespace orvelune::gpu
