/*
 * Checks the conversion of floating-point pixels to bytes, then the generated textures built on
 * it. Each texture is pinned as a whole by a hash of its bytes, while separate tests check
 * properties of the brushed and matte tiles that a hash cannot explain. A change to the conversion
 * therefore also shows up in the texture hashes.
 */
#include "ov_ui/deck/raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ov_ui::deck::paint {
namespace {

// The xor comes before the multiplication, as FNV-1a requires, and the product wraps modulo 2^64
// by unsigned arithmetic.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ULL;
  return hash;
}

TEST(Raster, BytesClampAndRoundHalfUp) {
  Raster raster = Raster::blank(2, 1);
  raster.at(0, 0) = {-0.2, 1.7, 0.5, 1};
  // Scaled by 255 these are 0.5, just under 1.5, and 254.5, which give 1, 1 and 255. The 1e-9
  // keeps the second below the half, so it must not round up to 2.
  raster.at(1, 0) = {0.5 / 255, 1.5 / 255 - 1e-9, 254.5 / 255, 0};
  EXPECT_EQ(raster.to_bytes(), (std::vector<std::uint8_t>{0, 255, 128, 255, 1, 1, 255, 0}));
}

TEST(RasterDeathTest, ShortBufferStops) {
  Raster raster = Raster::blank(2, 2);
  raster.pixels.pop_back();
  EXPECT_DEATH((void)raster.to_bytes(), "raster buffer matches its size");
}

// The textures are defined by their seeds and the order of their draws: the
// same bytes in every process and on every machine.
TEST(Textures, BytesAreReproducible) {
  struct Texture {
    std::string name;
    std::function<Raster()> make;
    std::size_t width;
    std::size_t height;
    std::uint64_t hash;  // FNV-1a of the bytes
  };
  const Texture textures[] = {
      {"matte_tile", matte_tile_raster, 256, 256, 0x0298c98920257ae7},
      {"brushed_tile", brushed_tile_raster, 512, 256, 0x4ed4b1012c384a8c},
      {"black_sheen", black_sheen_raster, 256, 128, 0x45af01760341a89d},
      {"sheen", sheen_raster, 64, 64, 0x18aec02818c2c1b5},
      {"led_highlight lit", [] { return led_highlight_raster(true); }, 32, 32, 0x1b435de166b68c2e},
      {"led_highlight unlit", [] { return led_highlight_raster(false); }, 32, 32, 0x5c84cc403d33e846},
  };
  for (const auto& texture : textures) {
    const Raster raster = texture.make();
    EXPECT_EQ(raster.width, texture.width) << texture.name;
    EXPECT_EQ(raster.height, texture.height) << texture.name;
    const auto bytes = raster.to_bytes();
    // A mismatch prints the new hash in hex, ready to compare with the table.
    EXPECT_EQ(fnv1a(bytes), texture.hash) << texture.name << std::hex << " 0x" << fnv1a(bytes);
    // A second call must give the same bytes, so no generator state may carry over between calls.
    EXPECT_EQ(bytes, texture.make().to_bytes()) << texture.name;
  }
}

TEST(Textures, BrushedRowsAreStreaksOfOneShade) {
  const Raster raster = brushed_tile_raster();
  std::set<double> shades;
  for (std::size_t y = 0; y < raster.height; ++y) {
    std::set<std::array<double, 4>> painted;
    std::size_t run = 0;
    for (std::size_t x = 0; x < raster.width; ++x) {
      const auto& pixel = raster.pixels[y * raster.width + x];
      if (pixel[3] > 0) {
        painted.insert(pixel);
        ++run;
      } else {
        // A painted run is at least 40 pixels long (one that reaches the edge
        // may be cut).
        if (run > 0) {
          EXPECT_GE(run, 40u) << "row " << y << " ends a run at " << x;
        }
        run = 0;
      }
    }
    // Pixels are compared as exact doubles, so even a slight change of alpha within a row counts
    // as a second shade.
    ASSERT_LE(painted.size(), 1u) << "row " << y;
    if (painted.empty()) continue;
    const auto& pixel = *painted.begin();
    EXPECT_TRUE(pixel[0] == 0 || pixel[0] == 1);
    EXPECT_GE(pixel[3], 0.0075);
    EXPECT_LE(pixel[3], 0.0325);
    shades.insert(pixel[0]);
  }
  EXPECT_EQ(shades.size(), 2u) << "both black and white streaks";
}

TEST(Textures, MatteSpecksAreFaintGrey) {
  const Raster raster = matte_tile_raster();
  std::size_t specks = 0;
  for (const auto& pixel : raster.pixels) {
    if (pixel[3] == 0) continue;
    ++specks;
    EXPECT_EQ(pixel[0], pixel[1]);
    EXPECT_EQ(pixel[1], pixel[2]);
    EXPECT_LT(pixel[3], 0.5);
  }
  // 21845 draws over 65536 pixels, some landing twice.
  EXPECT_GT(specks, 15000u);
  // Landing on a painted pixel adds no new speck, so the count stays below the number of draws.
  // Evenly spread draws would leave about 18,600.
  EXPECT_LT(specks, 21845u);
}

}  // namespace
}  // namespace ov_ui::deck::paint
