/*
 * Builds the 3x3 matrix that takes linear RGB, as a chosen phosphor set would emit it, to linear
 * Rec.709. Colour tubes go from RGB to XYZ through their primaries and white point, then from XYZ
 * to Rec.709. Monochrome tubes skip that path and spread a luminance sum over one fixed colour.
 * The functions are pure and share only constant tables.
 */
#include "orvelune/phosphor.h"

#include <cmath>

namespace orvelune {

namespace {

// CIE XYZ to linear Rec.709 RGB.
constexpr Matrix3 kXyzToRec709{{{3.2409699419045217, -1.5373831775700937, -0.4986107602930033},
                                {-0.9692436362808795, 1.87596750150772, 0.041555057407175584},
                                {0.05563007969699363, -0.2039769588889765, 1.0569715142428784}}};

constexpr Chromaticity kD65{0.3127, 0.329};
constexpr Chromaticity k9300{0.2831, 0.2971};

constexpr Primaries kRec709{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
constexpr Primaries kSmpteC{{0.63, 0.34}, {0.31, 0.595}, {0.155, 0.07}};
constexpr Primaries kEbu{{0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}};
constexpr Primaries kP22{{0.61, 0.35}, {0.307, 0.595}, {0.15, 0.065}};

// Indexed by the phosphor choice minus 4, so the order must match choices 4 to 7.
constexpr Chromaticity kMonochrome[] = {
    {0.265, 0.29},   // P4 White
    {0.226, 0.528},  // P31 Green
    {0.218, 0.712},  // P1 Green
    {0.523, 0.469},  // P3 Amber
};

std::array<double, 3> apply(const Matrix3& m, const std::array<double, 3>& v) {
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) out[i] += m[i][k] * v[k];
  }
  return out;
}

}  // namespace

// Scales the colour to luminance Y = 1, which requires a y other than zero.
std::array<double, 3> xyToXyz(Chromaticity c) { return {c.x / c.y, 1.0, (1.0 - c.x - c.y) / c.y}; }

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum = std::fma(a[r][k], b[k][c], sum);
      out[r][c] = sum;
    }
  }
  return out;
}

// Divides the adjugate by the determinant; the matrix must not be singular, which for rgbToXyz
// means primaries that do not lie on one line.
Matrix3 inverse(const Matrix3& m) {
  const double a = m[0][0], b = m[0][1], c = m[0][2];
  const double d = m[1][0], e = m[1][1], f = m[1][2];
  const double g = m[2][0], h = m[2][1], l = m[2][2];
  const double det = c * (d * h - g * e) + (a * (e * l - h * f) - b * (d * l - g * f));
  const double s = 1.0 / det;
  return {{{s * (e * l - h * f), s * (c * h - b * l), s * (b * f - e * c)},
           {s * (f * g - d * l), s * (a * l - g * c), s * (c * d - a * f)},
           {s * (d * h - g * e), s * (b * g - a * h), s * (a * e - d * b)}}};
}

Matrix3 rgbToXyz(const Primaries& p, Chromaticity white) {
  const auto r = xyToXyz(p.red), g = xyToXyz(p.green), b = xyToXyz(p.blue);
  const Matrix3 columns{{{r[0], g[0], b[0]}, {1.0, 1.0, 1.0}, {r[2], g[2], b[2]}}};
  // Solves for the amount of each primary that makes RGB (1, 1, 1) land exactly on the white
  // point; scaling the columns by it fixes the primaries' relative brightness.
  const auto scale = apply(inverse(columns), xyToXyz(white));
  Matrix3 npm{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) npm[i][j] = columns[i][j] * scale[j];
  }
  return npm;
}

// Choices outside 1 to 3 fall back to Rec.709, including negative ones.
Primaries phosphorPrimaries(std::int32_t phosphors) {
  switch (phosphors) {
    case 1:
      return kSmpteC;
    case 2:
      return kEbu;
    case 3:
      return kP22;
    default:
      return kRec709;
  }
}

Chromaticity whitePoint(std::int32_t choice) { return choice == 1 ? k9300 : kD65; }

// With Rec.709 primaries and D65 the two matrices cancel to nearly the identity. With white 1 the
// same primaries give about 0.8463, 1.0111 and 1.3425 on the diagonal.
Matrix3 phosphorToRec709(std::int32_t phosphors, std::int32_t white) {
  if (phosphors >= 4 && phosphors <= 7) {
    // A monochrome tube turns every colour into its luminance, lit in the
    // phosphor's own colour; the white choice does not apply.
    const auto c = apply(kXyzToRec709, xyToXyz(kMonochrome[phosphors - 4]));
    constexpr double luma[3] = {0.2126, 0.7152, 0.0722};
    Matrix3 m{};
    for (int i = 0; i < 3; ++i) {
      // Each row is the luma weights times one channel of the tube colour. For choice 7 the colour
      // is about (2.0682, 0.7958, -0.1239); the negative blue is kept, not clipped.
      for (int j = 0; j < 3; ++j) m[i][j] = c[i] * luma[j];
    }
    return m;
  }
  // No chromatic adaptation: a 9300K white stays blue.
  return multiply(kXyzToRec709, rgbToXyz(phosphorPrimaries(phosphors), whitePoint(white)));
}

}  // namespace orvelune
