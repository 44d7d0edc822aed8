// lumaBend: a bent timebase that lets picture brightness drag the line
// sideways. Each line accumulates its (slightly smoothed, partly from the
// lines above) brightness as it is drawn, and everything to the right of a
// bright area is pulled later along the line by the running total.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u BendUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"

OV_WALKER_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(BendUniforms);

// Image loads: a software device loads from an image about three times as
// cheaply as it fetches a texel through a sampler, and each sample of the
// walk reads up to sixteen.
vec4 texel(int x, int y) { return imageLoad(inputPicture, ivec2(x, y)); }

float level(int x, int y) {
  const vec3 c = texel(x, y).rgb;
  return u.mode == 0u ? luma(c) : c.r;
}

// A linear sample along row y at pixel position `at` (centres at n + 0.5),
// clamped to the row's ends.
vec3 sampleRow(float at, int y) {
  const float t = at - 0.5;
  const float i = floor(t);
  const int last = int(u.gridWidth) - 1;
  const int a = clamp(int(i), 0, last), b = clamp(int(i) + 1, 0, last);
  return mix(texel(a, y).rgb, texel(b, y).rgb, t - i);
}

void main() {
  OV_READ_RECORD();
  const int y = int(gl_GlobalInvocationID.x);
  if (y >= int(u.lines)) return;
  const float reach = 0.125 * u.amount;
  const int above = min(y, 12);
  float norm = 0.0, w = 1.0;
  for (int i = 0; i <= above; ++i, w *= 0.75) norm += w;
  float s = 0.0, d = 0.0;
  for (int x = 0; x < int(u.gridWidth); ++x) {
    float m = 0.0, w = 1.0;
    for (int i = 0; i <= above; ++i, w *= 0.75) m += w * level(x, y - i);
    s = 0.85 * s + 0.15 * (m / norm);
    d += reach * clamp(s, 0.0, 1.0);
    imageStore(outputPicture, ivec2(x, y), vec4(sampleRow(float(x) + 0.5 - d, y), texel(x, y).a));
  }
}
