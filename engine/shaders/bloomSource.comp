// bloomSource: the light that blooms, on the bloom's small grid. Each grid
// cell gathers the emission it covers, weighted by how much of each pixel
// it overlaps and by the face's cover, and keeps only what stands above the
// threshold, through a soft knee so that highlights ease into the bloom.
// The count fixes the emission texels a cell may touch along each axis; a
// cell then reads that many, those it does not overlap weighed by nothing,
// as a software device's compiler unrolls such a loop and runs a loop of
// the cell's own bounds through every lane's longest.
// texture 0 emission read
// texture 1 bloom write
// buffer 0 u BloomUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba16f) uniform readonly image2D emission;
layout(set = 0, binding = 1) uniform writeonly image2D bloom;
OV_RECORD(BloomUniforms);

// The share of emission texel e that blooms: its light above the knee.
float above(vec4 e) {
  const float l = dot(e.rgb, vec3(0.2126, 0.7152, 0.0722));
  const float d = l - u.threshold;
  const float k = clamp(d + u.knee, 0.0, 2.0 * u.knee);
  const float q = k * k / (4.0 * u.knee + 0.00001);
  const float f = max(q, d) / max(l, 0.00001);
  return f;
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 outSize = imageSize(bloom);
  if (any(greaterThanEqual(p, outSize))) OV_SKIP;
  const ivec2 inSize = imageSize(emission);
  const vec2 s = vec2(inSize) / vec2(outSize);
  const vec2 lo = vec2(p) * s, hi = vec2(p + 1) * s;
  const ivec2 first = ivec2(floor(lo));
  const ivec2 last = min(ivec2(ceil(hi)) - 1, inSize - 1);
  vec3 sum = vec3(0.0);
  if (kCount != kAnyCount) {
    for (int j = 0; j < kCount; ++j) {
      const int y = first.y + j;
      const float oy = y <= last.y ? max(min(hi.y, float(y + 1)) - max(lo.y, float(y)), 0.0) : 0.0;
      for (int i = 0; i < kCount; ++i) {
        const int x = first.x + i;
        const float ox = x <= last.x ? max(min(hi.x, float(x + 1)) - max(lo.x, float(x)), 0.0) : 0.0;
        const vec4 e = imageLoad(emission, min(ivec2(x, y), inSize - 1));
        sum += ox * oy * e.rgb * e.a * above(e);
      }
    }
  } else {
    for (int y = first.y; y <= last.y; ++y) {
      const float oy = min(hi.y, float(y + 1)) - max(lo.y, float(y));
      if (oy <= 0.0) continue;
      for (int x = first.x; x <= last.x; ++x) {
        const float ox = min(hi.x, float(x + 1)) - max(lo.x, float(x));
        if (ox <= 0.0) continue;
        const vec4 e = imageLoad(emission, ivec2(x, y));
        sum += ox * oy * e.rgb * e.a * above(e);
      }
    }
  }
  OV_STORE(bloom, p, vec4(sum / (s.x * s.y), 1.0));
}
