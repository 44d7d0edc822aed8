// Rendering through the effects: the refusals with their statuses and log
// lines, the engine cache and its failure memory, which clips are fetched,
// frame ranges and identity, and pictures in 8, 16 and 32 bits.
#include <gtest/gtest.h>

#include "factories.h"
#include "linked_host.h"
#include "orvelune/engine/engine.h"
#include "orvelune/testing/log_capture.h"
#include "pictures.h"

namespace orvelune::ofx {
namespace {

using testing::Instance;
using testing::LinkedHost;
using testing::TestImage;

// Renders small pictures through the full effect in a linked host and checks statuses, log lines,
// clip fetches and pixels. The fixture creates one instance per test and connects a made picture
// as Source; tests then swap clips, set parameters or replace the engine creator before calling
// render. The engine cache belongs to the factory, not to the fixture, so a test that changes it
// must put it back. Log checks depend on the leading digit of a line, where 3 marks an error.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = std::make_unique<Instance>(host.full(), *host.full().contextDescriptor(kOfxImageEffectContextGeneral),
                                          kOfxImageEffectContextGeneral);
    ASSERT_EQ(instance->create(), kOfxStatOK);
    source = testing::madePicture(kWidth, kHeight);
    // The callback reads the member at every fetch, so it serves whatever picture source points to
    // at that moment.
    instance->connect("Source", [this](double time) {
      sourceTimes.push_back(time);
      return source;
    });
  }
  // The instance is destroyed before the count, so images it still held would be returned by then.
  // The count must be zero after refused renders too: each error path has to release what it
  // fetched.
  void TearDown() override {
    if (instance) {
      EXPECT_EQ(instance->destroy(), kOfxStatOK);
    }
    EXPECT_EQ(host.imagesOut, 0) << "images fetched and never released";
  }

  OfxStatus render(TestImage& output, Instance::RenderSettings settings = {}) {
    return instance->render(settings, output);
  }

  // Declared before the instance, so it is destroyed after it; the instance is built from this
  // host's effect.
  LinkedHost host;
  std::unique_ptr<Instance> instance;
  std::shared_ptr<TestImage> source;
  std::vector<double> sourceTimes;
};

// The cases share one instance and run in order. The first two replace the Source clip and the
// third puts the float picture back for the rest, so they can't be reordered freely.
TEST_F(RenderTest, RefusalsGiveTheirStatusAndOneLogLine) {
  orvelune::testing::LogCapture log;
  struct Case {
    const char* name;
    std::function<OfxStatus()> run;
    OfxStatus status;
    const char* line;  // empty: no error line
  } cases[] = {
      {"no source",
       [&] {
         // The clip is connected but yields no image: the frame fails without an error line.
         instance->connect("Source", [](double) { return std::shared_ptr<TestImage>(); });
         TestImage out(kWidth, kHeight);
         return render(out);
       },
       kOfxStatFailed, ""},
      {"half floats",
       [&] {
         instance->connect("Source", [&](double) { return std::make_shared<TestImage>(kWidth, kHeight, kOfxBitDepthHalf); });
         TestImage out(kWidth, kHeight, kOfxBitDepthHalf);
         return render(out);
       },
       kOfxStatErrUnsupported, "3 ofx: unsupported pixel format (need RGBA float)"},
      {"alpha only",
       [&] {
         instance->connect("Source", [&](double) { return source; });
         TestImage out(kWidth, kHeight, kOfxBitDepthFloat, kOfxImageComponentAlpha);
         return render(out);
       },
       kOfxStatErrUnsupported, "3 ofx: unsupported pixel format (need RGBA float)"},
      {"bounds differ",
       [&] {
         // The output has the same size as the source but is shifted by 4, so it is the position
         // that differs.
         TestImage out(kWidth, kHeight, kOfxBitDepthFloat, kOfxImageComponentRGBA, 0, false, 4, 0);
         return render(out);
       },
       kOfxStatErrImageFormat, "3 ofx: source/destination bounds differ"},
      {"GPU route without a queue",
       [&] {
         TestImage out(kWidth, kHeight);
         Instance::RenderSettings settings;
         settings.metalEnabled = true;
         return render(out, settings);
       },
       kOfxStatErrUnsupported, "3 ofx: Metal render enabled without a command queue"},
      {"GPU route with a queue",
       [&] {
         TestImage out(kWidth, kHeight);
         Instance::RenderSettings settings;
         settings.metalEnabled = true;
         // Any non-null pointer serves, since the render has to be refused before a queue is used.
         settings.metalQueue = this;
         return render(out, settings);
       },
       kOfxStatErrUnsupported, "3 ofx: Metal render is not available on this platform"},
  };
  for (const Case& c : cases) {
    // The log keeps growing over the cases, so each one looks only at the lines added after this
    // point.
    const std::size_t before = log.lines().size();
    EXPECT_EQ(c.run(), c.status) << c.name;
    std::size_t errors = 0;
    const auto lines = log.lines();
    for (std::size_t i = before; i < lines.size(); ++i) {
      // Other levels may appear, such as the level 2 notice about the host-memory path; only
      // errors are counted.
      if (lines[i].starts_with("3 ")) {
        ++errors;
        EXPECT_EQ(lines[i], c.line) << c.name;
      }
    }
    EXPECT_EQ(errors, std::string_view(c.line).empty() ? 0u : 1u) << c.name;
  }
}

TEST_F(RenderTest, EngineFailuresAreRememberedUntilUnload) {
  orvelune::testing::LogCapture log;
  EngineCache& cache = orveluneFactory().engineCache();
  int attempts = 0;
  // An engine left by an earlier render would be reused and the failing creator never called.
  cache.clear();
  cache.setCreator([&](const std::shared_ptr<gpu::Device>&, Status& status) {
    ++attempts;
    status = Status::failure("no device here");
    return std::unique_ptr<gpu::Engine>();
  });
  TestImage out(kWidth, kHeight);
  EXPECT_EQ(render(out), kOfxStatFailed);
  EXPECT_EQ(render(out), kOfxStatFailed);
  EXPECT_EQ(attempts, 1);
  // Both renders report the failure although creation was tried once, so the message is kept along
  // with the failure.
  EXPECT_EQ(log.count("3 ofx: engine unavailable: no device here"), 2u);

  // Unloading forgets the failure; without it the next render would fail from memory, even with a
  // working creator.
  host.full().unload();
  // Null brings back the usual creator. This also matters after the test, because the lambda
  // refers to locals that go away with it.
  cache.setCreator(nullptr);
  EXPECT_EQ(render(out), kOfxStatOK);
  EXPECT_EQ(attempts, 1);
  Status status;
  gpu::Engine* engine = cache.get(nullptr, status);
  EXPECT_EQ(cache.get(nullptr, status), engine);
}

TEST_F(RenderTest, RenderStateIsLoggedWhenItChanges) {
  orvelune::testing::LogCapture log;
  TestImage out(kWidth, kHeight);
  Instance::RenderSettings settings;
  ASSERT_EQ(render(out, settings), kOfxStatOK);
  ASSERT_EQ(render(out, settings), kOfxStatOK);
  EXPECT_EQ(log.count("1 ofx: render state: 64x48 scale 1.000000 draft 0 interactive 0 sequential 0 metal 0"), 1u);
  settings.draft = true;
  ASSERT_EQ(render(out, settings), kOfxStatOK);
  EXPECT_EQ(log.count("1 ofx: render state: 64x48 scale 1.000000 draft 1 interactive 0 sequential 0 metal 0"), 1u);
  // The shorter text matches both state lines, so a total of two shows that the repeated render
  // added none.
  EXPECT_EQ(log.count("1 ofx: render state:"), 2u);
  // Unlike the state line, this notice comes with every render: three renders, three notices.
  EXPECT_EQ(log.count("2 ofx: host did not enable Metal; using slow host-memory path"), 3u);
}

TEST_F(RenderTest, OptionalClipsAreFetchedOnlyWhenTheLookUsesThem) {
  int fills = 0, masks = 0;
  auto mask = std::make_shared<TestImage>(kWidth, kHeight, kOfxBitDepthFloat, kOfxImageComponentAlpha);
  instance->connect("Fill", [&](double) {
    ++fills;
    return source;
  });
  // Captures the mask by reference, so the picture assigned to it later is what the next fetch
  // returns.
  instance->connect("Focus Mask", [&](double) {
    ++masks;
    return mask;
  });
  TestImage out(kWidth, kHeight);
  ASSERT_EQ(render(out), kOfxStatOK);
  EXPECT_EQ(fills, 0);
  EXPECT_EQ(masks, 0);

  // Written straight into the host's parameter, with no change action sent, so the render has to
  // read the value itself.
  instance->data().param("lensBlur")->value = 8.0;
  ASSERT_EQ(render(out), kOfxStatOK);
  EXPECT_EQ(masks, 1);
  // A mask that is not one float channel stops the frame.
  orvelune::testing::LogCapture log;
  mask = std::make_shared<TestImage>(kWidth, kHeight);
  EXPECT_EQ(render(out), kOfxStatErrImageFormat);
  EXPECT_EQ(log.count("3 ofx: Focus Mask must be a float alpha image"), 1u);
}

TEST_F(RenderTest, FramesNeededIdentityAndVariation) {
  const auto ranges = instance->framesNeeded(10.0);
  ASSERT_EQ(ranges.count("Source"), 1u);
  // The range may reach beyond the frame asked for but must contain it; a connected Fill needs
  // exactly that one frame.
  EXPECT_LE(ranges.at("Source").first, 10.0);
  EXPECT_GE(ranges.at("Source").second, 10.0);
  EXPECT_EQ(ranges.count("Fill"), 0u);
  instance->connect("Fill", [&](double) { return source; });
  EXPECT_EQ(instance->framesNeeded(10.0).at("Fill"), std::make_pair(10.0, 10.0));

  EXPECT_FALSE(instance->isIdentity(3.0));
  // At zero intensity the effect passes Source through at the same time, yet it still reports that
  // its frames vary.
  instance->data().param("intensity")->value = 0.0;
  const auto identity = instance->isIdentity(3.0);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->first, "Source");
  EXPECT_DOUBLE_EQ(identity->second, 3.0);
  EXPECT_TRUE(instance->frameVarying());
}

TEST_F(RenderTest, EightAndSixteenBitPicturesRenderLikeFloats) {
  struct Case {
    const char* depth;
    // Half a step in eight bits is 0.5 / 255, about 0.00196, which fits under 0.0025. In sixteen
    // bits it is about 0.0000076, far under 0.0001.
    float tolerance;  // half a step of the depth, and a little
  } cases[] = {{kOfxBitDepthShort, 1e-4f}, {kOfxBitDepthByte, 2.5e-3f}};
  for (const Case& c : cases) {
    // The same pixels as floats render the expected picture.
    auto picture = testing::madePicture(kWidth, kHeight, c.depth, 8, true);
    auto floats = std::make_shared<TestImage>(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (int k = 0; k < 4; ++k) floats->put(x, y, k, picture->at(x, y, k));
      }
    }
    // Both renders ask for the same frame time, so the effect is told that the clip's pixels
    // change.
    instance->clipChanged("Source");
    instance->connect("Source", [&](double) { return floats; });
    TestImage expected(kWidth, kHeight);
    ASSERT_EQ(render(expected), kOfxStatOK);

    instance->clipChanged("Source");
    instance->connect("Source", [&](double) { return picture; });
    TestImage out(kWidth, kHeight, c.depth);
    ASSERT_EQ(render(out), kOfxStatOK) << c.depth;
    float largest = 0.0f;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (int k = 0; k < 4; ++k) {
          // The float render may leave the range 0 to 1, which an integer picture can't hold, so
          // the expected value is clamped first.
          largest = std::max(largest, std::fabs(out.at(x, y, k) - std::clamp(expected.at(x, y, k), 0.0f, 1.0f)));
        }
      }
    }
    EXPECT_LT(largest, c.tolerance) << c.depth;
  }
}

TEST_F(RenderTest, ParameterChangesAndKeyframesReachTheRender) {
  Instance::RenderSettings at10;
  at10.time = 10.0;
  TestImage before(kWidth, kHeight), changed(kWidth, kHeight);
  ASSERT_EQ(render(before, at10), kOfxStatOK);
  ASSERT_EQ(instance->userSet("exposure", 1.0, 10.0), kOfxStatOK);
  ASSERT_EQ(render(changed, at10), kOfxStatOK);
  EXPECT_GT(testing::largestDifference(before, changed), 0.02f);

  // Keyframed, each frame renders the value of its own time.
  testing::ParamData& exposure = *instance->data().param("exposure");
  // The key at 10 equals the value set by hand above, so that frame must match the earlier picture
  // almost exactly, while frame 0 gets -1 and must differ.
  exposure.animation.keys = {{0.0, -1.0}, {10.0, 1.0}};
  TestImage keyed10(kWidth, kHeight), keyed0(kWidth, kHeight);
  ASSERT_EQ(render(keyed10, at10), kOfxStatOK);
  Instance::RenderSettings at0;
  ASSERT_EQ(render(keyed0, at0), kOfxStatOK);
  EXPECT_LT(testing::largestDifference(keyed10, changed), 1e-6f);
  EXPECT_GT(testing::largestDifference(keyed0, keyed10), 0.02f);
}

}  // namespace
}  // namespace orvelune::ofx
