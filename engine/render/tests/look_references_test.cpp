// Whole looks against pictures the engine rendered before its kernels were
// made faster: a faster kernel must draw the same picture. Each look renders
// a small still (several frames where a loop builds up) and must stay within
// 50 dB PSNR of its reference in engine/render/tests/looks/.
//
// ORVELUNE_WRITE_LOOK_REFERENCES=1 writes the references anew instead; only
// do that from code whose pictures are known to be right.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "orvelune/gpu/feedback_state.h"
#include "orvelune/presets.h"
#include "kernel_harness.h"
#include "shared_engine.h"

namespace orvelune::gpu {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 120;
constexpr double kMinimumPsnr = 50.0;

// Fine detail for the filters to act on: ramps, stripes that get finer to
// the right, a sine of colour and a sharp-edged bright box.
std::vector<float> sourcePicture() {
  std::vector<float> pixels(std::size_t{kWidth} * kHeight * 4, 1.0f);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      float* p = &pixels[(std::size_t{y} * kWidth + x) * 4];
      const float u = (x + 0.5f) / kWidth, v = (y + 0.5f) / kHeight;
      const bool box = x >= 96 && x < 136 && y >= 20 && y < 50;
      p[0] = box ? 1.0f : u;
      p[1] = box ? 0.95f : v;
      p[2] = box ? 0.9f : 0.5f + 0.5f * std::sin(0.04f * static_cast<float>(x * x) / 16.0f + 0.1f * y);
    }
  }
  return pixels;
}

struct LookCase {
  const char* look;
  const char* family;  // what it exercises, for the failure message
  int frames;          // rendered in turn; the last one is compared
  // A 160 × 120 tile of a 1440 × 1080 output: a tube sees a few lines to the
  // pixel only at full size, and its mask only when the mask is visible.
  bool tile = false;
};

constexpr Viewport kTile{1440, 1080, 620, 300};

// Together these run every pass family of the engine.
constexpr LookCase kLooks[] = {
    {"Clean Slate", "clean tube", 1},
    {"Living Room TV", "composite signal, shadow-mask tube", 1},
    {"Aperture-Grille TV", "aperture-grille tube", 1},
    {"Vertical Roll", "full raster: roll and interlace", 2},
    {"Magnet TV", "deflection and purity errors", 1},
    {"VHS Tape", "tape deck, bloom", 2},
    {"Camcorder Footage", "footage: focus, compression", 1},
    {"Web Rip", "footage: scaling, compression", 1},
    {"Synth Plasma", "video synthesiser", 1},
    {"Solarize Colorizer", "colouriser", 1},
    {"FM Signal", "FM modulation", 1},
    {"Scan Processor", "scan processor's beam", 1},
    {"Dreamy Glow", "glow and bloom", 1},
    {"Velvet CRT", "phosphor-cell glow", 1},
    {"TV on Camera (Phone)", "camera lens and sensor", 1},
    {"Filmed CRT (Close-Up)", "filmed tube", 1},
    {"Newsprint TV", "print", 1},
    {"Region Monitor", "region marks", 1},
    {"Feedback Tunnel", "feedback", 4},
    {"Liquid Feedback", "feedback motion", 3},
    {"Living Room TV", "shadow mask, spot, convergence", 1, true},
    {"Aperture-Grille TV", "aperture grille, damper wires", 1, true},
    {"Arcade Cabinet", "low-line raster", 1, true},
    {"Vertical Roll", "full raster at size", 1, true},
    {"VHS Tape", "tape on a tube at size", 1, true},
    {"Filmed CRT (Close-Up)", "filmed tube at size", 1, true},
};

std::filesystem::path referencePath(const LookCase& c) {
  std::string name;
  for (const char* l = c.look; *l; ++l) {
    const bool plain = std::isalnum(static_cast<unsigned char>(*l)) != 0;
    name += plain ? static_cast<char>(std::tolower(*l)) : '_';
  }
  if (c.tile) name += "_tile";
  return std::filesystem::path(ORVELUNE_LOOK_REFERENCES) / (name + ".png");
}

// RGB, 8 bits, clamped to [0, 1] as a picture file holds it. Rounding to 8
// bits alone stays near 59 dB, so it leaves the bound nearly whole, and the
// files stay small: the looks' dither and noise do not compress.
bool writeReference(const std::filesystem::path& path, const std::vector<float>& rgba) {
  auto out = OIIO::ImageOutput::create(path.string());
  if (!out) return false;
  std::vector<std::uint8_t> words;
  words.reserve(std::size_t{kWidth} * kHeight * 3);
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    const float v = std::isfinite(rgba[i]) ? std::clamp(rgba[i], 0.0f, 1.0f) : 1.0f;
    words.push_back(static_cast<std::uint8_t>(std::lround(v * 255.0f)));
  }
  const OIIO::ImageSpec spec(kWidth, kHeight, 3, OIIO::TypeDesc::UINT8);
  return out->open(path.string(), spec) && out->write_image(OIIO::TypeDesc::UINT8, words.data()) &&
         out->close();
}

// The reference as RGB floats; empty when it cannot be read.
std::vector<float> readReference(const std::filesystem::path& path) {
  auto in = OIIO::ImageInput::open(path.string());
  if (!in) return {};
  const OIIO::ImageSpec& spec = in->spec();
  if (spec.width != static_cast<int>(kWidth) || spec.height != static_cast<int>(kHeight) ||
      spec.nchannels != 3) {
    return {};
  }
  std::vector<float> rgb(std::size_t{kWidth} * kHeight * 3);
  if (!in->read_image(0, 0, 0, 3, OIIO::TypeDesc::FLOAT, rgb.data())) return {};
  return rgb;
}

double psnr(const std::vector<float>& rgba, const std::vector<float>& rgb) {
  double sum = 0.0;
  for (std::size_t p = 0; p < rgb.size() / 3; ++p) {
    for (int c = 0; c < 3; ++c) {
      const float v = rgba[p * 4 + c];
      const double d = (std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f) - rgb[p * 3 + c];
      sum += d * d;
    }
  }
  const double mse = sum / static_cast<double>(rgb.size());
  return mse > 0.0 ? 10.0 * std::log10(1.0 / mse) : 200.0;
}

class LookReferences : public testing::EngineTest {};

TEST_F(LookReferences, EveryLookDrawsItsReferencePicture) {
  const bool write = std::getenv("ORVELUNE_WRITE_LOOK_REFERENCES") != nullptr;
  const TextureHandle source = texture(kWidth, kHeight, sourcePicture());
  const TextureHandle destination = texture(kWidth, kHeight);
  for (const LookCase& c : kLooks) {
    SCOPED_TRACE(std::string(c.look) + (c.tile ? ", tile" : "") + " (" + c.family + ")");
    ASSERT_TRUE(findPreset(c.look));
    RenderRequest request = testing::stillRequest(source, destination, parametersFor(c.look));
    request.feedbackState = std::make_shared<FeedbackState>();
    request.hasViewport = c.tile;
    if (c.tile) request.viewport = kTile;
    for (int f = 0; f < c.frames; ++f) {
      request.frameIndex = f;
      const Status status = render(request);
      ASSERT_FALSE(status.failed) << status.message;
    }
    const std::vector<float> picture = read(destination);
    const std::filesystem::path path = referencePath(c);
    if (write) {
      std::filesystem::create_directories(path.parent_path());
      EXPECT_TRUE(writeReference(path, picture)) << path;
      continue;
    }
    const std::vector<float> reference = readReference(path);
    ASSERT_FALSE(reference.empty()) << "no reference picture " << path;
    const double db = psnr(picture, reference);
    EXPECT_GE(db, kMinimumPsnr);
    if (db < kMinimumPsnr) {
      // Left behind to be compared with the reference by eye.
      testing::Picture actual(kWidth, kHeight);
      actual.pixels = picture;
      const char* tmp = std::getenv("ORVELUNE_TEST_TMP");
      const auto folder = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "look-references";
      std::filesystem::create_directories(folder);
      testing::writePicture(actual, (folder / path.filename()).string());
      ADD_FAILURE() << "the picture drawn is in " << folder / path.filename();
    }
  }
}

}  // namespace
}  // namespace orvelune::gpu
