// Tiles through the engine of the default GPU: a fake host answers the
// effect's input requests with made pictures in its surfaces, and each tile
// (the whole image; an inner tile with rows from the top; one half outside;
// one outside; float, 8-bit and half-float surfaces) is compared with the
// engine's own render of the whole image; a surface format the service
// cannot read fails the tile and names both formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "fake_host.h"
#include "orvelune/fxplug/plugin.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/testing/log_capture.h"
#include "reference_render.h"
#include "tile_render.h"

namespace orvelune::fxplug {
namespace {

using testing::FakeHost;

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 24;
constexpr PixelBounds kImage{100, 50, 100 + kWidth, 50 + kHeight};

// Colour bars of 0 and 1 over a checkerboard, moving with `frame`: values
// every surface format holds exactly.
std::vector<float> bars(std::int64_t frame) {
  std::vector<float> pixels(std::size_t{kWidth} * kHeight * 4);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      float* p = &pixels[(std::size_t{y} * kWidth + x) * 4];
      const auto bar = static_cast<int>((x + 3 * frame) / 4 % 8);
      for (int c = 0; c < 3; ++c) p[c] = y < kHeight / 2 ? float((bar >> c) & 1) : float((x / 4 + y / 4 + frame) % 2);
      p[3] = 1.0f;
    }
  }
  return pixels;
}

// The same picture with its rows the other way round.
std::vector<float> flipped(const std::vector<float>& pixels) {
  std::vector<float> rows(pixels.size());
  const std::size_t row = std::size_t{kWidth} * 4;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                rows.begin() + static_cast<std::ptrdiff_t>((kHeight - 1 - y) * row));
  }
  return rows;
}

// A surface with its own memory; rows are padded, as the host's may be.
struct OwnedSurface {
  OwnedSurface(const char (&format)[5], std::uint32_t width, std::uint32_t height) {
    surface.pixelFormat = fourCharacterCode(format);
    surface.width = width;
    surface.height = height;
    surface.bytesPerRow = std::uint64_t{width} * pixelBytes() + 32;
    bytes.resize(surface.bytesPerRow * height);
    surface.data = bytes.data();
  }
  std::uint32_t pixelBytes() const {
    return surface.pixelFormat == fourCharacterCode("RGfA") ? 16 : surface.pixelFormat == fourCharacterCode("RGhA") ? 8 : 4;
  }
  std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) { return bytes.data() + y * surface.bytesPerRow + x * pixelBytes(); }
  void fill(const std::vector<float>& rgba) {
    for (std::uint32_t y = 0; y < surface.height; ++y) {
      for (std::uint32_t x = 0; x < surface.width; ++x) put(x, y, &rgba[(std::size_t{y} * surface.width + x) * 4]);
    }
  }
  void put(std::uint32_t x, std::uint32_t y, const float* v) {
    std::uint8_t* p = pixel(x, y);
    switch (pixelBytes()) {
      case 16: std::memcpy(p, v, 16); break;
      case 8:
        for (int c = 0; c < 4; ++c) {
          const auto half = static_cast<_Float16>(v[c]);
          std::memcpy(p + 2 * c, &half, 2);
        }
        break;
      default:
        for (int c = 0; c < 4; ++c) {
          p[c == 3 ? 3 : 2 - c] = static_cast<std::uint8_t>(std::lround(std::clamp(v[c], 0.0f, 1.0f) * 255.0f));
        }
    }
  }
  float at(std::uint32_t x, std::uint32_t y, int c) {
    const std::uint8_t* p = pixel(x, y);
    switch (pixelBytes()) {
      case 16: {
        float v;
        std::memcpy(&v, p + 4 * c, 4);
        return v;
      }
      case 8: {
        _Float16 half;
        std::memcpy(&half, p + 2 * c, 2);
        return static_cast<float>(half);
      }
      default: return p[c == 3 ? 3 : 2 - c] / 255.0f;
    }
  }

  std::vector<std::uint8_t> bytes;
  Surface surface;
};

class FxTileRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugIn.addParameters(nullptr));
    // A built-in look that reads past frames, so that they travel too.
    for (int i = 0; i < kHaldenLookCount && history == 0; ++i) {
      host.param(8).integer = i;  // Earlier Look
      ASSERT_TRUE(plugIn.pluginState(&state, kNow, 0, nullptr));
      ASSERT_TRUE(OrveluneToviPlugIn::readState(state, &read));
      history = gpu::historyFramesNeeded(read.look, true);
    }
    ASSERT_GT(history, 0u);
    ASSERT_TRUE(plugIn.scheduleInputs(&requests, state, kNow, nullptr));
    ASSERT_EQ(requests.size(), history + 1);
  }

  // A frame at its host time (24 a second), rows in memory order.
  static std::vector<float> frame(const ImageTileRequest& request, bool bottomUp) {
    return bottomUp ? bars(request.time.value) : flipped(bars(request.time.value));
  }

  // The frames the effect asked for, as the host hands them over. Rows from
  // the top hold the same picture upside down in memory.
  std::vector<ImageTile> sources(const char (&format)[5], std::uint64_t origin) {
    std::vector<ImageTile> tiles;
    for (const ImageTileRequest& request : requests) {
      OwnedSurface& s = surfaces.emplace_back(format, kWidth, kHeight);
      s.fill(frame(request, origin == 0));
      ImageTile tile;
      tile.imagePixelBounds = tile.tilePixelBounds = kImage;
      tile.imageOrigin = origin;
      tile.ioSurface = &s.surface;
      tile.colorSpace = "kCGColorSpaceITUR_709";
      tiles.push_back(tile);
    }
    return tiles;
  }

  // The engine's render of the whole image, rows in memory order.
  std::vector<float> expected(bool bottomUp) {
    if (reference.empty()) {
      Status status;
      DeviceEngines::Entry* entry = deviceEngines().get(0, status);
      EXPECT_TRUE(entry) << status.message;
      if (!entry) return {};
      std::vector<std::vector<float>> past;
      for (std::size_t k = 1; k < requests.size(); ++k) past.push_back(frame(requests[k], true));
      gpu::RenderRequest request;
      request.source.rowZeroIsBottom = true;
      request.look = read.look;
      request.sourceEncoding = encodingOf(std::string("kCGColorSpaceITUR_709"));
      request.frameIndex = read.frameIndex;
      request.frameRate = read.frameRate;
      request.pixelAspect = 2.0f;
      reference = orvelune::testing::referenceRender(*entry->engine, kWidth, kHeight, frame(requests[0], true), past,
                                                     request);
    }
    return bottomUp ? reference : flipped(reference);
  }

  static constexpr HostTime kNow{5, 24};
  FakeHost host;
  OrveluneToviPlugIn plugIn{&host};
  std::vector<std::uint8_t> state;
  PluginState read;
  std::uint64_t history = 0;
  std::vector<ImageTileRequest> requests;
  std::deque<OwnedSurface> surfaces;
  std::vector<float> reference;
};

// One test, so that the binary makes one engine; each engine render of even
// this small picture takes seconds on the software GPU, so formats share
// their cases with the tile geometry.
TEST_F(FxTileRenderTest, TilesAreTheirPartOfTheEnginesRender) {
  struct Case {
    const char* name;
    char format[5];
    std::uint64_t origin;
    PixelBounds tile;
    float tolerance;
  } cases[] = {
      {"the whole image in floats", "RGfA", 0, kImage, 1e-5f},
      {"an inner 8-bit tile, rows from the top", "BGRA", 1, {108, 52, 124, 64}, 2.0f / 255},  // two steps
      {"a half-float tile half outside", "RGhA", 0, {124, 66, 140, 78}, 2e-3f},
      {"a tile outside", "RGfA", 0, {140, 50, 156, 62}, 0.0f},
  };
  orvelune::testing::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char(&format)[5] = c.format;
    const std::uint32_t w = static_cast<std::uint32_t>(c.tile.right - c.tile.left);
    const std::uint32_t h = static_cast<std::uint32_t>(c.tile.top - c.tile.bottom);
    OwnedSurface& out = surfaces.emplace_back(format, w, h);
    out.fill(std::vector<float>(std::size_t{w} * h * 4, 0.5f));  // cleared where nothing is rendered
    ImageTile destination;
    destination.imagePixelBounds = kImage;
    destination.tilePixelBounds = c.tile;
    destination.imageOrigin = c.origin;
    destination.ioSurface = &out.surface;
    destination.pixelTransform =
        std::array<std::array<double, 4>, 4>{{{0.5, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    FxError error;
    ASSERT_TRUE(plugIn.renderDestinationImage(destination, sources(format, c.origin), state, kNow, &error))
        << error.localizedDescription;

    const std::vector<float> whole = expected(c.origin == 0);
    ASSERT_FALSE(whole.empty());
    const bool eightBit = out.pixelBytes() == 4;
    const int tileX = c.tile.left - kImage.left;
    const int tileY = c.origin == 0 ? c.tile.bottom - kImage.bottom : kImage.top - c.tile.top;
    float largest = 0.0f;
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const int ix = tileX + static_cast<int>(x), iy = tileY + static_cast<int>(y);
        const bool inImage = ix >= 0 && iy >= 0 && ix < int(kWidth) && iy < int(kHeight);
        for (int k = 0; k < 4; ++k) {
          float want = inImage ? whole[(std::size_t(iy) * kWidth + std::size_t(ix)) * 4 + std::size_t(k)] : 0.0f;
          if (eightBit) want = std::clamp(want, 0.0f, 1.0f);
          largest = std::max(largest, std::abs(out.at(x, y, k) - want));
        }
      }
    }
    EXPECT_LE(largest, c.tolerance);
  }
  // The first frame is described once for the whole process.
  ASSERT_EQ(log.count("2 fxplug: ORVELUNE TOVI first frame: "), 1u);
  EXPECT_EQ(log.lines().front(),
            "2 fxplug: ORVELUNE TOVI first frame: image 100,50-132,74 tile 100,50-132,74 origin 0; destination "
            "32x24 'RGfA'; source 32x24 'RGfA' bounds 100,50-132,74; " + std::to_string(history) +
                " earlier; color space kCGColorSpaceITUR_709");

  // The look did something.
  const std::vector<float> source = frame(requests[0], true);
  float change = 0.0f;
  for (std::size_t i = 0; i < source.size(); ++i) change = std::max(change, std::abs(reference[i] - source[i]));
  EXPECT_GT(change, 0.02f);

  // A surface the service cannot read fails the tile, names both formats and
  // leaves the destination alone; an earlier frame the host could not make
  // ends the earlier frames.
  std::vector<ImageTile> input = sources("RGfA", 0);
  input[1].requestError = true;
  OwnedSurface out("RGfA", kWidth, kHeight);
  out.surface.pixelFormat = fourCharacterCode("y420");
  ImageTile destination;
  destination.imagePixelBounds = destination.tilePixelBounds = kImage;
  destination.ioSurface = &out.surface;
  FxError error;
  EXPECT_FALSE(plugIn.renderDestinationImage(destination, input, state, kNow, &error));
  const std::string message =
      "Final Cut sent a picture format Orvelune can't read (source 'RGfA', destination 'y420'). (image "
      "100,50-132,74 tile 100,50-132,74 origin 0; destination 32x24 'y420'; source 32x24 'RGfA' bounds "
      "100,50-132,74; 0 earlier; color space kCGColorSpaceITUR_709)";
  EXPECT_EQ(error.localizedDescription, message);
  EXPECT_EQ(log.count("3 fxplug: ORVELUNE TOVI: " + message), 1u);
  EXPECT_TRUE(std::all_of(out.bytes.begin(), out.bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace orvelune::fxplug
