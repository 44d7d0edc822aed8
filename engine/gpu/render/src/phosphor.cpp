#include "orvelune/phosphor.h"

namespace orvelune {

namespace {

struct Chromaticity {
  double x, y;
};

// CIE XYZ to linear Rec.709 RGB.
constexpr Matrix3 kXyzToRec709{{{3.2409699419045217, -1.5373831775700937, -0.4986107602930033},
                                {-0.9692436362808795, 1.87596750150772, 0.041555057407175584},
                                {0.05563007969699363, -0.2039769588889765, 1.0569715142428784}}};

constexpr Chromaticity kD65{0.3127, 0.329};
constexpr Chromaticity k9300{0.2831, 0.2971};

struct Primaries {
  Chromaticity r, g, b;
};

constexpr Primaries kRec709{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
constexpr Primaries kSmpteC{{0.63, 0.34}, {0.31, 0.595}, {0.155, 0.07}};
constexpr Primaries kEbu{{0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}};
constexpr Primaries kP22{{0.61, 0.35}, {0.307, 0.595}, {0.15, 0.065}};

constexpr Chromaticity kMonochrome[] = {
    {0.265, 0.29},   // P4 White
    {0.226, 0.528},  // P31 Green
    {0.218, 0.712},  // P1 Green
    {0.523, 0.469},  // P3 Amber
};

std::array<double, 3> xyz(Chromaticity c) { return {c.x / c.y, 1.0, (1.0 - c.x - c.y) / c.y}; }

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 out{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) out[i][j] += a[i][k] * b[k][j];
    }
  }
  return out;
}

std::array<double, 3> apply(const Matrix3& m, const std::array<double, 3>& v) {
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) out[i] += m[i][k] * v[k];
  }
  return out;
}

Matrix3 inverse(const Matrix3& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Matrix3 inv{};
  inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return inv;
}

// The normalised primary matrix (phosphor RGB to XYZ) whose white is `white`.
Matrix3 normalisedPrimaryMatrix(const Primaries& p, Chromaticity white) {
  const auto r = xyz(p.r), g = xyz(p.g), b = xyz(p.b);
  const Matrix3 columns{{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
  const auto scale = apply(inverse(columns), xyz(white));
  Matrix3 npm{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) npm[i][j] = columns[i][j] * scale[j];
  }
  return npm;
}

}  // namespace

Matrix3 phosphorToRec709(std::int32_t phosphors, std::int32_t whitePoint) {
  if (phosphors >= 4 && phosphors <= 7) {
    // A monochrome tube turns every colour into its luminance, lit in the
    // phosphor's own colour; the white choice does not apply.
    const auto c = apply(kXyzToRec709, xyz(kMonochrome[phosphors - 4]));
    constexpr double luma[3] = {0.2126, 0.7152, 0.0722};
    Matrix3 m{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] = c[i] * luma[j];
    }
    return m;
  }
  const Primaries& primaries = phosphors == 1 ? kSmpteC : phosphors == 2 ? kEbu : phosphors == 3 ? kP22 : kRec709;
  // No chromatic adaptation: a 9300K white stays blue.
  const Chromaticity white = whitePoint == 1 ? k9300 : kD65;
  return multiply(kXyzToRec709, normalisedPrimaryMatrix(primaries, white));
}

}  // namespace orvelune
