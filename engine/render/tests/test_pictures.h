// Pictures the kernel tests draw for themselves, and the plan of a look at
// the small sizes the tests run at.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel_harness.h"
#include "orvelune/look.h"
#include "orvelune/plan/frame_plan.h"
#include "orvelune/presets.h"

namespace orvelune::gpu::testing {

// Ramps of red across and green down, a sine of blue that gets finer to
// the right and a sharp-edged box, RGBA rows from the top.
inline std::vector<float> rampsAndBox(std::uint32_t width, std::uint32_t height) {
  std::vector<float> pixels(std::size_t{width} * height * 4, 1.0f);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float* p = &pixels[(std::size_t{y} * width + x) * 4];
      const bool box = x >= 90 && x < 130 && y >= 30 && y < 70;
      p[0] = box ? 1.0f : (x + 0.5f) / width;
      p[1] = box ? 0.9f : (y + 0.5f) / height;
      p[2] = box ? 0.8f : 0.5f + 0.5f * std::sin(0.3f * static_cast<float>(x));
    }
  }
  return pixels;
}

// Every colour channel uniform in [lo, hi], alpha 1; the same seed gives the
// same picture.
inline Picture noisePicture(std::uint32_t width, std::uint32_t height, std::uint32_t seed,
                            float lo = 0.0f, float hi = 1.0f) {
  Picture p(width, height);
  std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    if (i % 4 == 3) {
      p.pixels[i] = 1.0f;
      continue;
    }
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    p.pixels[i] = lo + (hi - lo) * static_cast<float>(state >> 40) / 16777216.0f;
  }
  return p;
}

// Values on a 1/64 grid in [lo, hi], so that a half-float texture holds them
// exactly; alpha too in [0, 1] when `randomAlpha`, else 1.
inline Picture steppedNoise(std::uint32_t width, std::uint32_t height, std::uint32_t seed, float lo,
                            float hi, bool randomAlpha) {
  Picture p = noisePicture(width, height, seed, lo, hi);
  const Picture alpha = noisePicture(width, height, seed + 1000);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    p.pixels[i] = i % 4 == 3 ? (randomAlpha ? std::round(alpha.pixels[i - 1] * 64.0f) / 64.0f : 1.0f)
                             : std::round(p.pixels[i] * 64.0f) / 64.0f;
  }
  return p;
}

// `inside` over the rectangle [x0, x1) × [y0, y1), `outside` elsewhere.
inline Picture rectanglePicture(std::uint32_t width, std::uint32_t height, std::uint32_t x0,
                                std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                                float inside = 1.0f, float outside = 0.0f) {
  Picture p(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float v = x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside;
      p.set(x, y, {v, v, v, 1.0f});
    }
  }
  return p;
}

// The plain look on a coarse signal grid, which keeps a frame cheap.
inline CRTParameters coarsePlainLook() {
  CRTParameters look = parametersFor("Clean Slate");
  look.scanlines = 120;
  look.resolution = 120;
  return look;
}

// The plan of `look` for a 160 × 120 source and output (sRGB, 30 fps), as
// the engine would make it for frame `frame`.
inline FramePlan smallPlan(const CRTParameters& look, std::int64_t frame = 0,
                           std::uint32_t width = 160, std::uint32_t height = 120,
                           std::uint64_t history = 7) {
  return planFrame(look, width, height, width, height, Region{0, 0, width, height}, false, 258,
                   FrameClock{frame, 30.0}, history, nullptr, nullptr, 1.0f);
}

// The record of one stage of the plan of `look` (made as smallPlan does),
// with a check that planning switched the stage on.
template <class Record>
Record plannedRecord(const CRTParameters& look, bool FramePlan::*on, Record FramePlan::*record,
                     std::uint32_t width = 160, std::uint32_t height = 120) {
  const FramePlan plan = smallPlan(look, 0, width, height);
  EXPECT_TRUE(plan.*on);
  return plan.*record;
}

}  // namespace orvelune::gpu::testing
