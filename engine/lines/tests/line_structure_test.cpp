/*
 * Draws synthetic pictures with a known line grid and checks that detection, buffer sampling and
 * flipping return that grid or refuse the picture. One generator makes the luminance rows; some
 * tests give them to the core directly, others first pack them into bytes, so the sampler has to
 * undo layout, stride and row order. The equal steps into and out of a dark row leave one
 * boundary, on the row after it, and the expected phases follow from that.
 */
#include "orvelune/line_structure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvelune {
namespace {

// A bright picture with one-row dark lines at rows floor(period·k + offset),
// as luminance samples.
std::vector<float> darkLines(int width, int height, double period, double offset = 0.0) {
  std::vector<float> rows(static_cast<std::size_t>(width) * height, 0.8f);
  // The period has to be positive and the offset not negative: otherwise y never reaches the
  // height, or the fill starts before the first row. Period 4.5 darkens rows 0, 4, 9, 13, 18, so
  // the gaps alternate between 4 and 5.
  for (int k = 0;; ++k) {
    const auto y = static_cast<int>(std::floor(period * k + offset));
    if (y >= height) break;
    std::fill_n(rows.begin() + static_cast<std::ptrdiff_t>(y) * width, width, 0.2f);
  }
  return rows;
}

TEST(LineStructure, PicturesWithoutStructure) {
  const auto shortPicture = darkLines(64, 100, 4.0);
  EXPECT_FALSE(detectLineStructure(shortPicture.data(), 64, 100));
  const std::vector<float> flat(64 * 1080, 0.5f);
  EXPECT_FALSE(detectLineStructure(flat.data(), 64, 1080));
  // Changes too faint for the 98th percentile (below 0.02).
  const auto faint = darkLines(64, 1080, 4.5);
  std::vector<float> dim(faint.size());
  // Shrinks the 0.6 step between bright and dark to 0.018.
  for (std::size_t i = 0; i < faint.size(); ++i) dim[i] = 0.5f + 0.03f * (faint[i] - 0.5f);
  EXPECT_FALSE(detectLineStructure(dim.data(), 64, 1080));
  // Too few boundaries: a handful of lines in one corner.
  std::vector<float> few(64 * 1080, 0.8f);
  for (int y = 0; y < 40; y += 4) std::fill_n(few.begin() + y * 64, 64, 0.2f);
  EXPECT_FALSE(detectLineStructure(few.data(), 64, 1080));
  const auto picture = darkLines(64, 1080, 4.5);
  EXPECT_FALSE(detectLineStructure(nullptr, 64, 1080));
  EXPECT_FALSE(detectLineStructure(picture.data(), 0, 1080));
}

// All 479 rows that have a row above change by 0.8, more than 0.55 · 480 = 264, so the core
// answers from its edge count without searching for a grid. Row 0 has nothing to differ from,
// hence a confidence of 479/480. This shortcut applies only up to 600 rows.
TEST(LineStructure, AlternatingRowsAreOneLineEach) {
  std::vector<float> rows(64 * 480);
  for (int y = 0; y < 480; ++y) std::fill_n(rows.begin() + y * 64, 64, y % 2 ? 0.9f : 0.1f);
  const auto found = detectLineStructure(rows.data(), 64, 480);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->period, 1.0f);
  EXPECT_EQ(found->phase, 0.0f);
  EXPECT_EQ(found->lines, 480);
  EXPECT_EQ(found->rows, 480);
  EXPECT_NEAR(found->confidence, 479.0 / 480.0, 1e-6);
}

// Expected phases are the middle of the residual range: at 4.5 rows the boundaries 1, 5, 10, 14
// lie 1 or 0.5 past multiples of the period, giving 0.75. With offset 2.3 they are 3, 7, 12, 16,
// giving 2.75, which is moved to −1.75.
TEST(LineStructure, FindsPeriodPhaseAndCount) {
  struct Case {
    const char* name;
    int height;
    double period, offset;
    float expectedPeriod, expectedPhase;
    int lines;
  };
  // A boundary is the row below a dark row (the change from the row above).
  const Case cases[] = {
      // The search starts at 9 rows, where every second boundary is off
      // the grid, and must carry on to 4.5.
      {"every 4.5 rows", 1080, 4.5, 0.0, 4.5f, 0.75f, 240},
      {"every 4.5 rows, shifted", 1080, 4.5, 2.3, 4.5f, -1.75f, 240},
      {"every 4 rows, phase at +period/2", 1080, 4.0, 1.0, 4.0f, 2.0f, 270},
      {"every 3 rows on 720", 720, 3.0, 0.0, 3.0f, 1.0f, 240},
      {"every 6 rows on 1440", 1440, 6.0, 0.0, 6.0f, 1.0f, 240},
      {"every 3 rows on 3000", 3000, 3.0, 0.0, 3.0f, 1.0f, 1000},
  };
  // In the 4.5-row cases the first fit uses every second of the 240 boundaries, and those do sit
  // on a 9-row grid; it is the fit over all boundaries that turns 9 down.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = darkLines(64, c.height, c.period, c.offset);
    const auto found = detectLineStructure(rows.data(), 64, c.height);
    ASSERT_TRUE(found);
    // The search goes down in steps of 0.002 and may stop just above the true period; this
    // tolerance relies on the least squares and the snap to a whole line count, such as 1080 /
    // 240.
    EXPECT_NEAR(found->period, c.expectedPeriod, 1e-4);
    EXPECT_NEAR(found->phase, c.expectedPhase, 1e-3);
    EXPECT_EQ(found->lines, c.lines);
    EXPECT_EQ(found->rows, c.height);
    EXPECT_GE(found->confidence, 0.97f);
  }
}

TEST(LineStructure, Flipped) {
  struct Case {
    float period, phase;
    int rows;
    float expected;
  };
  // The new phase is rows − phase brought back into range: 1080 − 1 = 1079 leaves 3 on period 4,
  // so −1. The 1081 case leaves 1082 mod 4 = 2, which stays +2 because the upper end belongs to
  // the range. Period 0 skips the calculation and keeps the phase.
  for (const Case c : {Case{4.0f, 1.0f, 1080, -1.0f}, Case{4.5f, 0.75f, 1080, -0.75f},
                       Case{4.0f, 0.0f, 1080, 0.0f}, Case{4.0f, -1.0f, 1081, -2.0f + 4.0f},
                       Case{0.0f, 0.3f, 1080, 0.3f}}) {
    SCOPED_TRACE(c.phase);
    const LineStructure s{c.period, c.phase, 270, c.rows, 0.9f};
    const LineStructure f = flipped(s);
    EXPECT_NEAR(f.phase, c.expected, 1e-5);
    EXPECT_EQ(f.period, s.period);
    EXPECT_EQ(f.lines, s.lines);
    EXPECT_EQ(f.rows, s.rows);
    EXPECT_EQ(f.confidence, s.confidence);
  }
}

// The same drawn picture in every memory layout the sampler reads.
struct Picture {
  int width = 200;
  int height = 1080;
  std::vector<float> luma;  // one value per pixel, top row first

  explicit Picture(double period) {
    const auto rows = darkLines(1, height, period);
    luma.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) std::fill_n(luma.begin() + y * width, width, rows[y]);
  }

  // Rows stored with `padding` spare bytes each, optionally bottom row first.
  std::vector<unsigned char> store(LinePixels layout, std::size_t padding, bool bottomUp,
                                   std::size_t& bytesPerRow) const {
    const std::size_t pixel = layout == LinePixels::RGBAFloat   ? 16
                              : layout == LinePixels::FourBytes ? 4
                                                                : 2;
    bytesPerRow = pixel * width + padding;
    // Padding keeps 0xEE, so a reader that took the rows as tightly packed would drift onto wrong
    // bytes.
    std::vector<unsigned char> bytes(bytesPerRow * height, 0xEE);
    for (int y = 0; y < height; ++y) {
      unsigned char* row = bytes.data() + bytesPerRow * (bottomUp ? height - 1 - y : y);
      for (int x = 0; x < width; ++x) {
        const float v = luma[static_cast<std::size_t>(y) * width + x];
        unsigned char* p = row + pixel * x;
        if (layout == LinePixels::RGBAFloat) {
          const float rgba[4] = {v, v, v, 1.0f};
          std::memcpy(p, rgba, sizeof rgba);
        } else if (layout == LinePixels::FourBytes) {
          // 0.8 and 0.2 become 204 and 51, so rounding to 8 bits keeps the 0.6 step.
          const auto b = static_cast<unsigned char>(std::lround(v * 255.0f));
          p[0] = b;
          p[1] = b;
          p[2] = b;
          p[3] = 255;
        } else {
          const auto w = static_cast<std::uint16_t>(std::lround(v * 65535.0f));
          std::memcpy(p, &w, sizeof w);
        }
      }
    }
    return bytes;
  }
};

TEST(LineStructure, SamplesEveryLayoutAndRowOrder) {
  const Picture picture(4.5);
  for (const LinePixels layout :
       {LinePixels::RGBAFloat, LinePixels::FourBytes, LinePixels::Luma16}) {
    for (const bool bottomUp : {false, true}) {
      SCOPED_TRACE(static_cast<int>(layout) * 10 + bottomUp);
      std::size_t stride = 0;
      const auto bytes = picture.store(layout, 24, bottomUp, stride);
      const auto found = detectLineStructure(bytes.data(), stride, picture.width, picture.height,
                                             layout, bottomUp);
      ASSERT_TRUE(found);
      EXPECT_NEAR(found->period, 4.5f, 1e-4);
      // Both row orders must give the same phase: with bottomUp ignored, boundaries would fall on
      // 1080 − floor(4.5·k) and the phase would read 0.25.
      EXPECT_NEAR(found->phase, 0.75f, 1e-3);
      EXPECT_EQ(found->lines, 240);
    }
  }
  std::size_t stride = 0;
  const auto bytes = picture.store(LinePixels::FourBytes, 0, false, stride);
  EXPECT_FALSE(detectLineStructure(bytes.data(), 0, picture.width, picture.height,
                                   LinePixels::FourBytes, false));
  EXPECT_FALSE(detectLineStructure(bytes.data(), stride - 4, picture.width, picture.height,
                                   LinePixels::FourBytes, false));  // rows shorter than the picture
  EXPECT_FALSE(
      detectLineStructure(bytes.data(), stride, picture.width, 119, LinePixels::FourBytes, false));
  // 7 names no layout, so the pixel size comes out as 0 and the call is refused.
  EXPECT_FALSE(detectLineStructure(bytes.data(), stride, picture.width, picture.height,
                                   static_cast<LinePixels>(7), false));
}

TEST(LineStructure, ReadsTheSampleColumns) {
  // Lines drawn only in the 64 sampled columns of a 1920-wide picture
  // (x = 15, 45, … 1905) are found; drawn one column over they are not.
  for (const int shift : {0, 1}) {
    SCOPED_TRACE(shift);
    const int width = 1920;
    const int height = 1080;
    const auto rows = darkLines(1, height, 4.5);
    std::vector<float> luma(static_cast<std::size_t>(width) * height, 0.8f);
    for (int y = 0; y < height; ++y) {
      // Shifted by one, the lines lie between the sampled columns and the sampler sees a flat 0.8.
      for (int j = 0; j < 64; ++j)
        luma[static_cast<std::size_t>(y) * width + 15 + 30 * j + shift] = rows[y];
    }
    std::vector<unsigned char> bgra(luma.size() * 4);
    for (std::size_t i = 0; i < luma.size(); ++i) {
      std::fill_n(bgra.begin() + 4 * i, 4,
                  static_cast<unsigned char>(std::lround(luma[i] * 255.0f)));
    }
    const auto found =
        detectLineStructure(bgra.data(), 4u * width, width, height, LinePixels::FourBytes, false);
    EXPECT_EQ(found.has_value(), shift == 0);
  }
}

TEST(LineStructure, MeasuresBGRAAnd420PixelBuffers) {
  const Picture picture(4.5);
  std::size_t stride = 0;
  const auto bgra = picture.store(LinePixels::FourBytes, 64, false, stride);
  const auto fromBGRA =
      measureLines({kLineFormatBGRA, bgra.data(), stride, picture.width, picture.height});
  ASSERT_TRUE(fromBGRA);
  EXPECT_EQ(fromBGRA->lines, 240);

  // Overwrites stride with 400, the row length of the 16-bit plane. The two refusals at the end do
  // not depend on it: the format code and the null base are checked before the row length.
  const auto luma = picture.store(LinePixels::Luma16, 0, false, stride);
  const auto from420 =
      measureLines({kLineFormat420TenBit, luma.data(), stride, picture.width, picture.height});
  ASSERT_TRUE(from420);
  EXPECT_EQ(from420->lines, 240);

  // 4:2:2 YUV is not measured, nor a buffer without memory.
  EXPECT_FALSE(
      measureLines({fourCharCode("2vuy"), bgra.data(), stride, picture.width, picture.height}));
  EXPECT_FALSE(measureLines({kLineFormatBGRA, nullptr, stride, picture.width, picture.height}));
}

}  // namespace
}  // namespace orvelune
