// Uniform records of the present pipeline and of the UYVY packing kernel,
// declared once for C++ and GLSL (natural alignment, which is std430).
#ifndef ORVELUNE_PRESENT_UNIFORMS_GLSL_H
#define ORVELUNE_PRESENT_UNIFORMS_GLSL_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
namespace orvelune::output {
using u32 = std::uint32_t;
using f32 = float;
#else
#define u32 uint
#define f32 float
#endif

// The quad covers the centred scaleX × scaleY part of the target and shows
// uvOrigin … uvOrigin + uvScale of the picture. wipe, nearestB, lineWidth,
// windowA and windowB carry the preview's compare settings.
struct PresentUniforms {
  f32 scaleX;
  f32 scaleY;
  u32 nearest;
  f32 wipe;  // < 0: no wipe; else the target x (0…1) right of which picture B shows
  u32 nearestB;
  f32 lineWidth;
  u32 windowA;
  u32 windowB;
  f32 uvOriginX;
  f32 uvOriginY;
  f32 uvScaleX;
  f32 uvScaleY;
};

// The picture fitted by its scales into width × height pixels.
struct OutputPackUniforms {
  f32 scaleX;
  f32 scaleY;
  u32 width;
  u32 height;
};

#ifdef __cplusplus
static_assert(sizeof(PresentUniforms) == 48);
static_assert(offsetof(PresentUniforms, wipe) == 12);
static_assert(offsetof(PresentUniforms, windowA) == 24);
static_assert(offsetof(PresentUniforms, uvOriginX) == 32);
static_assert(offsetof(PresentUniforms, uvScaleY) == 44);
static_assert(sizeof(OutputPackUniforms) == 16);
static_assert(offsetof(OutputPackUniforms, width) == 8);
}  // namespace orvelune::output
#else
#undef u32
#undef f32
#endif

#endif
