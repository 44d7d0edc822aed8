// Sizes and spans of the display passes: which rows or columns of the
// emission the glows need, the glow grids, and the pyramids of the edge blur
// and the camera lens. Pure functions, so that the encoder's choices can be
// checked without a GPU.
#pragma once

#include <cstdint>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/gpu_image.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune::gpu {

struct Span {
  std::uint32_t first = 0;
  std::uint32_t end = 0;  // one past the last
};

// The output rows (or columns) to draw so that a blur of `radius` cells on a
// glow grid of `gridSize` cells over `fullSize` pixels, and a lens spread of
// `margin` pixels, see every pixel they need for the rows start … start +
// length.
Span rowBand(std::uint32_t margin, std::uint32_t start, std::uint32_t length,
             std::uint32_t fullSize, std::uint32_t gridSize, std::uint32_t radius);

// How far the camera's soft lens and colour fringes reach, in pixels.
std::uint32_t lensMargin(const TubeUniforms& tube, std::uint32_t outWidth, std::uint32_t outHeight);

// The part of a screen picture of the output's size whose texels the filming
// camera's lens (its zoom, aim, turn and warp, and its blur's discs) can
// read while it draws the output pixels of `drawn`, with a few texels to
// spare; the whole output where that is nearly all of it or cannot be
// bounded.
Region lensReadRegion(const TubeUniforms& tube, Region drawn, std::uint32_t outWidth,
                      std::uint32_t outHeight);

// A glow grid of about `planHeight` lines over the whole output, scaled to
// an emission area of `width` × `height` pixels.
Size glowGrid(std::uint32_t width, std::uint32_t height, std::uint32_t outHeight,
              std::uint32_t planHeight);

// The levels of the edge blur's pyramid: level 0 halves the output, each
// further level halves again.
std::vector<Size> edgeBlurLevels(std::uint32_t outWidth, std::uint32_t outHeight,
                                 std::uint32_t count);

// The fast lens blur's pyramid, halving from the full output down to the
// scale 4 × lensLevel; empty when the blur is too small to need one.
std::vector<Size> lensPyramid(std::uint32_t outWidth, std::uint32_t outHeight, float lensBlur,
                              float lensLevel);

}  // namespace orvelune::gpu
