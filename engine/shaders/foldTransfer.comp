// foldTransfer: a circuit-bent transfer curve that folds the smoothed luma
// back on itself `folds` times (a triangle wave of brightness), gated off in
// the blacks so that dark areas stay dark; the picture's own colour rides on
// top, reduced.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(AnalogUniforms);

vec3 at(ivec2 p) {
  const ivec2 last = ivec2(u.gridWidth, u.lines) - 1;
  return imageLoad(inputPicture, clamp(p, ivec2(0), last)).rgb;
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) OV_SKIP;
  const int sx = max(1, int(u.gridWidth) / 400), sy = max(1, int(u.lines) / 240);
  float sum = 0.0, weights = 0.0;
  for (int k = -2; k <= 2; ++k) {
    for (int j = -8; j <= 8; ++j) {
      const float w = exp(-0.5 * (float(j * j) / 16.0 + 2.0 * float(k * k) / 3.0));
      sum += w * luma(at(p + ivec2(j * sx, k * sy)));
      weights += w;
    }
  }
  const float level = max(0.0, sum / weights);
  const float turns = (u.folds * level + u.foldShift) * 0.5;
  const float tri = 1.0 - abs(2.0 * fract(turns) - 1.0);
  const float t = clamp((level - 0.06) / 0.26, 0.0, 1.0);
  const float gate = t * t * (3.0 - 2.0 * t);
  const vec3 c = at(p);
  OV_STORE(outputPicture, p, vec4(gate * tri + 0.35 * (c - luma(c)), 1.0));
}
