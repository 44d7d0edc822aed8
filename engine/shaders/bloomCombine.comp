// bloomCombine: the widening glow levels summed with their weights. A level
// on a grid a whole factor smaller is read between its texels.
// texture 1 outputPicture write
// texture 10 a read
// texture 11 b read
// texture 12 c read
// texture 14 d read
// buffer 0 u BloomUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 10, rgba32f) uniform readonly image2D a;
layout(set = 0, binding = 11, rgba32f) uniform readonly image2D b;
layout(set = 0, binding = 12, rgba32f) uniform readonly image2D c;
layout(set = 0, binding = 14, rgba32f) uniform readonly image2D d;
OV_RECORD(BloomUniforms);

// A level a whole factor smaller is read where the output texel's centre
// falls on it, between its texels with clamped edges, from four loads: a
// software device does those faster than one filtered sample.
#define OV_LEVEL(name, image)                                                \
  vec3 name(ivec2 p, vec2 outSize) {                                         \
    const ivec2 size = imageSize(image);                                     \
    if (vec2(size) == outSize) return imageLoad(image, p).rgb;               \
    const vec2 factor = round(outSize / vec2(size));                         \
    const vec2 at = (vec2(p) + 0.5) / factor - 0.5;                          \
    const vec2 base = floor(at);                                             \
    const vec2 f = at - base;                                                \
    const ivec2 i = ivec2(base), last = size - 1;                            \
    const vec3 t00 = imageLoad(image, clamp(i, ivec2(0), last)).rgb;           \
    const vec3 t10 = imageLoad(image, clamp(i + ivec2(1, 0), ivec2(0), last)).rgb; \
    const vec3 t01 = imageLoad(image, clamp(i + ivec2(0, 1), ivec2(0), last)).rgb; \
    const vec3 t11 = imageLoad(image, clamp(i + ivec2(1, 1), ivec2(0), last)).rgb; \
    return mix(mix(t00, t10, f.x), mix(t01, t11, f.x), f.y);                         \
  }

OV_LEVEL(levelA, a)
OV_LEVEL(levelB, b)
OV_LEVEL(levelC, c)
OV_LEVEL(levelD, d)

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 outSize = imageSize(outputPicture);
  if (any(greaterThanEqual(p, outSize))) OV_SKIP;
  const vec2 s = vec2(outSize);
  const vec3 sum = u.weightA * levelA(p, s) + u.weightB * levelB(p, s) + u.weightC * levelC(p, s) +
                   u.weightD * levelD(p, s);
  OV_STORE(outputPicture, p, vec4(sum, 1.0));
}
