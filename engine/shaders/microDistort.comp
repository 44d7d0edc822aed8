// microDistort: the picture pushed about by a fine field of small
// displacements, like heat shimmer, a rippled glass or a worn lens: smooth
// grain, blocky cells (a decoder's motion vectors gone astray) or whole
// lines. The displacement lives in drifting patches that cover `coverage`
// of the picture; contrast sharpens the patches' edges and drives the
// displacement towards its extremes.
// texture 0 inputPicture sampled
// texture 1 outputPicture write
// buffer 0 u DistortUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/noise.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(DistortUniforms);

// Signed displacement noise, −1 … 1, at `q` (picture heights).
float displacement(vec2 q, uint seed) {
  const vec2 x = q * u.grainScale;
  float n;
  if (u.shape == 1u) {
    const vec2 cell = floor(x);
    const float slice = floor(u.time * 4.0);
    n = hash01(uvec3(noiseCell(ivec2(cell)), hashU(uint(int(slice) + 0x40000) ^ seed)));
  } else if (u.shape == 2u) {
    n = smoothNoise(vec3(0.5, x.y, u.time), seed);
  } else {
    n = fractalNoise(vec3(x, u.time), 2.0, seed);
  }
  const float d = 2.0 * n - 1.0;
  return sign(d) * pow(abs(d), 1.0 - 0.75 * u.contrast);
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) return;
  const vec2 uv = (vec2(p) + 0.5) / vec2(u.gridWidth, u.lines);
  const vec2 q = uv * vec2(u.aspect, 1.0);
  const float edge = mix(0.25, 0.02, u.contrast);
  // Line displacement comes in bands of whole lines.
  const vec2 patchAt = u.shape == 2u ? vec2(0.5, q.y) : q;
  const float patches = coverageMask(evenNoise(vec3(patchAt * u.patchScale, 0.5 * u.time), 2.0, 0x2du),
                                     u.coverage, edge);
  const vec2 push = u.amount * patches * vec2(displacement(q, 0x11u), u.vertical * displacement(q, 0x73u));
  const vec2 from = uv + push / vec2(max(u.aspect, 1e-3), 1.0);
  imageStore(outputPicture, p, vec4(texture(sampler2D(inputPicture, linearClamp), from).rgb, 1.0));
}
