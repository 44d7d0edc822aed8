// Thumbnails of the first built-in looks over a 960 × 540 picture, as the
// look library asks for them: one job through the engine's interface, every
// look rendered and encoded as PNG, timed from the request to the delivery.
//
//   bench-thumbnails [--looks N] [--height H]
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "orvelune/exec/queue.h"
#include "orvelune/media/png_data.h"
#include "orvelune/ov_capi.h"
#include "orvelune/parameter_schema.h"

namespace {

using namespace orvelune;
using Clock = std::chrono::steady_clock;

// Takes only whole positive decimal numbers: "12x" fails because the parse stops before the end,
// and "0" fails the last test. A refused text can still have changed `value`, so the caller must
// not go on with it.
bool parseNumber(std::string_view text, std::uint32_t& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc{} && r.ptr == text.data() + text.size() && value > 0;
}

// Colour ramps and fine stripes, so that every stage has detail to work on.
std::vector<std::uint8_t> sourcePng(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
      // Integer arithmetic keeps the ramps in a byte: at width 960 the last column gives 255 * 959
      // / 960 = 254.
      p[0] = std::uint8_t(255 * x / width);
      p[1] = std::uint8_t(255 * y / height);
      // The sine is shifted into 0…1 before scaling; at 0.3 radians per pixel a stripe repeats
      // about every 21 columns.
      p[2] = std::uint8_t(255.0 * (0.5 + 0.5 * std::sin(0.3 * x)));
      p[3] = 255;
    }
  }
  return media::encodePng(rgba.data(), width, height, std::size_t{width} * 4, media::ByteOrder::RGBA).value();
}

struct Result {
  bool done = false;
  ov_status status = 0;
  std::uint64_t pictures = 0;
  std::uint64_t bytes = 0;
};

// `ctx` is the `Result` on the stack of `job`, which must therefore stay alive until this has run.
// An image without data adds nothing to `pictures`, which is how the exit code notices it.
void delivered(void* ctx, ov_status status, const ov_thumbnail_image* images, uint64_t count) {
  auto& result = *static_cast<Result*>(ctx);
  result.done = true;
  result.status = status;
  for (uint64_t i = 0; i < count; ++i) {
    result.pictures += images[i].data != nullptr;
    result.bytes += images[i].length;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t looks = 64;
  std::uint32_t height = 220;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    const std::string_view value = argv[i + 1];
    if (!((option == "--looks" && parseNumber(value, looks)) || (option == "--height" && parseNumber(value, height)))) {
      std::fprintf(stderr, "usage: bench-thumbnails [--looks N] [--height H]\n");
      return 2;
    }
  }
  const auto presets = OVLParameterSchema::presets();
  looks = std::min<std::uint32_t>(looks, std::uint32_t(presets.size()));
  // Keeps 16:9, rounded to the nearest pixel: height 220 gives 391.1, so 391.
  const std::uint32_t width = std::uint32_t(std::lround(height * 16.0 / 9.0));

  auto main = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  ov_host_handle* host = nullptr;
  if (ov_host_create(nullptr, &host) != OV_STATUS_OK) {
    // The first call only asks for the length; the extra byte holds the terminating zero.
    std::vector<char> message(ov_last_error(nullptr, 0) + 1);
    ov_last_error(message.data(), message.size());
    std::fprintf(stderr, "bench-thumbnails: %s\n", message.data());
    return 1;
  }
  const std::vector<std::uint8_t> png = sourcePng(960, 540);
  ov_host_set_thumbnail_source_png(host, png.data(), png.size());

  std::vector<double> values;
  // The looks lie end to end in one array, so a job over the first `count` looks can pass the same
  // pointer.
  for (std::uint32_t i = 0; i < looks; ++i) values.insert(values.end(), presets[i].values.begin(), presets[i].values.end());

  const auto job = [&](std::uint32_t count) {
    Result result;
    ov_thumbnail_request* request = nullptr;
    const auto start = Clock::now();
    ov_host_render_thumbnails(host, values.data(), count, OV_PARAM_COUNT, width, height, delivered, &result,
                              &request);
    // The main queue is pumped on this thread until the callback sets `done`. The clock is read
    // before the request is destroyed, which keeps that work out of the figure.
    main->pumpUntil([&] { return result.done; }, std::chrono::hours(2));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ov_thumbnail_request_destroy(request);
    return std::pair{result, seconds};
  };
  // The engine's pipelines are made on the first thumbnail.
  job(1);
  const auto [result, seconds] = job(looks);
  std::printf("thumbnails of %u looks at %ux%u: %.1f s\n", looks, width, height, seconds);
  std::printf("  %.1f ms per thumbnail, %llu pictures, %.1f KiB of PNG each\n", 1000.0 * seconds / looks,
              static_cast<unsigned long long>(result.pictures),
              result.pictures ? result.bytes / 1024.0 / double(result.pictures) : 0.0);
  ov_host_destroy(host);
  // The condition is never true, so the queue is pumped for the full 100 ms and work still waiting
  // there can run before the exit.
  main->pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  // An OK status is not enough: 63 pictures for 64 looks also give exit code 1.
  return result.status == OV_STATUS_OK && result.pictures == looks ? 0 : 1;
}
