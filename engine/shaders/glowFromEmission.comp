// glowFromEmission: the emission brought down onto the glass glow's grid:
// each glow cell is the mean of up to 12 × 12 samples spread evenly over the
// emission it covers, each weighted by the face's cover, so that only light
// leaving the glass glows. The count fixes the samples across and down
// (across plus 16 times down), so that the loops unroll.
// texture 0 emission read
// texture 1 glow write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/features.glsl.h"
#include "orvelune/image_filter.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba16f) uniform readonly image2D emission;
layout(set = 0, binding = 1) uniform writeonly image2D glow;

OV_BILINEAR(emitted, emission)

void main() {
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(glow);
  if (any(greaterThanEqual(p, size))) OV_SKIP;
  const vec2 inSize = vec2(imageSize(emission));
  const vec2 ratio = inSize / vec2(size);
  const ivec2 n = kCount != kAnyCount ? ivec2(kCount % 16, kCount / 16) : clamp(ivec2(ceil(0.5 * ratio)), 1, 12);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < n.y; ++j) {
    for (int i = 0; i < n.x; ++i) {
      const vec2 at = vec2(p) * ratio + (vec2(i, j) + 0.5) * ratio / vec2(n);
      const vec4 e = emitted(at / inSize);
      sum += e.rgb * e.a;
    }
  }
  OV_STORE(glow, p, vec4(sum / float(n.x * n.y), 1.0));
}
