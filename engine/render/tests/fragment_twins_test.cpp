// Frames drawn with the kernels' fragment twins against the same frames
// from the kernels themselves: a twin must write exactly the pixels its
// kernel writes, with exactly the same values, so the two pictures are
// compared bit for bit. Together the cases draw with every twin, over whole
// pictures, tiles of a larger output and regions of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "orvelune/gpu/feedback_state.h"
#include "orvelune/presets.h"
#include "orvelune_shaders/engineShaderLibrary.h"
#include "shared_engine.h"
#include "test_pictures.h"

namespace orvelune::gpu {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 120;


enum class Area { Whole, Tile, Region };

struct Case {
  const char* look;
  Area area = Area::Whole;
  int frames = 1;             // looks that build up over frames run a few
  bool largerSource = false;  // footage enlarged back to a source larger than its grid
  bool ghosted = false;       // a ghost keeps the scan and a loop's mix apart from the encoder
  bool pastFrame = false;     // a loop's trips scan and mix in a frame of their own
  bool edgeBlurred = false;   // the border's edge blurred from the tube's picture
};

const Case kCases[] = {
    {"Scanimate Glow", Area::Whole, 3},
    {"TV on Camera (Phone)"},
    {"TV on Camera (Phone)", Area::Region},
    {"Frame Sync Rot", Area::Whole, 2},
    {"Signal Raster"},
    {"Pocket Dither"},
    {"Pocket Dither", Area::Tile},
    {"Pocket Dither", Area::Region},
    {"Pocket Dither", Area::Whole, 1, true},
    {"Soft Afterimage", Area::Whole, 3},
    {"Dreamweapon-style", Area::Whole, 2},
    {"Dreamweapon-style", Area::Whole, 1, false, true},
    {"Dreamweapon-style", Area::Whole, 1, false, false, true},
    {"Signal Glow"},
    {"Signal Glow", Area::Whole, 1, false, false, false, true},
    {"Scan Processor"},
    {"Hot Wire"},
    {"Signal Collapse", Area::Whole, 2},
    {"Region Monitor"},
    {"Living Room TV", Area::Tile},
    {"Living Room TV", Area::Region},
    {"Velvet CRT", Area::Tile},
    {"Velvet CRT", Area::Region},
    {"Filmed CRT (Close-Up)", Area::Tile},
    {"Filmed CRT (Close-Up)", Area::Region},
};

class FragmentTwins : public testing::EngineTest {
 protected:
  void TearDown() override {
    if (engine) engine->drawWithFragmentTwins(Engine::Twins::Never);
    EngineTest::TearDown();
  }

  // The last of the case's frames into a destination that starts grey, and
  // the passes its twins drew.
  std::vector<float> frames(const Case& c, bool twins, std::set<std::string>& drawn) {
    // Small pictures are otherwise left to the kernels.
    engine->drawWithFragmentTwins(twins ? Engine::Twins::Always : Engine::Twins::Never);
    const std::vector<float> grey(std::size_t{kWidth} * kHeight * 4, 0.25f);
    const TextureHandle destination = texture(kWidth, kHeight, grey);
    const TextureHandle source = c.largerSource ? texture(2 * kWidth, 2 * kHeight, testing::rampsAndBox(2 * kWidth, 2 * kHeight))
                                                : texture(kWidth, kHeight, testing::rampsAndBox(kWidth, kHeight));
    CRTParameters look = parametersFor(c.look);
    if (c.ghosted) look.ghost = 0.3f;
    if (c.edgeBlurred) {
      look.screenBorder = 2;
      look.edgeBlur = 0.5f;
    }
    RenderRequest request = testing::stillRequest(source, destination, look);
    request.feedbackState = std::make_shared<FeedbackState>();
    if (c.pastFrame) {
      request.history.emplace_back();
      request.history.back().handle = texture(kWidth, kHeight, testing::rampsAndBox(kWidth, kHeight));
    }
    if (c.area == Area::Tile) {
      request.hasViewport = true;
      request.viewport = {1440, 1080, 620, 300};
    } else if (c.area == Area::Region) {
      request.hasRegion = true;
      request.region = {30, 20, 90, 70};
    }
    for (int f = 0; f < c.frames; ++f) {
      request.frameIndex = f;
      PassLog log;
      const Status status = render(request, &log);
      EXPECT_FALSE(status.failed) << status.message;
      for (const EncodedPass& pass : log.passes) {
        if (pass.drawnWith) drawn.insert(pass.name);
      }
    }
    return read(destination);
  }
};

TEST_F(FragmentTwins, DrawExactlyWhatTheirKernelsWrite) {
  if (!device->info().software) GTEST_SKIP() << "twins are drawn on software devices only";
  std::set<std::string> drawn, dispatched;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.look) + (c.area == Area::Tile ? ", a tile" : c.area == Area::Region ? ", a region" : "") +
                 (c.ghosted ? ", a ghost" : ""));
    const std::vector<float> kernels = frames(c, false, dispatched);
    const std::vector<float> twins = frames(c, true, drawn);
    ASSERT_EQ(kernels.size(), twins.size());
    std::size_t differ = 0, first = kernels.size();
    for (std::size_t i = 0; i < kernels.size(); ++i) {
      if (std::memcmp(&kernels[i], &twins[i], sizeof(float)) != 0) {
        ++differ;
        first = std::min(first, i);
      }
    }
    EXPECT_EQ(differ, 0u) << "first at pixel " << first / 4 << " channel " << first % 4;
  }
  EXPECT_TRUE(dispatched.empty());
  // Every twin in the library drew in some case.
  std::set<std::string> twinsInLibrary;
  for (const ShaderFunction& f : engineShaderLibrary().functions()) {
    const std::string name = f.name;
    if (f.stage == ShaderStage::Fragment && name.size() > 8 && name.ends_with("Fragment") &&
        engineShaderLibrary().find(name.substr(0, name.size() - 8))) {
      twinsInLibrary.insert(name.substr(0, name.size() - 8));
    }
  }
  EXPECT_EQ(drawn, twinsInLibrary);
}

}  // namespace
}  // namespace orvelune::gpu
