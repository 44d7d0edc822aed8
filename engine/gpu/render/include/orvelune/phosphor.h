// Colour maths of the emulated tube: chromaticities of phosphors and white
// points, the matrices between linear RGB and CIE XYZ, and the conversion
// from a tube's phosphors to linear Rec.709.
#pragma once

#include <array>
#include <cstdint>

namespace orvelune {

using Matrix3 = std::array<std::array<double, 3>, 3>;  // row-major

struct Chromaticity {
  double x = 0.0;
  double y = 0.0;
};

struct Primaries {
  Chromaticity red;
  Chromaticity green;
  Chromaticity blue;
};

// (x/y, 1, (1 − x − y)/y).
std::array<double, 3> xyToXyz(Chromaticity c);

// A·B with every sum of products formed by fused multiply-adds, left to right.
Matrix3 multiply(const Matrix3& a, const Matrix3& b);

// By cofactors; a singular matrix gives non-finite elements.
Matrix3 inverse(const Matrix3& m);

// The normalised primary matrix: linear RGB with these primaries to XYZ,
// scaled so that RGB (1, 1, 1) lands on `white` with Y = 1.
Matrix3 rgbToXyz(const Primaries& primaries, Chromaticity white);

// The primaries of the look's `phosphors` choice: 1 SMPTE-C, 2 EBU, 3 P22
// Monitor, Rec.709 for 0 and every other value (the monochrome tubes too).
Primaries phosphorPrimaries(std::int32_t phosphors);

// The look's `whitePoint` choice: 1 is 9300K, every other value D65.
Chromaticity whitePoint(std::int32_t choice);

// `phosphors` and `whitePoint` are the look's choices: phosphors 0 Rec.709
// (also any value outside 1 … 7), 1 SMPTE-C, 2 EBU, 3 P22 Monitor, then the
// monochrome 4 P4 White, 5 P31 Green, 6 P1 Green, 7 P3 Amber; white 0 D65,
// 1 9300K.
Matrix3 phosphorToRec709(std::int32_t phosphors, std::int32_t whitePoint);

}  // namespace orvelune
