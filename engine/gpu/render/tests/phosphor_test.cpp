/*
 * Compares the phosphor matrices with fixed expected values for the colour tubes, and checks the
 * structure of the monochrome ones, where each row must be a multiple of the luma weights.
 */
#include "orvelune/phosphor.h"

#include <gtest/gtest.h>

namespace orvelune {
namespace {

TEST(GpuPhosphorMatrix, MatchesThePublishedMatricesToFourDecimals) {
  const Matrix3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Choices -1 and 8 lie just outside the known range and must behave like 0, giving the identity
  // under D65.
  struct Case {
    int phosphors, white;
    Matrix3 expected;
  } cases[] = {
      {0, 0, identity},
      {0, 1, {{{0.8463, 0, 0}, {0, 1.0111, 0}, {0, 0, 1.3425}}}},
      {1, 0, {{{0.9395, 0.0502, 0.0103}, {0.0178, 0.9658, 0.0164}, {-0.0016, -0.0044, 1.0060}}}},
      {2, 0, {{{1.0440, -0.0440, 0}, {0, 1, 0}, {0, 0.0118, 0.9882}}}},
      {3, 0, {{{0.9703, 0.0360, -0.0063}, {0.0458, 0.9431, 0.0111}, {0.0033, -0.0008, 0.9975}}}},
      {-1, 0, identity},
      {8, 0, identity},
  };
  for (const auto& c : cases) {
    const Matrix3 m = phosphorToRec709(c.phosphors, c.white);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // Half a unit in the fourth decimal, the most that rounding the expected values can
        // introduce.
        EXPECT_NEAR(m[i][j], c.expected[i][j], 0.5e-4) << c.phosphors << "/" << c.white << " [" << i << "][" << j << "]";
      }
    }
  }
}

TEST(GpuPhosphorMatrix, MonochromePhosphorsPaintLuminanceInTheirColour) {
  const double luma[3] = {0.2126, 0.7152, 0.0722};
  const double amber[3] = {2.0682, 0.7958, -0.1239};
  // Both white choices must give the same matrix, since a monochrome tube ignores them.
  for (int white : {0, 1}) {
    const Matrix3 m = phosphorToRec709(7, white);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], amber[i] * luma[j], 1e-4);
    }
  }
  // Every monochrome matrix has rank one: rows are multiples of the luma row.
  for (int p = 4; p <= 7; ++p) {
    const Matrix3 m = phosphorToRec709(p, 0);
    for (int i = 0; i < 3; ++i) {
      // Cross-multiplying compares the ratios within a row without a division, so the check also
      // holds for negative or very small entries.
      EXPECT_NEAR(m[i][0] * luma[1], m[i][1] * luma[0], 1e-12);
      EXPECT_NEAR(m[i][2] * luma[1], m[i][1] * luma[2], 1e-12);
    }
  }
}

}  // namespace
}  // namespace orvelune
