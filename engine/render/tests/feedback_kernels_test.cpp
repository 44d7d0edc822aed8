// The kernels of persistence and feedback whose arithmetic is fixed, against
// CPU references, and the properties of the loop's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel_harness.h"
#include "orvelune/uniforms.glsl.h"
#include "pipeline_features.h"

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
  // The kernel's own pipeline counts its frames; a look's is built for them.
  const struct {
    std::uint32_t count;
    bool built;
  } cases[] = {{0, false}, {1, false}, {3, false}, {8, false}, {1, true}, {3, true}, {8, true}, {12, true}};
  for (const auto& [count, built] : cases) {
    PersistUniforms u{};
    u.frames = count;
    for (std::uint32_t i = 0; i < 32; ++i) u.weights[i] = 0.05f + 0.01f * static_cast<float>(i);
    const TextureHandle out = blank(kWidth, kHeight);
    Bindings b;
    for (std::uint32_t i = 0; i < 8; ++i) b.texture(i, textures[i]);
    b.texture(8, out).record(0, u);
    const auto spec = specialisationFor(Kernel::persistAccumulate, u);
    ASSERT_TRUE(spec);
    ASSERT_TRUE(run("persistAccumulate", b, kWidth, kHeight,
                    built ? functionConstants(*spec) : std::vector<FunctionConstant>{}));

    Picture expected(kWidth, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        float* e = expected.at(x, y);
        for (std::uint32_t i = 0; i < std::min(count, 8u); ++i) {
          for (int c = 0; c < 3; ++c) e[c] += frames[i].at(x, y)[c] * u.weights[4 * i + c];
        }
        e[3] = 1.0f;
      }
    }
    SCOPED_TRACE(::testing::Message() << count << (built ? " frames, built for them" : " frames"));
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

// A loop record that changes nothing: the previous picture comes back as it
// was, on the signal (no change of domain), and takes the whole picture.
FeedbackUniforms still() {
  FeedbackUniforms u{};
  u.amount = 1.0f;
  u.zoomInverse = 1.0f;
  u.rotateCos = 1.0f;
  u.hueCos = 1.0f;
  u.aspect = 1.0f;
  u.gain = 1.0f;
  u.signalInput = 1;
  u.tubeGamma = 2.4f;
  u.step = 1.0f;
  return u;
}

// Flat grey, opaque.
Picture flat(std::uint32_t side, float level) {
  Picture p(side, side, level);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) p.at(x, y)[3] = 1.0f;
  }
  return p;
}

// A 3 × 3 dot of `level` centred at (x, y).
void dot(Picture& p, std::uint32_t x, std::uint32_t y, float level) {
  for (std::uint32_t j = y - 1; j <= y + 1; ++j) {
    for (std::uint32_t i = x - 1; i <= x + 1; ++i) p.set(i, j, {level, level, level, 1.0f});
  }
}

// The middle column of the bright pixels of row y (0 when there are none).
std::uint32_t brightMiddle(const Picture& p, std::uint32_t y) {
  std::uint32_t first = p.width, last = 0;
  for (std::uint32_t x = 0; x < p.width; ++x) {
    if (p.at(x, y)[0] < 0.6f) continue;
    first = std::min(first, x);
    last = x;
  }
  return first <= last ? (first + last) / 2 : 0;
}

TEST_F(FeedbackKernels, TheCameraLoopMovesThePreviousPictureAboutTheCentre) {
  constexpr std::uint32_t kSide = 64;
  // A bright dot a quarter of the way right of the centre, on grey.
  Picture previous = flat(kSide, 0.2f);
  const Picture current = flat(kSide, 0.2f);
  dot(previous, 48, 32, 1.0f);
  const TextureHandle prev = upload(previous), cur = upload(current);
  struct Case {
    const char* name;
    float zoomInverse, offsetX, amount;
    std::uint32_t dot;  // about the column the dot lands in, 0 for none
  } cases[] = {
      {"unchanged", 1.0f, 0.0f, 1.0f, 48},
      {"zoomed out to half: towards the centre", 2.0f, 0.0f, 1.0f, 40},
      {"moved right by an eighth", 1.0f, 0.125f, 1.0f, 56},
      {"no loop: the current picture", 1.0f, 0.0f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    FeedbackUniforms u = still();
    u.zoomInverse = c.zoomInverse;
    u.offsetX = c.offsetX;
    u.amount = c.amount;
    const TextureHandle out = blank(kSide, kSide);
    ASSERT_TRUE(run("feedbackStep",
                    Bindings{}.texture(0, cur).texture(3, cur).texture(7, prev).texture(4, prev).texture(2, cur).texture(1, out)
                        .record(0, u),
                    kSide, kSide));
    const Picture got = download(out);
    if (c.dot == 0) {
      expectNear(got, current, 1e-6f);
      continue;
    }
    EXPECT_NEAR(brightMiddle(got, 32), c.dot, 1.0) << c.name;
  }
}

TEST_F(FeedbackKernels, EdgeFlowCarriesItsTrailAlongTheDriftAndFadesIt) {
  constexpr std::uint32_t kSide = 64;
  // A flat picture has no edges; the previous frame's trail is a dot over
  // the picture dimmed by half.
  const Picture current = flat(kSide, 0.4f);
  Picture previous = flat(kSide, 0.2f);
  dot(previous, 32, 40, 0.2f + 0.8f);
  FeedbackUniforms u = still();
  u.style = 1;
  u.driftSmooth = 1.0f;
  u.fade = 0.1f;
  u.driftY = -0.25f * 30.0f;  // up a quarter of the picture in one frame
  const TextureHandle out = blank(kSide, kSide);
  const TextureHandle cur = upload(current), prev = upload(previous);
  ASSERT_TRUE(run("feedbackStep",
                  Bindings{}.texture(0, cur).texture(3, cur).texture(7, prev).texture(4, prev).texture(2, cur)
                      .texture(1, out).record(0, u),
                  kSide, kSide));
  const Picture got = download(out);
  // Up by 16 rows, at 90 % of its light, over the dimmed picture.
  EXPECT_NEAR(got.at(32, 24)[0], 0.2f + 0.9f * 0.8f, 1e-3f);
  EXPECT_NEAR(got.at(32, 40)[0], 0.2f, 1e-3f);
  EXPECT_NEAR(got.at(10, 10)[0], 0.2f, 1e-3f);
}

// Discs of short reach are weighed onto the block of texels their taps
// share: they must draw what their 34 bilinear taps draw, out to the
// block's reach and where taps fall past the picture's edges.
TEST_F(FeedbackKernels, EdgeFlowsNearDiscsDrawWhatTheirTapsDraw) {
  const Picture previous = pattern(2), current = pattern(5);
  const TextureHandle prev = upload(previous), cur = upload(current);
  struct Case {
    const char* name;
    float across, down;  // the disc's reach in texels
    float zoomInverse, offsetX;
  } cases[] = {
      {"within a texel", 0.6f, 0.4f, 1.0f, 0.0f},
      {"a texel and more", 1.3f, 0.9f, 1.0f, 0.03f},
      {"the block's reach, off the texels", 1.89f, 1.39f, 1.07f, 0.0f},
      {"taps past the edges", 1.5f, 1.2f, 1.3f, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeedbackUniforms u = still();
    u.style = 1;
    u.amount = 0.8f;
    u.signalInput = 0;
    u.fade = 0.05f;
    u.driftSmooth = 1.0f;
    u.zoomInverse = c.zoomInverse;
    u.offsetX = c.offsetX;
    u.diffuse = c.down / static_cast<float>(kHeight);
    u.aspect = u.diffuse * static_cast<float>(kWidth) / c.across;
    const Specialisation near = feedbackStepSpecialisation(u, kWidth, kHeight);
    ASSERT_NE(near.features & kFeedbackDiscNear, 0u);
    ASSERT_EQ(near.features & kFeedbackDiscTaps, 0u);
    Specialisation taps = near;
    taps.features = (taps.features & ~kFeedbackDiscNear) | kFeedbackDiscTaps;

    Picture pictures[2];
    for (const Specialisation* s : {&near, static_cast<const Specialisation*>(&taps)}) {
      const TextureHandle out = blank(kWidth, kHeight);
      ASSERT_TRUE(run("feedbackStep",
                      Bindings{}.texture(0, cur).texture(3, cur).texture(7, prev).texture(4, prev)
                          .texture(2, cur).texture(1, out).record(0, u),
                      kWidth, kHeight, functionConstants(*s)));
      pictures[s == &taps] = download(out);
    }
    // The same sums in another order.
    expectNear(pictures[0], pictures[1], 1e-5f);
  }
}

}  // namespace
}  // namespace orvelune::gpu::testing
