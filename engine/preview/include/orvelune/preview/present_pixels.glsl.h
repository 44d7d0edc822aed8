// The record of the kernel that writes a processed picture straight into a
// drawable's pixels, declared once for C++ and GLSL (std430).
#ifndef ORVELUNE_PRESENT_PIXELS_GLSL_H
#define ORVELUNE_PRESENT_PIXELS_GLSL_H

#ifdef __cplusplus
#include <cstdint>
namespace orvelune::preview {
using u32 = std::uint32_t;
#else
#define u32 uint
#endif

// The picture's pixel (0, 0) lands on the drawable's (originX, originY);
// every other pixel of the drawable is the surround, a packed BGRA8 word.
struct PresentPixelsUniforms {
  u32 drawableWidth;
  u32 drawableHeight;
  u32 originX;
  u32 originY;
  u32 pictureWidth;
  u32 pictureHeight;
  u32 surround;
  u32 unused;
};

#ifdef __cplusplus
static_assert(sizeof(PresentPixelsUniforms) == 32);
}  // namespace orvelune::preview
#else
#undef u32
#endif

#endif
