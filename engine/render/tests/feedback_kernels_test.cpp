// The kernels of persistence and feedback whose arithmetic is fixed, against
// CPU references, and the properties of the loop's step.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_harness.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune::gpu::testing {
namespace {

constexpr std::uint32_t kWidth = 23, kHeight = 17;

// A different picture for every seed, values a little outside 0 … 1 too.
Picture pattern(int seed) {
  Picture p(kWidth, kHeight);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const float t = static_cast<float>(seed) * 0.7f;
      p.set(x, y, {0.6f + 0.7f * std::sin(0.31f * x + t), 0.5f + 0.6f * std::cos(0.23f * y - t),
                   0.4f + 0.5f * std::sin(0.17f * (x + y) + 2.0f * t), 1.0f});
    }
  }
  return p;
}

class FeedbackKernels : public KernelTest {};

TEST_F(FeedbackKernels, PersistAccumulateWeighsEachFrameChannelByChannel) {
  std::vector<Picture> frames;
  std::vector<TextureHandle> textures;
  for (int i = 0; i < 8; ++i) {
    frames.push_back(pattern(i));
    textures.push_back(upload(frames.back()));
  }
  for (const std::uint32_t count : {0u, 1u, 3u, 8u}) {
    PersistUniforms u{};
    u.frames = count;
    for (std::uint32_t i = 0; i < 32; ++i) u.weights[i] = 0.05f + 0.01f * static_cast<float>(i);
    const TextureHandle out = blank(kWidth, kHeight);
    Bindings b;
    for (std::uint32_t i = 0; i < 8; ++i) b.texture(i, textures[i]);
    b.texture(8, out).record(0, u);
    ASSERT_TRUE(run("persistAccumulate", b, kWidth, kHeight));

    Picture expected(kWidth, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        float* e = expected.at(x, y);
        for (std::uint32_t i = 0; i < count; ++i) {
          for (int c = 0; c < 3; ++c) e[c] += frames[i].at(x, y)[c] * u.weights[4 * i + c];
        }
        e[3] = 1.0f;
      }
    }
    SCOPED_TRACE(count);
    expectNear(download(out), expected, 1e-5f);
  }
}

TEST_F(FeedbackKernels, FeedbackCompositeIsTheBrighterOfEachChannel) {
  const Picture source = pattern(1), loop = pattern(4);
  const TextureHandle out = blank(kWidth, kHeight);
  ASSERT_TRUE(run("feedbackComposite",
                  Bindings{}.texture(0, upload(source)).texture(7, upload(loop)).texture(1, out),
                  kWidth, kHeight));
  Picture expected(kWidth, kHeight);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        expected.at(x, y)[c] = std::max(source.at(x, y)[c], loop.at(x, y)[c]);
      }
      expected.at(x, y)[3] = 1.0f;
    }
  }
  expectNear(download(out), expected, 0.0f);
}

}  // namespace
}  // namespace orvelune::gpu::testing
