// The colour conversion from an emulated tube's phosphors to linear Rec.709.
#pragma once

#include <array>
#include <cstdint>

namespace orvelune {

using Matrix3 = std::array<std::array<double, 3>, 3>;  // row-major

// `phosphors` and `whitePoint` are the look's choices: phosphors 0 Rec.709
// (also any value outside 1 … 7), 1 SMPTE-C, 2 EBU, 3 P22 Monitor, then the
// monochrome 4 P4 White, 5 P31 Green, 6 P1 Green, 7 P3 Amber; white 0 D65,
// 1 9300K.
Matrix3 phosphorToRec709(std::int32_t phosphors, std::int32_t whitePoint);

}  // namespace orvelune
