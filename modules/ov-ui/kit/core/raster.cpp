/*
 * Computes small texture images pixel by pixel instead of loading them. The matte and brushed
 * tiles take their values from a generator with a fixed seed, so they come out the same on each
 * run, and the number and order of draws is part of the picture. The two sheens and the LED
 * highlight evaluate a formula at each pixel centre. Colour is kept unmultiplied by alpha, as
 * doubles from 0 to 1, until to_bytes makes 8-bit channels.
 */
#include "ov_ui/deck/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ov_ui::deck::paint {
namespace {

// The eight ASCII letters of a word, the first in the most significant byte.
constexpr std::uint64_t kMatteSeed = 0x6d61747465706c74;    // "matteplt"
constexpr std::uint64_t kBrushedSeed = 0x6f7276656c756e65;  // "orvelune"

bool bit40(std::uint64_t value) { return (value >> 40) & 1; }

template <class Alpha>
Raster white_field(std::size_t width, std::size_t height, Alpha alpha) {
  Raster raster = Raster::blank(width, height);
  for (std::size_t i = 0; i < height; ++i) {
    // `alpha` takes the row before the column: the pixel in column 3 of row 0 is asked for as
    // (0.5, 3.5).
    for (std::size_t j = 0; j < width; ++j) raster.at(j, i) = {1, 1, 1, alpha(double(i) + 0.5, double(j) + 0.5)};
  }
  return raster;
}

}  // namespace

Raster Raster::blank(std::size_t width, std::size_t height) {
  return {std::vector<std::array<double, 4>>(width * height, {0, 0, 0, 0}), width, height};
}

std::vector<std::uint8_t> Raster::to_bytes() const {
  // The loop below indexes width * height pixels, so a shorter buffer would be read past its end.
  if (pixels.size() < width * height) {
    std::fprintf(stderr, "orvelune: deck paint: raster buffer matches its size\n");
    std::abort();
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(width * height * 4);
  for (std::size_t i = 0; i < width * height; ++i) {
    for (const double channel : pixels[i])
      bytes.push_back(std::uint8_t(std::min(std::round(std::clamp(channel, 0.0, 1.0) * 255), 255.0)));
  }
  return bytes;
}

// An xorshift64* step. The state must not be zero, because zero would yield only zeros.
std::uint64_t TextureRng::next_u64() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545F4914F6CDD1DULL;
}

// The top 53 bits over 2^53 - 1, so both 0 and 1 can come out.
double TextureRng::unit_f64() { return double(next_u64() >> 11) / 9007199254740991.0; }

Raster matte_tile_raster() {
  Raster raster = Raster::blank(256, 256);
  TextureRng rng(kMatteSeed);
  for (int n = 0; n < 21845; ++n) {
    const std::size_t x = rng.next_u64() & 255;
    const std::size_t y = rng.next_u64() & 255;
    const bool light = bit40(rng.next_u64());
    const double f = rng.unit_f64();
    const double grey = light ? 1 : 0;
    const double o = light ? 0.008 + 0.014 * f : 0.03 + 0.06 * f;
    auto& pixel = raster.at(x, y);
    const double a = pixel[3];
    // Source-over blending with the colour divided back out of the alpha. A dark speck of 0.05 on
    // a white pixel of alpha 0.02 gives alpha 0.069 and grey 0.019 / 0.069, about 0.28.
    const double alpha = o + a * (1 - o);
    const double c = alpha > 0 ? (o * grey + (1 - o) * a * pixel[0]) / alpha : 0;
    pixel = {c, c, c, alpha};
  }
  return raster;
}

Raster brushed_tile_raster() {
  Raster raster = Raster::blank(512, 256);
  TextureRng rng(kBrushedSeed);
  for (std::size_t row = 0; row < raster.height; ++row) {
    const double shade = rng.unit_f64() > 0.5 ? 1 : 0;
    const double alpha = (0.015 + 0.05 * rng.unit_f64()) * 0.5;
    std::size_t x = 0;
    while (x < raster.width) {
      const std::size_t length = rng.next_u64() % 361;
      const bool painted = bit40(rng.next_u64());
      // A run is 40 to 400 pixels long, painted or left clear; the 40 also guarantees that the
      // loop advances when `length` is 0.
      const std::size_t end = x + length + 40;
      if (painted) {
        for (std::size_t i = x; i < std::min(end, raster.width); ++i) raster.at(i, row) = {shade, shade, shade, alpha};
      }
      x = end;
    }
  }
  return raster;
}

Raster black_sheen_raster() {
  return white_field(256, 128, [](double i, double j) {
    const double v = i / 128;
    const double u = 2 * j / 256 - 1;
    // Strongest at the middle of the top edge, fading to nothing 128 pixels away.
    return std::max(0.0, 1 - std::sqrt(u * u + v * v)) * 0.025;
  });
}

Raster sheen_raster() {
  return white_field(64, 64, [](double i, double j) {
    // `t` is 0 on the diagonal from bottom left to top right, the brightest line; the other two
    // corners fade towards 0.
    const double t = i / 64 + j / 64 - 1;
    return (1 - std::abs(t)) * 0.07;
  });
}

Raster led_highlight_raster(bool lit) {
  const double peak = lit ? 0.3 : 0.18;
  return white_field(32, 32, [peak](double i, double j) {
    const double dy = i / 32 - 0.3;
    const double dx = j / 32 - 0.35;
    return std::max(0.0, 1 - 2 * std::sqrt(dx * dx + dy * dy)) * peak;
  });
}

}  // namespace ov_ui::deck::paint
