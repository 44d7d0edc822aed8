// The chain kernels whose arithmetic is fixed, against CPU references of the
// same arithmetic: the loop mix, the frame store and the pre-glow pyramid,
// with the records that planning makes for looks that use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "kernel_harness.h"
#include "orvelune/plan/pass_records.h"
#include "test_pictures.h"

namespace orvelune::gpu::testing {
namespace {

using Rgb = std::array<float, 3>;

// Drops alpha, which the references set themselves when they build the expected pixel.
Rgb rgbOf(const std::array<float, 4>& c) { return {c[0], c[1], c[2]}; }

// The rows for the second and third values each sum to zero, so a grey gives (grey, 0, 0) apart
// from float rounding.
Rgb yiqOf(Rgb c) {
  return {0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2],
          0.5959f * c[0] - 0.2746f * c[1] - 0.3213f * c[2],
          0.2115f * c[0] - 0.5227f * c[1] + 0.3112f * c[2]};
}

// Only an approximate inverse of yiqOf: pure red comes back with about 0.9996 in its first
// channel. That gap is wider than the 1e-4 tolerance used below, so swapping in more exact digits
// here would move the references away from a kernel that uses these.
Rgb rgbOfYiq(Rgb v) {
  return {v[0] + 0.956f * v[1] + 0.619f * v[2], v[0] - 0.272f * v[1] - 0.647f * v[2],
          v[0] - 1.106f * v[1] + 1.703f * v[2]};
}

// A read at a position in texels (centres at n + 0.5), edges clamped.
Rgb bilinear(const Picture& t, float x, float y) {
  // Moves from texel positions to texel indices. At x = 2.5 the result is index 2 with no blend,
  // and at x = 3.0 it is an even mix of texels 2 and 3.
  const float px = x - 0.5f, py = y - 0.5f;
  // Rounds down before the cast because a cast alone rounds towards zero. A read at 0.2 gives px =
  // -0.3, which must become index -1 with fraction 0.7.
  const float ix = std::floor(px), iy = std::floor(py);
  const float fx = px - ix, fy = py - iy;
  const int cx = static_cast<int>(ix), cy = static_cast<int>(iy);
  Rgb out{};
  for (int c = 0; c < 3; ++c) {
    const float top = t.clamped(cx, cy)[c] + (t.clamped(cx + 1, cy)[c] - t.clamped(cx, cy)[c]) * fx;
    const float bottom =
        t.clamped(cx, cy + 1)[c] + (t.clamped(cx + 1, cy + 1)[c] - t.clamped(cx, cy + 1)[c]) * fx;
    out[c] = top + (bottom - top) * fy;
  }
  return out;
}

// Cubic B-spline interpolation of `t` at the centre of pixel (x, y) of a
// picture `width` × `height`.
Rgb bspline(const Picture& t, std::uint32_t x, std::uint32_t y, std::uint32_t width,
            std::uint32_t height) {
  const float size[2] = {static_cast<float>(t.width), static_cast<float>(t.height)};
  const float out[2] = {static_cast<float>(width), static_cast<float>(height)};
  const float at[2] = {static_cast<float>(x), static_cast<float>(y)};
  // The sixteen texels of the cubic are read as four bilinear taps. For each axis, g0 and g1 are
  // the weights of the lower and upper pair of texels, and h0 and h1 are the positions between the
  // texels of a pair where a bilinear read splits them in the right ratio.
  float g0[2], g1[2], h0[2], h1[2];
  for (int a = 0; a < 2; ++a) {
    const float p = (at[a] + 0.5f) * size[a] / out[a] - 0.5f;
    const float i = std::floor(p), f = p - i;
    const float w0 = (1 - f) * (1 - f) * (1 - f) / 6, w1 = (3 * f * f * f - 6 * f * f + 4) / 6;
    const float w2 = (-3 * f * f * f + 3 * f * f + 3 * f + 1) / 6, w3 = f * f * f / 6;
    g0[a] = w0 + w1;
    g1[a] = w2 + w3;
    // At f = 0 the weights are 1/6, 4/6, 1/6 and 0, so g0 = 5/6 and h0 = i + 0.3. That read takes
    // 0.2 of texel i - 1 and 0.8 of texel i, which g0 scales back to 1/6 and 4/6. Both g0 and g1
    // stay at 1/6 or more, so neither division meets zero.
    h0[a] = i - 0.5f + w1 / g0[a];
    h1[a] = i + 1.5f + w3 / g1[a];
  }
  const Rgb a = bilinear(t, h0[0], h0[1]), b = bilinear(t, h1[0], h0[1]);
  const Rgb c = bilinear(t, h0[0], h1[1]), d = bilinear(t, h1[0], h1[1]);
  Rgb v{};
  for (int k = 0; k < 3; ++k) {
    v[k] = g0[1] * (g0[0] * a[k] + g1[0] * b[k]) + g1[1] * (g0[0] * c[k] + g1[0] * d[k]);
  }
  return v;
}

class ChainReference : public KernelTest {};

TEST_F(ChainReference, LoopMix) {
  CRTParameters look;
  look.loopAmount = 1.3f;  // above 1 the current picture is no longer dimmed further
  look.loopShift = 0.37f;
  look.loopHue = 35.0f;
  look.tubeGamma = 2.4f;
  // Kernel and reference take their numbers from this same record, so the comparison covers the
  // kernel's arithmetic and not the planned values.
  const LoopUniforms u = smallPlan(look).loop;
  ASSERT_GT(u.shiftSamples, 1.0f);  // a delay of more than a sample, and a fraction

  const Picture current = noisePicture(160, 120, 1, -0.2f, 1.2f);
  const Picture previous = noisePicture(160, 120, 2, -0.2f, 1.6f);
  const TextureHandle out = blank(160, 120);
  ASSERT_TRUE(run("loopMix",
                  Bindings{}.texture(0, upload(current)).texture(7, upload(previous)).texture(1, out).record(0, u),
                  160, 120));

  Picture expected(160, 120);
  for (std::uint32_t y = 0; y < 120; ++y) {
    for (std::uint32_t x = 0; x < 160; ++x) {
      // Subtracting the shift moves the previous picture to the right; the leftmost columns read
      // beyond the edge and repeat it.
      const Rgb p = bilinear(previous, x + 0.5f - u.shiftSamples, y + 0.5f);
      Rgb q;
      // The power comes after the interpolation, since the two orders give different results.
      // Negative values are cut to zero first because a fractional power of them is not a number.
      for (int c = 0; c < 3; ++c) q[c] = std::pow(std::max(p[c], 0.0f), u.invGamma);
      const Rgb v = yiqOf(q);
      // Turns the two colour values by the hue angle and leaves the first value, the brightness,
      // alone.
      const Rgb back = rgbOfYiq({v[0], u.hueCos * v[1] - u.hueSin * v[2], u.hueSin * v[1] + u.hueCos * v[2]});
      const Rgb c = rgbOf(current.clamped(x, y));
      std::array<float, 4> o{0, 0, 0, 1};
      for (int k = 0; k < 3; ++k) {
        // With a gain of 1.3 the current picture keeps 0.5 and the returned one gets 0.65; with a
        // gain of 0.6 the shares are 0.7 and 0.3.
        o[k] = std::clamp((1 - 0.5f * std::min(u.gain, 1.0f)) * c[k] + 0.5f * u.gain * back[k], -0.4f, 1.8f);
      }
      expected.set(x, y, o);
    }
  }
  expectNear(download(out), expected, 1e-4f);
}

TEST_F(ChainReference, FrameStore) {
  const struct {
    const char* name;
    float adcBits, bitRot;
    std::int64_t frame;
  } cases[] = {
      {"three bits", 3.0f, 0.0f, 0},
      {"bit rot", 7.0f, 0.8f, 40},
      {"one bit with rot", 1.0f, 0.3f, 7},
  };
  const Picture input = noisePicture(160, 120, 3, -0.3f, 1.3f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRTParameters look;
    look.adcBits = c.adcBits;
    look.bitRot = c.bitRot;
    const FramePlan plan = smallPlan(look, c.frame);
    ASSERT_TRUE(plan.frameStoreOn);
    FrameStoreUniforms u = plan.frameStore;
    // Without a set bit in one of the masks, the rot cases would pass without reaching the bit
    // operations.
    if (c.bitRot > 0) {
      ASSERT_NE(u.stuckHigh | u.stuckLow | u.flip, 0u);
    }
    // Sets the store's grid to the output size, as the reference takes one input pixel for each
    // output pixel and does no resampling.
    u.gridWidth = 160;
    u.lines = 120;
    const TextureHandle out = blank(160, 120);
    ASSERT_TRUE(run("frameStore", Bindings{}.texture(0, upload(input)).texture(1, out).record(0, u), 160, 120));

    const auto store = [&](float v, float lo, float hi) {
      const float t = std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f);
      // At least two levels, so that steps is never zero. With 8 levels, steps is 7 and t = 0.5
      // rounds up to 4/7; a colour value of 0 in the range -0.6 to 0.6 is therefore stored as
      // about 0.086.
      const float steps = std::max(u.levels, 2.0f) - 1;
      float q = std::floor(steps * t + 0.5f) / steps;
      if ((u.stuckHigh | u.stuckLow | u.flip) != 0) {
        auto b = static_cast<std::uint32_t>(std::floor(255 * q + 0.5f));
        // The order matters: a bit in both stuck masks ends low, and the flip acts on the result.
        // The masks work on an 8-bit code whatever the number of levels, and the final mask keeps
        // q at or below 1.
        b = (((b | u.stuckHigh) & ~u.stuckLow) ^ u.flip) & 0xffu;
        q = static_cast<float>(b) / 255;
      }
      return lo + q * (hi - lo);
    };
    Picture expected(160, 120);
    for (std::uint32_t y = 0; y < 120; ++y) {
      for (std::uint32_t x = 0; x < 160; ++x) {
        const Rgb v = yiqOf(rgbOf(input.clamped(x, y)));
        const Rgb o = rgbOfYiq({store(v[0], -0.1f, 1.1f), store(v[1], -0.6f, 0.6f), store(v[2], -0.55f, 0.55f)});
        expected.set(x, y, {o[0], o[1], o[2], 1.0f});
      }
    }
    expectNear(download(out), expected, 1e-4f);
  }
}

// The whole pyramid as the chain runs it; each pass is checked against the
// reference applied to what the GPU gave the pass before, so a fault shows
// in the pass that makes it.
TEST_F(ChainReference, PreGlowPyramid) {
  CRTParameters look;
  look.preGlow = 1.4f;
  look.preGlowThreshold = 0.5f;
  look.preGlowSize = 0.3f;
  const FramePlan plan = smallPlan(look);
  ASSERT_TRUE(plan.preGlowOn);
  const std::uint32_t levels = plan.preGlowLevels;
  ASSERT_GE(levels, 3u);

  const Picture picture = noisePicture(150, 110, 4, 0.0f, 1.2f);
  std::vector<Picture> down;
  std::vector<TextureHandle> downTextures;
  for (std::uint32_t k = 0; k < levels; ++k) {
    SCOPED_TRACE("down level " + std::to_string(k));
    const auto [w, h] = preGlowLevelSize(110, 150, 110, k);
    const PreGlowUniforms u = preGlowDownUniforms(plan, k);
    const Picture& in = k == 0 ? picture : down.back();
    // The chain's kernel loads its working pictures as images; the one that
    // reads any picture through a sampler draws the same.
    const TextureHandle input = upload(in), out = blank(w, h), sampled = blank(w, h);
    ASSERT_TRUE(run("preGlowDownLoaded", Bindings{}.texture(0, input).texture(1, out).record(0, u), w, h));
    ASSERT_TRUE(run("preGlowDown", Bindings{}.texture(0, input).texture(1, sampled).record(0, u), w, h));
    Picture expected(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        // Half an output texel. Where the input is exactly twice the output's size, this is one
        // input texel, and each tap falls on a corner and averages four texels.
        const float hx = 0.5f / w, hy = 0.5f / h;
        const float cx = (x + 0.5f) / w, cy = (y + 0.5f) / h;
        const auto tap = [&](float a, float b) {
          return bilinear(in, (cx + hx * a) * in.width, (cy + hy * b) * in.height);
        };
        // The weights sum to 1, so a flat picture keeps its value through the filter.
        const struct { float a, b, w; } taps[] = {
            {0, 0, 0.125f},  {-2, -2, 0.03125f}, {2, -2, 0.03125f}, {-2, 2, 0.03125f}, {2, 2, 0.03125f},
            {0, -2, 0.0625f}, {0, 2, 0.0625f},  {-2, 0, 0.0625f},  {2, 0, 0.0625f},
            {-1, -1, 0.125f}, {1, -1, 0.125f},  {-1, 1, 0.125f},   {1, 1, 0.125f}};
        Rgb s{};
        for (const auto& t : taps) {
          const Rgb v = tap(t.a, t.b);
          for (int c = 0; c < 3; ++c) s[c] += t.w * v[c];
        }
        // Only the first pass applies the threshold, after filtering and on powered values, so the
        // later levels hold light in that same scale.
        if (u.first != 0) {
          for (float& v : s) v = std::pow(std::max(v, 0.0f), u.sourceGamma);
          const float m = std::max({s[0], s[1], s[2]});
          const float d = m - std::pow(u.threshold, u.sourceGamma);
          const float kk = std::clamp(d + u.knee, 0.0f, 2 * u.knee);
          // A soft knee: nothing passes below -knee, a quadratic covers the range up to +knee, and
          // d itself applies above. With a knee of 0.2, d = 0 gives 0.05 and d = 0.2 gives 0.2,
          // where the curve meets the line. The small constant covers a knee of zero.
          const float q = kk * kk / (4 * u.knee + 0.00001f);
          // One factor for the three channels, taken from the largest, keeps their ratios and so
          // the hue.
          for (float& v : s) v *= std::max(q, d) / std::max(m, 0.00001f);
        }
        expected.set(x, y, {s[0], s[1], s[2], 1.0f});
      }
    }
    Picture actual = download(out);
    expectNear(actual, expected, 1e-4f);
    // Zero tolerance: both kernels must give identical values.
    expectNear(download(sampled), actual, 0.0f);
    // Has to stay last in the loop, because `in` may refer to an element of `down` that growing
    // the vector would move.
    down.push_back(std::move(actual));
    downTextures.push_back(out);
  }

  Picture wider = down.back();
  // The test compares before it decrements, so the unsigned counter ends cleanly. With 3 levels it
  // visits 1 and then 0; the smallest level enters only as the first `wider`.
  for (std::uint32_t k = levels - 1; k-- > 0;) {
    SCOPED_TRACE("up level " + std::to_string(k));
    const PreGlowUniforms u = preGlowUpUniforms(plan, k);
    const std::uint32_t w = down[k].width, h = down[k].height;
    const TextureHandle out = blank(w, h);
    ASSERT_TRUE(run("preGlowUp",
                    Bindings{}.texture(0, upload(wider)).texture(7, downTextures[k]).texture(1, out).record(0, u),
                    w, h));
    Picture expected(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const Rgb b = bspline(wider, x, y, w, h);
        const Rgb own = rgbOf(down[k].clamped(x, y));
        expected.set(x, y, {u.weight * own[0] + u.widerScale * b[0], u.weight * own[1] + u.widerScale * b[1],
                            u.weight * own[2] + u.widerScale * b[2], 1.0f});
      }
    }
    wider = download(out);
    expectNear(wider, expected, 1e-4f);
  }

  // The composite adds the glow enlarged down to the picture's lines first,
  // then across as it reads it: the same cubic B-spline in two steps.
  const TextureHandle lines = blank(wider.width, 110);
  ASSERT_TRUE(run("preGlowLines", Bindings{}.texture(0, upload(wider)).texture(1, lines), wider.width, 110));
  Picture withAlpha = picture;
  // An alpha other than 1 shows whether the composite carries the picture's own alpha through.
  for (std::size_t i = 3; i < withAlpha.pixels.size(); i += 4) withAlpha.pixels[i] = 0.25f;
  const TextureHandle out = blank(150, 110);
  ASSERT_TRUE(run("preGlowComposite",
                  Bindings{}.texture(0, upload(withAlpha)).texture(7, lines).texture(1, out).record(0, plan.preGlow),
                  150, 110));
  Picture expected(150, 110);
  const float g = plan.preGlow.sourceGamma;
  for (std::uint32_t y = 0; y < 110; ++y) {
    for (std::uint32_t x = 0; x < 150; ++x) {
      const Rgb b = bspline(wider, x, y, 150, 110);
      std::array<float, 4> o{0, 0, 0, 0.25f};
      for (int c = 0; c < 3; ++c) {
        // The glow is added in powered light and the sum brought back. With g = 2, a picture value
        // of 0.6 and a glow share of 0.28 give the root of 0.64, which is 0.8.
        o[c] = std::pow(std::pow(std::max(picture.at(x, y)[c], 0.0f), g) + plan.preGlow.amount * b[c], 1 / g);
      }
      expected.set(x, y, o);
    }
  }
  expectNear(download(out), expected, 1e-4f);
}

}  // namespace
}  // namespace orvelune::gpu::testing
