// The display passes through Engine::encode: which passes a look runs, what
// they are given, and what comes out: a region equals the same part of the
// whole picture, a focus mask decides what is sharp, the scan processor
// draws traces and the full raster shows its fields and statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/look.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"
#include "orvelune/uniforms.glsl.h"
#include "shared_engine.h"

namespace orvelune::gpu {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 120;

// Bars of colour over a grey ramp, with fine stripes and a bright spot: all
// the glows find something to spread.
std::vector<float> card(std::uint32_t width, std::uint32_t height) {
  std::vector<float> pixels(std::size_t{width} * height * 4, 1.0f);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float* p = &pixels[(std::size_t{y} * width + x) * 4];
      const std::uint32_t bar = x * 6 / width;
      if (y < height / 2) {
        p[0] = (bar & 1) ? 0.9f : 0.1f;
        p[1] = (bar & 2) ? 0.9f : 0.1f;
        p[2] = (bar & 4) ? 0.9f : 0.1f;
      } else {
        const float v = ((x / 2) % 2 == 0 && y > height * 3 / 4) ? 1.0f : static_cast<float>(x) / width;
        p[0] = p[1] = p[2] = v;
      }
      const float dx = static_cast<float>(x) - 0.7f * width, dy = static_cast<float>(y) - 0.3f * height;
      if (dx * dx + dy * dy < 25.0f) p[0] = p[1] = p[2] = 1.0f;
    }
  }
  return pixels;
}

std::vector<float> flat(std::uint32_t width, std::uint32_t height, float value) {
  std::vector<float> pixels(std::size_t{width} * height * 4, value);
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 1.0f;
  return pixels;
}

const float* at(const std::vector<float>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  return &pixels[(std::size_t{y} * width + x) * 4];
}

// A look: a preset on a coarse signal grid, which keeps the chain before
// the display passes quick, and settings by key.
CRTParameters look(const char* preset, std::initializer_list<std::pair<const char*, double>> settings = {}) {
  CRTParameters p = parametersFor(preset);
  setValue(p, ParamId::scanlines, 120);
  setValue(p, ParamId::resolution, 160);
  for (const auto& [key, value] : settings) {
    const auto id = findParam(key);
    EXPECT_TRUE(id) << key;
    if (id) setValue(p, *id, value);
  }
  return p;
}

// The record bound at buffer 0 of a logged pass.
template <class Record>
Record recordOf(const EncodedPass& pass) {
  Record r{};
  for (const auto& [index, bytes] : pass.bytes) {
    if (index == 0 && bytes.size() >= sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
  }
  return r;
}

TextureHandle textureAt(const EncodedPass& pass, std::uint32_t index) {
  for (const auto& [i, t] : pass.textures) {
    if (i == index) return t;
  }
  return {};
}

std::vector<const EncodedPass*> passesNamed(const PassLog& log, const std::string& name) {
  std::vector<const EncodedPass*> out;
  for (const auto& pass : log.passes) {
    if (pass.name == name) out.push_back(&pass);
  }
  return out;
}

class DisplayPasses : public testing::EngineTest {
 protected:
  static RenderRequest request(TextureHandle source, TextureHandle destination, const CRTParameters& l) {
    return testing::stillRequest(source, destination, l);
  }

  // The passes after the signal's final filter.
  static std::vector<std::string> displayPasses(const PassLog& log) {
    const auto names = log.names();
    const auto filter = std::find(names.rbegin(), names.rend(), "signalFilter");
    return {filter.base(), names.end()};
  }
};

TEST_F(DisplayPasses, EachStageRunsOnlyWhenTheLookAsks) {
  const TextureHandle source = texture(kWidth, kHeight, card(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  // Each level blurs both ways in one pass. The wide levels run on halved
  // grids; the blur halves the grid itself, after a reduce of its own where
  // it halves twice.
  const std::vector<std::string> glass{"glowBlurStrip", "glowReduceBlurStrip", "glowReduceBlurStrip"};
  // A wide halation widens the tightest level beside the next one.
  const std::vector<std::string> glassAndHalation{"glowBlurStrip", "glowReduceBlurStripPair",
                                                  "glowReduceBlurStrip"};
  const std::vector<std::string> bloom{"glowBlurStrip", "glowBlurStrip", "glowReduce", "glowReduceBlurStrip",
                                       "glowBlurStrip"};
  auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    const char* name;
    CRTParameters look;
    std::vector<std::string> passes;
  } cases[] = {
      {"no glows: the tube alone", look("Clean Slate"), {"tube"}},
      {"glass diffusion", look("Clean Slate", {{"diffusion", 0.2}}),
       join({{"tube", "glowFromEmission"}, glass, {"bloomCombine", "tubeComposite"}})},
      {"glass diffusion and halation", look("Clean Slate", {{"diffusion", 0.2}, {"halation", 0.2}}),
       join({{"tube", "glowFromEmission"}, glassAndHalation, {"bloomCombine", "tubeComposite"}})},
      {"halation", look("Clean Slate", {{"halation", 0.2}}),
       // The tightest diffusion level, widened on a halved grid.
       {"tube", "glowFromEmission", "glowBlurStrip", "glowReduceBlurStrip", "bloomCombine", "tubeComposite"}},
      {"bloom", look("Clean Slate", {{"bloom", 1.0}}),
       join({{"tube", "bloomSource"}, bloom, {"bloomCombine", "tubeComposite"}})},
      {"cell glow", look("Clean Slate", {{"cellGlow", 0.5}}),
       {"tube", "cellGlowBlurAcross", "cellGlowBlur", "tubeComposite"}},
      {"a soft lens", look("Clean Slate", {{"lensSoftness", 0.5}}), {"tube", "tubeComposite"}},
      {"a zoomed camera", look("Clean Slate", {{"cameraZoom", 2.0}}), {"tube", "cameraLens"}},
      {"accurate lens blur", look("Clean Slate", {{"lensBlur", 4.0}, {"lensBlurAccurate", 1.0}}),
       {"tube", "cameraLens", "cameraLensRows", "cameraLens"}},
      {"edge blur", look("Clean Slate", {{"screenBorder", 2.0}, {"edgeBlur", 0.5}}),
       {"tube", "preGlowDown", "preGlowDown", "preGlowDown", "preGlowDown", "edgeBlurComposite",
        "cameraLens"}},
      {"sensor", look("Clean Slate", {{"camera", 1.0}, {"sensorMosaic", 0.5}}),
       {"tube", "sensorMosaic", "sensorDemosaic", "sensorDevelop"}},
      {"print", look("Clean Slate", {{"printStyle", 1.0}}), {"tube", "printCells", "printFinish"}},
      {"print without cells", look("Clean Slate", {{"printStyle", 5.0}}), {"tube", "printFinish"}},
      {"raster statistics", look("Clean Slate", {{"abl", 0.5}}), {"rasterLineMeans", "rasterAccumulate", "tube"}},
      {"scan processor", look("Clean Slate", {{"deflection", 1.0}}), {"splatSegments", "splatTilesClear", "splatTilesCount", "splatTilesStart", "splatTilesFill",
        "splatTilesSort", "splatLight", "tube"}},
  };
  for (const Case& c : cases) {
    PassLog log;
    ASSERT_FALSE(render(request(source, destination, c.look), &log).failed) << c.name;
    EXPECT_EQ(displayPasses(log), c.passes) << c.name;
    for (float v : read(destination)) ASSERT_TRUE(std::isfinite(v)) << c.name;
  }
}

// With glass on, a thin region at the output's right edge draws the emission
// from the glass blur's reach left of it to the output's edge, and the
// composite only over the region.
TEST_F(DisplayPasses, AnEdgeRegionDrawsTheEmissionBandTheGlassNeeds) {
  constexpr std::uint32_t kOutW = 1920, kOutH = 1080;
  const TextureHandle source = texture(64, 36, card(64, 36));
  const TextureHandle destination = texture(kOutW, kOutH);
  RenderRequest r = request(source, destination, look("Clean Slate", {{"diffusion", 0.2}}));
  r.hasRegion = true;
  r.region = {kOutW - 16, 500, 16, 16};
  PassLog log;
  ASSERT_FALSE(render(r, &log).failed);
  const auto tubes = passesNamed(log, "tube");
  ASSERT_EQ(tubes.size(), 1u);
  const auto emit = recordOf<TubeUniforms>(*tubes[0]);
  EXPECT_EQ(emit.emitOnly, 1u);
  // 87 cells of the 455-cell glass grid before the region, twelve more for
  // the halved grids, two pixels more.
  EXPECT_EQ(emit.emissionOffsetX, 1483u);
  EXPECT_EQ(emit.emissionOffsetX + tubes[0]->width, kOutW);
  const auto composite = passesNamed(log, "tubeComposite");
  ASSERT_EQ(composite.size(), 1u);
  EXPECT_EQ(composite[0]->width, 16u);
  EXPECT_EQ(recordOf<TubeUniforms>(*composite[0]).emissionOffsetX, kOutW - 16);
}

TEST_F(DisplayPasses, EveryEdgeBlurIndexGetsALevel) {
  const TextureHandle source = texture(kWidth, kHeight, card(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  struct Case {
    float edgeBlur;
    std::size_t levels;
  } cases[] = {{0.1f, 1}, {0.3f, 3}};
  for (const Case& c : cases) {
    PassLog log;
    ASSERT_FALSE(render(request(source, destination,
                                look("Clean Slate", {{"screenBorder", 3.0}, {"edgeBlur", c.edgeBlur}})),
                        &log).failed);
    const auto downs = passesNamed(log, "preGlowDown");
    const auto composite = passesNamed(log, "edgeBlurComposite");
    ASSERT_EQ(downs.size(), c.levels);
    ASSERT_EQ(composite.size(), 1u);
    for (std::uint32_t j = 0; j < 7; ++j) {
      const std::size_t level = std::min<std::size_t>(j, c.levels - 1);
      EXPECT_EQ(textureAt(*composite[0], 20 + j), textureAt(*downs[level], 1))
          << c.levels << " levels, index " << 20 + j;
    }
  }
}

TEST_F(DisplayPasses, AFocusMaskIsBlurredOnlyWhenAsked) {
  const TextureHandle source = texture(kWidth, kHeight, card(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  const TextureHandle colourMask = texture(40, 30, flat(40, 30, 1.0f));
  const TextureHandle singleMask = texture(40, 30, {}, PixelFormat::R32Float);
  const std::vector<float> ones(40 * 30, 1.0f);
  ASSERT_FALSE(device->replaceRegion(singleMask, ones.data(), 40 * 4).failed);
  struct Case {
    const char* name;
    TextureHandle mask;
    float blur;
    std::size_t blurPasses;
    std::uint32_t alphaOnly;
  } cases[] = {
      {"unblurred", colourMask, 0.0f, 0, 0},
      {"unblurred, single channel", singleMask, 0.0f, 0, 1},
      {"blurred", singleMask, 12.0f, 2, 0},
  };
  const std::array<float, 4> rect{0.25f, 0.1f, 0.5f, 0.6f};
  for (const Case& c : cases) {
    RenderRequest r = request(source, destination, look("Clean Slate", {{"lensBlur", 6.0}}));
    r.focusMask.handle = c.mask;
    r.focusMaskBlur = c.blur;
    r.focusMaskRect = rect;
    PassLog log;
    ASSERT_FALSE(render(r, &log).failed) << c.name;
    const auto blurs = passesNamed(log, "cameraMaskBlur");
    const auto lens = passesNamed(log, "cameraLens");
    ASSERT_EQ(blurs.size(), c.blurPasses) << c.name;
    ASSERT_EQ(lens.size(), 1u) << c.name;
    const auto camera = recordOf<TubeUniforms>(*lens[0]);
    EXPECT_EQ(camera.focusMaskOn, 1u) << c.name;
    EXPECT_EQ(camera.focusMaskAlphaOnly, c.alphaOnly) << c.name;
    if (c.blurPasses == 0) {
      EXPECT_EQ(textureAt(*lens[0], 16), c.mask) << c.name;
      EXPECT_EQ(camera.focusMaskX, rect[0]);
      EXPECT_EQ(camera.focusMaskY, rect[1]);
      EXPECT_EQ(camera.focusMaskWidth, rect[2]);
      EXPECT_EQ(camera.focusMaskHeight, rect[3]);
    } else {
      EXPECT_EQ(textureAt(*lens[0], 16), textureAt(*blurs[1], 1)) << c.name;
      EXPECT_EQ(camera.focusMaskX, 0.0f);
      EXPECT_EQ(camera.focusMaskWidth, 1.0f);
    }
  }
}

// Local contrast: the mean absolute difference of neighbouring pixels' green.
double detail(const std::vector<float>& pixels, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
              std::uint32_t y1) {
  double sum = 0.0;
  int n = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x + 1 < x1; ++x) {
      sum += std::abs(at(pixels, kWidth, x + 1, y)[1] - at(pixels, kWidth, x, y)[1]);
      ++n;
    }
  }
  return sum / n;
}

TEST_F(DisplayPasses, TheFocusMaskDecidesWhatIsSharp) {
  // Fine stripes everywhere; the mask keeps the left half sharp.
  std::vector<float> stripes(std::size_t{kWidth} * kHeight * 4, 1.0f);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      float* p = &stripes[(std::size_t{y} * kWidth + x) * 4];
      p[0] = p[1] = p[2] = (x / 2) % 2 ? 0.9f : 0.1f;
    }
  }
  std::vector<float> half(std::size_t{kWidth} * kHeight * 4, 1.0f);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = kWidth / 2; x < kWidth; ++x) {
      float* p = &half[(std::size_t{y} * kWidth + x) * 4];
      p[0] = p[1] = p[2] = 0.0f;
    }
  }
  const TextureHandle source = texture(kWidth, kHeight, stripes);
  const TextureHandle mask = texture(kWidth, kHeight, half);
  const TextureHandle destination = texture(kWidth, kHeight);
  for (const bool invert : {false, true}) {
    RenderRequest r = request(source, destination, look("Clean Slate", {{"lensBlur", 40.0}}));
    r.focusMask.handle = mask;
    r.focusMaskBlur = 0.0f;
    r.focusMaskInvert = invert;
    ASSERT_FALSE(render(r).failed);
    const auto out = read(destination);
    const double left = detail(out, 10, 60, 20, 100), right = detail(out, 100, 150, 20, 100);
    const double sharp = invert ? right : left, soft = invert ? left : right;
    EXPECT_GT(sharp, 4.0 * soft) << (invert ? "inverted" : "plain") << ": " << sharp << " vs " << soft;
  }
}

// The strong property of the display passes: a region render is the same
// part of the whole picture, whatever the glows must reach.
TEST_F(DisplayPasses, ARegionEqualsThatPartOfTheWholePicture) {
  const TextureHandle source = texture(kWidth, kHeight, card(kWidth, kHeight));
  struct Case {
    const char* name;
    CRTParameters look;
  } cases[] = {
      {"glass", look("Living Room TV")},
      {"glass and bloom", look("Dreamy Glow")},
      {"cell glow alone", look("Clean Slate", {{"cellGlow", 0.6}, {"maskType", 3.0}, {"scanlines", 240.0}})},
      {"cell glow, glass and bloom", look("Velvet CRT")},
      {"glass dust", look("Clean Slate", {{"glassDust", 0.8}, {"diffusion", 0.1}})},
      {"soft lens with fringes", look("Clean Slate", {{"lensSoftness", 1.0}, {"lensFringe", 1.0}})},
      {"camera lens", look("Filmed CRT (Close-Up)")},
      {"accurate lens blur", look("Filmed CRT (Close-Up)", {{"lensBlurAccurate", 1.0}})},
      {"edge blur", look("Clean Slate", {{"screenBorder", 3.0}, {"edgeBlur", 0.6}, {"curvature", 0.1}})},
      {"grain", look("TV on Camera (Film)")},
      {"camera sensor", look("TV on Camera (Phone)")},
      {"print", look("Two-Ink Zine")},
      {"scan processor", look("Scan Processor")},
  };
  const Region regions[] = {{56, 40, 24, 20}, {kWidth - 16, 0, 16, 30}, {0, kHeight - 12, 40, 12}};
  for (const Case& c : cases) {
    const TextureHandle whole = texture(kWidth, kHeight);
    ASSERT_FALSE(render(request(source, whole, c.look)).failed) << c.name;
    const auto full = read(whole);
    for (const Region& part : regions) {
      const TextureHandle partial = texture(kWidth, kHeight, flat(kWidth, kHeight, -1.0f));
      RenderRequest r = request(source, partial, c.look);
      r.hasRegion = true;
      r.region = part;
      ASSERT_FALSE(render(r).failed) << c.name;
      const auto out = read(partial);
      float worst = 0.0f;
      for (std::uint32_t y = part.y; y < part.y + part.height; ++y) {
        for (std::uint32_t x = part.x; x < part.x + part.width; ++x) {
          for (int ch = 0; ch < 3; ++ch) {
            worst = std::max(worst, std::abs(at(out, kWidth, x, y)[ch] - at(full, kWidth, x, y)[ch]));
          }
        }
      }
      EXPECT_LT(worst, 2e-3f) << c.name << ", region at " << part.x << "," << part.y;
    }
  }
}

#ifdef ORVELUNE_QA_HOOKS
// Under a zoomed camera the tube, its glows and the composite draw only the
// part of the screen the lens reads, and the picture is the one that
// drawing the whole screen gives, to the bit. Between the two, a render of
// another picture leaves its own texels where the tube no longer draws.
TEST_F(DisplayPasses, AFilmedScreenIsDrawnOnlyWhereTheLensReadsIt) {
  const TextureHandle source = texture(kWidth, kHeight, card(kWidth, kHeight));
  const TextureHandle other = texture(kWidth, kHeight, flat(kWidth, kHeight, 0.8f));
  const Region whole{0, 0, kWidth, kHeight};
  struct Case {
    const char* name;
    CRTParameters look;
    Region part;  // the output the request asks for
    bool viewport;
  } cases[] = {
      {"close-up: bloom, cell glow, blur", look("Filmed CRT (Close-Up)"), whole, false},
      {"close-up turned, aimed and warped",
       look("Filmed CRT (Close-Up)", {{"cameraAngleX", 25.0}, {"cameraAngleY", -15.0}, {"cameraAimX", 0.6},
                                      {"cameraAimY", -0.4}, {"lensBulge", 0.8}, {"lensBulgeX", 0.2},
                                      {"lensBulgeRadius", 0.4}}),
       whole, false},
      {"a pincushion of small radius, stretched discs",
       look("Filmed CRT (Close-Up)", {{"cameraZoom", 2.0}, {"lensBulge", -1.0}, {"lensBulgeRadius", 0.1},
                                      {"bokehAspect", 2.0}, {"lensBlur", 12.0}, {"cameraAngleY", 30.0}}),
       whole, false},
      {"monochrome, soft lens", look("Filmed CRT (Mono)"), whole, false},
      {"glass, its dust and fringes, aimed aside",
       look("Filmed CRT (Mono)", {{"diffusion", 0.3}, {"halation", 0.2}, {"glassDust", 0.5}, {"lensFringe", 0.2},
                                  {"cameraAimX", 0.5}}),
       whole, false},
      {"phone: fringes and sensor", look("TV on Camera (Phone)"), whole, false},
      {"a region of a turned close-up",
       look("Filmed CRT (Close-Up)", {{"cameraAngleX", -20.0}}), {100, 10, 40, 50}, false},
      {"a magnified view", look("Filmed CRT (Mono)", {{"cameraAimX", -0.5}}), {20, 60, 64, 48}, true},
  };
  auto renderCase = [&](const Case& c, TextureHandle from, TextureHandle into, PassLog* log) {
    RenderRequest r = request(from, into, c.look);
    if (c.viewport) {
      r.hasViewport = true;
      r.viewport = {kWidth, kHeight, c.part.x, c.part.y};
    } else {
      r.hasRegion = true;
      r.region = c.part;
    }
    EXPECT_FALSE(render(r, log).failed) << c.name;
  };
  for (const Case& c : cases) {
    const std::uint32_t w = c.viewport ? c.part.width : kWidth, h = c.viewport ? c.part.height : kHeight;
    const TextureHandle expected = texture(w, h, flat(w, h, -1.0f));
    const TextureHandle actual = texture(w, h, flat(w, h, -1.0f));
    engine->filmWholeScreen(true);
    renderCase(c, source, expected, nullptr);
    renderCase(c, other, actual, nullptr);
    engine->filmWholeScreen(false);
    PassLog log;
    renderCase(c, source, actual, &log);
    const auto composite = passesNamed(log, "tubeComposite");
    ASSERT_EQ(composite.size(), 1u) << c.name;
    const auto drawn = recordOf<TubeUniforms>(*composite[0]);
    EXPECT_LT(std::uint64_t{drawn.regionWidth} * drawn.regionHeight, std::uint64_t{kWidth} * kHeight) << c.name;
    const auto want = read(expected), got = read(actual);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < want.size(); ++i) differ += std::memcmp(&want[i], &got[i], sizeof(float)) != 0;
    EXPECT_EQ(differ, 0u) << c.name;
  }
}
#endif

// Rows of the output's centre column: mean brightness of each.
std::vector<double> rowProfile(const std::vector<float>& pixels, std::uint32_t width, std::uint32_t height) {
  std::vector<double> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = width / 4; x < width * 3 / 4; ++x) rows[y] += at(pixels, width, x, y)[1];
    rows[y] /= width / 2;
  }
  return rows;
}

TEST_F(DisplayPasses, TheScanProcessorDrawsTracesThatBrightnessLifts) {
  // Grey above, white below: the traces over the white part are lifted.
  std::vector<float> picture = flat(kWidth, kHeight, 0.4f);
  for (std::uint32_t y = kHeight / 2; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) std::fill_n(&picture[(std::size_t{y} * kWidth + x) * 4], 3, 1.0f);
  }
  const TextureHandle source = texture(kWidth, kHeight, picture);
  const TextureHandle destination = texture(kWidth, kHeight);
  auto centroid = [&](double lift) {
    CRTParameters l = look("Scan Processor", {{"lumaDeflect", lift}, {"bloom", 0.0}, {"scanlines", 40.0},
                                              {"lineSkip", 2.0}, {"zThreshold", 0.0}});
    EXPECT_FALSE(render(request(source, destination, l)).failed);
    const auto rows = rowProfile(read(destination), kWidth, kHeight);
    double lit = 0.0, sum = 0.0, weighted = 0.0;
    const double top = *std::max_element(rows.begin(), rows.end());
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      if (rows[y] > 0.5 * top) lit += 1.0;
      sum += rows[y];
      weighted += rows[y] * y;
    }
    // Traces one every other line: a good part of the rows stays dark.
    EXPECT_GT(top, 0.2);
    EXPECT_LT(lit, 0.7 * kHeight) << "lift " << lift;
    return weighted / sum;
  };
  const double flatCentre = centroid(0.0), liftedCentre = centroid(0.15);
  EXPECT_LT(liftedCentre, flatCentre - 5.0);
}

TEST_F(DisplayPasses, TheScanProcessorsPassesReplayAsTheFrameRanThem) {
  // The benchmark times each pass by encoding it again from the log, one
  // command buffer a pass, in order: the tiles' lists must come out as the
  // frame made them, or the beam's pass is timed over other lists.
  const TextureHandle source = texture(kWidth, kHeight, card(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  PassLog log;
  ASSERT_FALSE(render(request(source, destination, look("Scan Processor")), &log).failed);
  const auto lights = passesNamed(log, "splatLight");
  ASSERT_EQ(lights.size(), 1u);
  const auto beam = std::find_if(lights[0]->textures.begin(), lights[0]->textures.end(),
                                 [](const auto& t) { return t.first == 2; });
  ASSERT_NE(beam, lights[0]->textures.end());
  const auto info = device->textureInfo(beam->second);
  ASSERT_TRUE(info);
  const std::vector<float> lit = read(beam->second);
  ASSERT_GT(*std::max_element(lit.begin(), lit.end()), 0.0f);
  const std::vector<float> blank(lit.size(), 0.0f);
  ASSERT_FALSE(device->replaceRegion(beam->second, blank.data(), std::uint64_t{info->width} * 16).failed);
  for (const EncodedPass& pass : log.passes) {
    if (!pass.name.starts_with("splatTiles") && pass.name != "splatLight") continue;
    CommandBuffer cb = queue->commandBuffer();
    replayPass(pass, cb);
    cb.commit();
    cb.waitUntilCompleted();
    ASSERT_EQ(cb.status(), CommandBufferStatus::Completed) << cb.error();
  }
  EXPECT_EQ(read(beam->second), lit);
}

TEST_F(DisplayPasses, TheFullRasterShowsFieldsAndItsStatistics) {
  constexpr std::uint32_t kTall = 240;
  const TextureHandle grey = texture(kWidth, kTall, flat(kWidth, kTall, 0.5f));
  const TextureHandle white = texture(kWidth, kTall, flat(kWidth, kTall, 1.0f));
  const TextureHandle destination = texture(kWidth, kTall);
  auto mean = [&](const std::vector<float>& pixels, std::uint32_t x0, std::uint32_t x1) {
    double sum = 0.0;
    for (std::uint32_t y = 0; y < kTall; ++y) {
      for (std::uint32_t x = x0; x < x1; ++x) sum += at(pixels, kWidth, x, y)[1];
    }
    return sum / (kTall * (x1 - x0));
  };
  const CRTParameters clean = look("Clean Slate", {{"scanlines", 60.0}, {"spotSize", 0.2}, {"dither", 0.0}});

  // Interlaced with the old field faded away: alternate lines light, the
  // other ones the next frame.
  CRTParameters fields = clean;
  setValue(fields, ParamId::scanMode, 1);
  setValue(fields, ParamId::fieldFade, 1.0);
  std::vector<double> rows[2];
  for (int frame = 0; frame < 2; ++frame) {
    RenderRequest r = request(grey, destination, fields);
    r.frameIndex = frame;
    ASSERT_FALSE(render(r).failed);
    rows[frame] = rowProfile(read(destination), kWidth, kTall);
  }
  const double linePeriod = double(kTall) / 60.0;
  int darkBoth = 0, litOne = 0;
  for (int line = 4; line < 56; ++line) {
    const auto y = static_cast<std::uint32_t>((line + 0.5) * linePeriod);
    if (std::max(rows[0][y], rows[1][y]) < 0.05) ++darkBoth;
    if ((rows[0][y] > 0.1) != (rows[1][y] > 0.1)) ++litOne;
  }
  EXPECT_EQ(darkBoth, 0);
  EXPECT_GT(litOne, 45);

  // The beam current limiter dims a white frame; a breathing raster grows
  // with it, so less black border shows.
  ASSERT_FALSE(render(request(white, destination, clean)).failed);
  const auto plain = read(destination);
  ASSERT_FALSE(render(request(white, destination, look("Clean Slate", {{"scanlines", 60.0}, {"spotSize", 0.2},
                                                                       {"dither", 0.0}, {"abl", 1.0}})))
                   .failed);
  EXPECT_LT(mean(read(destination), 40, 120), 0.8 * mean(plain, 40, 120));
  const CRTParameters small = look("Clean Slate", {{"scanlines", 60.0}, {"hSize", 0.9}, {"dither", 0.0}});
  ASSERT_FALSE(render(request(white, destination, small)).failed);
  const auto narrow = read(destination);
  CRTParameters breathing = small;
  setValue(breathing, ParamId::breathing, 0.08);
  ASSERT_FALSE(render(request(white, destination, breathing)).failed);
  EXPECT_GT(mean(read(destination), 0, 10), mean(narrow, 0, 10) + 0.05);
}

// What a camera's shutter catches of row v of the raster against a camera
// that sees the screen continuously, summed hit by hit in doubles: the beam
// lights the row at times n + v (in refresh cycles) and its phosphor fades
// with time constant `decay`; the shutter is open from `start` for `open`.
double shutterCatch(const RasterUniforms& r, double v) {
  const double start = r.shutterStart, open = r.shutterLength, decay = r.decayCycles, end = start + open;
  double sum = 0.0;
  for (double hit = std::floor(start - v - 40.0 * decay) + v; hit <= end; hit += 1.0) {
    sum += std::exp(-std::max(start - hit, 0.0) / decay) - std::exp(-(end - hit) / decay);
  }
  return sum / open;
}

// Linear light from a value in the tube's transfer (colour.glsl's numbers).
double linear(double c, std::uint32_t transfer) {
  switch (transfer) {
    case 0: return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    case 1: return std::pow(c, 2.4);
    case 2: return std::pow(c, 2.2);
    default: return c;
  }
}

TEST_F(DisplayPasses, AFilmingCameraCatchesWhatThePhosphorLeftWhileItsShutterWasOpen) {
  const TextureHandle grey = texture(kWidth, kHeight, flat(kWidth, kHeight, 0.5f));
  const TextureHandle destination = texture(kWidth, kHeight);
  const CRTParameters screen = look("Clean Slate", {{"dither", 0.0}});
  ASSERT_FALSE(render(request(grey, destination, screen)).failed);
  const auto seen = rowProfile(read(destination), kWidth, kHeight);

  // Shutters open for part of a refresh, from its start and from where the
  // beam is half way down, and one open for longer than a refresh.
  const double shutters[][2] = {{0.0, 0.2}, {0.5, 0.6}, {0.3, 0.0}};
  for (const auto& [position, strength] : shutters) {
    CRTParameters filmed = screen;
    setValue(filmed, ParamId::camera, 1);
    setValue(filmed, ParamId::shutterTiming, 1);
    setValue(filmed, ParamId::bandPosition, position);
    setValue(filmed, ParamId::bandStrength, strength);
    PassLog log;
    ASSERT_FALSE(render(request(grey, destination, filmed), &log).failed);
    const auto caught = rowProfile(read(destination), kWidth, kHeight);
    const auto tubes = passesNamed(log, "tube");
    ASSERT_EQ(tubes.size(), 1u);
    const auto tube = recordOf<TubeUniforms>(*tubes[0]);
    RasterUniforms raster{};
    for (const auto& [index, bytes] : tubes[0]->bytes) {
      if (index == 1 && bytes.size() >= sizeof raster) std::memcpy(&raster, bytes.data(), sizeof raster);
    }
    ASSERT_EQ(raster.cameraMode, 1u);
    ASSERT_EQ(tube.curvature, 0.0f);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      // The row of the raster behind the pixel row, on a flat face.
      double v = (y + 0.5) / kHeight;
      if (tube.rowZeroIsBottom != 0u) v = 1.0 - v;
      v = std::clamp((v - 0.5) * tube.overscanScale / tube.screenZoom + 0.5, 0.0, 1.0);
      const double expected = raster.cameraGain * shutterCatch(raster, v);
      const double ratio = linear(caught[y], tube.transfer) / linear(seen[y], tube.transfer);
      EXPECT_NEAR(ratio, expected, 1e-3 * expected) << "shutter at " << position << ", row " << y;
    }
  }
}

}  // namespace
}  // namespace orvelune::gpu
