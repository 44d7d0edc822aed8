// A look swept through more combinations than the engine keeps pipelines
// for: what is let go is released and built again when asked for, and
// every frame still draws what it drew the first time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "orvelune/gpu/feedback_state.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"
#include "shared_engine.h"
#include "test_pictures.h"

namespace orvelune::gpu {
namespace {

constexpr std::uint32_t kWidth = 64, kHeight = 48;

class VariantEviction : public testing::EngineTest {
 protected:
  void TearDown() override {
    if (engine) engine->keepSpecialisedPipelines(~0ull, 1u << 20);
    EngineTest::TearDown();
  }

  // The synthesiser's pattern and wave: each pair its own pipeline.
  std::vector<float> draw(int shape, int wave, bool live = false) {
    CRTParameters look = parametersFor("Clean Slate");
    for (const auto& [key, value] : {std::pair{"synthMix", 0.5}, {"synthShape", double(shape)},
                                      {"synthWave", double(wave)}}) {
      const auto id = findParam(key);
      EXPECT_TRUE(id) << key;
      if (id) setValue(look, *id, value);
    }
    RenderRequest request = testing::stillRequest(source_, destination_, look);
    request.feedbackState = std::make_shared<FeedbackState>();
    request.specialiseOnceSettled = live;
    const Status status = render(request);
    EXPECT_FALSE(status.failed) << status.message;
    return read(destination_);
  }

  TextureHandle source_, destination_;
};

TEST_F(VariantEviction, ALookSweptPastTheBudgetDrawsAsBefore) {
  source_ = texture(kWidth, kHeight, testing::rampsAndBox(kWidth, kHeight));
  destination_ = texture(kWidth, kHeight);
  const std::vector<float> first = draw(0, 0);
  // Room for the look's own pipelines and two more.
  const std::size_t room = engine->specialisedPipelinesKept().second + 2;
  engine->keepSpecialisedPipelines(~0ull, room);
  for (int shape = 0; shape < 6; ++shape) {
    for (int wave = 0; wave < 4; ++wave) {
      if (shape == 0 && wave == 0) continue;
      draw(shape, wave);
      EXPECT_LE(engine->specialisedPipelinesKept().second, room) << "shape " << shape << ", wave " << wave;
    }
  }
  // The first pattern's pipeline went long ago and is built again.
  const std::vector<float> again = draw(0, 0);
  ASSERT_EQ(again.size(), first.size());
  double worst = 0;
  for (std::size_t i = 0; i < first.size(); ++i) worst = std::max(worst, double(std::abs(first[i] - again[i])));
  EXPECT_LT(worst, 1e-6);
}

TEST_F(VariantEviction, ALivePictureSweptFrameByFrameBuildsOnlyWhereItSettles) {
  source_ = texture(kWidth, kHeight, testing::rampsAndBox(kWidth, kHeight));
  destination_ = texture(kWidth, kHeight);
  // No pattern's pipeline is kept.
  engine->keepSpecialisedPipelines(0, 0);
  engine->keepSpecialisedPipelines(~0ull, 1u << 20);
  const std::size_t before = engine->specialisedPipelinesKept().second;
  // A live picture's new look builds its pipelines at once.
  draw(5, 3, true);
  const std::size_t look = engine->specialisedPipelinesKept().second;
  EXPECT_GT(look, before);
  // Then a knob sweeps the pattern, a new one every frame: the kernel's own
  // pipeline draws them, as the pipelines built for them would.
  std::vector<std::vector<float>> swept;
  for (int shape = 0; shape < 5; ++shape) swept.push_back(draw(shape, 3, true));
  EXPECT_EQ(engine->specialisedPipelinesKept().second, look);
  for (int shape = 0; shape < 5; ++shape) {
    const std::vector<float> own = draw(shape, 3);
    double worst = 0;
    for (std::size_t i = 0; i < own.size(); ++i) worst = std::max(worst, double(std::abs(own[i] - swept[shape][i])));
    EXPECT_LT(worst, 2e-3) << "shape " << shape;
  }
  const std::size_t afterStills = engine->specialisedPipelinesKept().second;
  // Where it stops, the second frame builds that pattern's own.
  draw(2, 2, true);
  draw(2, 2, true);
  EXPECT_EQ(engine->specialisedPipelinesKept().second, afterStills + 1);
}

TEST_F(VariantEviction, ALookRestedOnKeepsOnlyWhatItsOwnFramesUse) {
  source_ = texture(kWidth, kHeight, testing::rampsAndBox(kWidth, kHeight));
  destination_ = texture(kWidth, kHeight);
  auto kept = [&] { return engine->specialisedPipelinesKept().second; };
  engine->keepSpecialisedPipelines(0, 0);
  engine->keepSpecialisedPipelines(~0ull, 1u << 20);
  for (int shape = 1; shape < 5; ++shape) draw(shape, shape % 4);  // a sweep
  const std::uint64_t rest = engine->restMark();
  draw(0, 0);
  const std::size_t withSweep = kept();

  engine->releaseSpecialisedUnusedSince(rest);
  const std::size_t own = kept();
  EXPECT_LT(own, withSweep);
  draw(0, 0);  // builds nothing again
  EXPECT_EQ(kept(), own);
  engine->releaseSpecialisedUnusedSince(rest);
  EXPECT_EQ(kept(), own);

  // Just what the look builds from nothing.
  engine->keepSpecialisedPipelines(0, 0);
  engine->keepSpecialisedPipelines(~0ull, 1u << 20);
  draw(0, 0);
  EXPECT_EQ(kept(), own);
}

}  // namespace
}  // namespace orvelune::gpu
