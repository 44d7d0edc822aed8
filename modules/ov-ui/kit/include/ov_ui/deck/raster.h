// Software rasters in double precision and the deck's procedural textures.
// The generators are deterministic: the seeds and the order of the random
// draws define the textures, so every process builds the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class QImage;

namespace ov_ui::deck::paint {

// Row-major, row 0 at the top; colour then straight alpha, nominally 0..1.
struct Raster {
  std::vector<std::array<double, 4>> pixels;
  std::size_t width = 0;
  std::size_t height = 0;

  // width × height transparent black pixels.
  static Raster blank(std::size_t width, std::size_t height);
  std::array<double, 4>& at(std::size_t x, std::size_t y) { return pixels[y * width + x]; }

  // Each channel clamped to 0..1 and rounded to 0..255, alpha fourth. Stops
  // the program when the pixels do not fill width × height.
  std::vector<std::uint8_t> to_bytes() const;
  // The bytes as an 8-bit RGBA image (straight alpha).
  QImage into_image() &&;
};

// xorshift64* as the textures draw from it.
class TextureRng {
 public:
  explicit TextureRng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next_u64();
  // (next_u64 >> 11) / (2^53 − 1), in [0, 1].
  double unit_f64();

 private:
  std::uint64_t state_;
};

// 256 × 256: sparse grey specks on transparent (the black faceplate).
Raster matte_tile_raster();
// 512 × 256: horizontal black or white streaks (the silver faceplate).
Raster brushed_tile_raster();
// 256 × 128: a faint white glow hanging from the top centre.
Raster black_sheen_raster();
// 64 × 64: a faint white band along the top-right to bottom-left diagonal.
Raster sheen_raster();
// 32 × 32: the specular spot of an LED's lens, brighter when lit.
Raster led_highlight_raster(bool lit);

}  // namespace ov_ui::deck::paint
