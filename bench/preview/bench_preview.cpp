// The preview's frame loop on a still, driven by its own frame timer, for a
// few seconds at 1280 × 720 into a test surface: pictures presented per
// second, the engine's GPU time, and the share of the time that went into
// drawing the picture into the drawable and reading it back, and into handing
// it over to the surface.
//
//   bench-preview [--preset NAME] [--seconds N] [--size WxH]
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/exec/queue.h"
#include "orvelune/media/texture_cache.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/presets.h"
#include "orvelune/preview/preview_renderer.h"
#include "orvelune/preview/test_surface.h"

namespace {

using namespace orvelune;
using namespace orvelune::preview;
using Clock = std::chrono::steady_clock;

bool parseNumber(std::string_view text, std::uint32_t& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc{} && r.ptr == text.data() + text.size() && value > 0;
}

// Colour ramps and fine stripes, so that every stage has detail to work on.
std::shared_ptr<media::OVLFrame> picture(const std::shared_ptr<gpu::Device>& device, std::uint32_t width,
                                         std::uint32_t height) {
  std::vector<std::uint8_t> bgra(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &bgra[(std::size_t{y} * width + x) * 4];
      p[0] = std::uint8_t(255.0 * (0.5 + 0.5 * std::sin(0.3 * x)));
      p[1] = std::uint8_t(255 * y / height);
      p[2] = std::uint8_t(255 * x / width);
      p[3] = 255;
    }
  }
  const gpu::TextureHandle texture = device->newTexture(
      {gpu::PixelFormat::BGRA8Unorm, width, height, gpu::kTextureUsageShaderRead, gpu::StorageMode::Private, "still"});
  if (!texture || device->replaceRegion(texture, bgra.data(), std::uint64_t{width} * 4).failed) return nullptr;
  return std::make_shared<media::OVLFrame>(texture, std::make_shared<media::OVLOwnedTexture>(device, texture));
}

}  // namespace

int main(int argc, char** argv) {
  std::string presetName = "Living Room TV";
  std::uint32_t seconds = 5;
  std::uint32_t width = 1280;
  std::uint32_t height = 720;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    const std::string_view value = argv[i + 1];
    const auto x = value.find('x');
    if (option == "--preset") {
      presetName = value;
    } else if (option == "--seconds" && parseNumber(value, seconds)) {
    } else if (option == "--size" && x != std::string_view::npos && parseNumber(value.substr(0, x), width) &&
               parseNumber(value.substr(x + 1), height)) {
    } else {
      std::fprintf(stderr, "usage: bench-preview [--preset NAME] [--seconds N] [--size WxH]\n");
      return 2;
    }
  }
  const DisplayPreset* preset = findPreset(presetName);
  if (preset == nullptr) {
    std::fprintf(stderr, "bench-preview: no preset named %s\n", presetName.c_str());
    return 2;
  }

  auto main = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  Error error;
  auto renderer = OVLPreviewRenderer::create({}, &error);
  if (!renderer) {
    std::fprintf(stderr, "bench-preview: %s\n", error.message.c_str());
    return 1;
  }
  double engineMilliseconds = 0;
  std::uint64_t engineFrames = 0;
  renderer->onFrameTimed = [&](const FrameTimes& frame) {
    engineMilliseconds += frame.gpuMilliseconds;
    ++engineFrames;
  };
  auto surface = std::make_shared<TestSurface>(PointSize{double(width), double(height)});
  surface->setKeepsPixels(false);
  auto view = OVLPreviewView::create(surface);
  const CRTParameters look = parametersFor(*preset);
  renderer->setParameterValues(OVLValuesFromParameters(look));
  renderer->setSourceFrame(picture(renderer->device(), width, height));
  renderer->attachToView(view);
  // A look that does not move on a still draws once; such a look is drawn
  // anew every time the last picture arrived.
  const bool animated = renderer->animatesStill();

  const auto run = [&](Clock::duration duration) {
    const auto end = Clock::now() + duration;
    std::size_t shown = surface->frameCount();
    while (Clock::now() < end) {
      main->pumpUntil([&] { return surface->frameCount() != shown; }, std::chrono::milliseconds(20));
      if (!animated && surface->frameCount() != shown) renderer->invalidatePerformPreview();
      shown = surface->frameCount();
    }
  };
  // Pipelines, drawables and working textures are made on the first frames.
  run(std::chrono::seconds(1));
  const PresentationCounters before = view->counters();
  const std::size_t framesBefore = surface->frameCount();
  engineMilliseconds = 0;
  engineFrames = 0;
  const auto start = Clock::now();
  run(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const PresentationCounters after = view->counters();

  const double frames = double(surface->frameCount() - framesBefore);
  const double presentGpu = after.presentGpuSeconds - before.presentGpuSeconds;
  const double handOver = after.handOverSeconds - before.handOverSeconds;
  std::printf("preview of \"%s\" (%s on a still) at %ux%u for %.1f s\n", presetName.c_str(),
              animated ? "moving" : "redrawn", width, height, wall);
  std::printf("  pictures presented   %.1f per second (%.0f)\n", frames / wall, frames);
  std::printf("  frames rendered      %.1f per second, engine GPU %.1f ms each, %.0f%% of the time\n",
              engineFrames / wall, engineFrames ? engineMilliseconds / engineFrames : 0.0,
              100.0 * engineMilliseconds / 1000.0 / wall);
  std::printf("  drawing and reading back the picture   %.1f ms a picture, %.1f%% of the time\n",
              frames > 0 ? 1000.0 * presentGpu / frames : 0.0, 100.0 * presentGpu / wall);
  std::printf("  handing it over (copy and surface)     %.1f ms a picture, %.1f%% of the time\n",
              frames > 0 ? 1000.0 * handOver / frames : 0.0, 100.0 * handOver / wall);
  renderer->invalidatePreviewHost();
  main->pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  return 0;
}
