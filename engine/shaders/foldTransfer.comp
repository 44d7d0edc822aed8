// foldTransfer: a circuit-bent transfer curve that folds the smoothed luma
// back on itself `folds` times (a triangle wave of brightness), gated off in
// the blacks so that dark areas stay dark; the picture's own colour rides on
// top, reduced. A thread folds kFoldRun pixels one step apart along its
// line, whose taps overlap: each is read once for all of them.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(AnalogUniforms);

const int kRun = kFoldRun;

vec3 at(ivec2 p) {
  const ivec2 last = ivec2(u.gridWidth, u.lines) - 1;
  return imageLoad(inputPicture, clamp(p, ivec2(0), last)).rgb;
}

void main() {
  OV_READ_RECORD();
  const int sx = max(1, int(u.gridWidth) / 400), sy = max(1, int(u.lines) / 240);
  // Thread g of a line takes the pixels x0, x0 + sx, … of its block of
  // kRun steps.
  const int g = int(gl_GlobalInvocationID.x), y = int(gl_GlobalInvocationID.y);
  const int x0 = g / sx * kRun * sx + g % sx;
  if (x0 >= int(u.gridWidth) || y >= int(u.lines)) return;
  float sum[kRun];
  for (int o = 0; o < kRun; ++o) sum[o] = 0.0;
  vec3 centre[kRun];
  float weights = 0.0;
  // Rows stay a loop, so the weights are worked out as they run: unrolled,
  // the compiler would fold them into constants that differ in the last bits.
  for (int k = -2; k <= 2; ++k) {
    for (int j = -8; j <= 8; ++j) weights += exp(-0.5 * (float(j * j) / 16.0 + 2.0 * float(k * k) / 3.0));
    // Step n is tap j = n - o of pixel o, so each pixel takes its taps in
    // the order of j.
    [[unroll]] for (int n = -8; n < 8 + kRun; ++n) {
      const vec3 c = at(ivec2(x0 + n * sx, y + k * sy));
      const float l = luma(c);
      if (k == 0 && n >= 0 && n < kRun) centre[n] = c;
      for (int o = 0; o < kRun; ++o) {
        const int j = n - o;
        if (j < -8 || j > 8) continue;
        sum[o] += exp(-0.5 * (float(j * j) / 16.0 + 2.0 * float(k * k) / 3.0)) * l;
      }
    }
  }
  for (int o = 0; o < kRun; ++o) {
    const int x = x0 + o * sx;
    if (x >= int(u.gridWidth)) break;
    const float level = max(0.0, sum[o] / weights);
    const float turns = (u.folds * level + u.foldShift) * 0.5;
    const float tri = 1.0 - abs(2.0 * fract(turns) - 1.0);
    const float t = clamp((level - 0.06) / 0.26, 0.0, 1.0);
    const float gate = t * t * (3.0 - 2.0 * t);
    const vec3 c = centre[o];
    imageStore(outputPicture, ivec2(x, y), vec4(gate * tri + 0.35 * (c - luma(c)), 1.0));
  }
}
