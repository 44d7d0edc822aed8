// footageDown: the picture as the recording camera's sensor sees it, at the
// camera's own resolution: each low pixel is the mean of a grid of point
// samples over its footprint (at most 16 × 16). A look fixes the grid as
// kCount = across + 32 × down.
// texture 0 source sampled
// texture 1 low write
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D low;
OV_RECORD(FootageUniforms);

const int kMaxSamples = 16;

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.lowWidth) || p.y >= int(u.lowHeight)) OV_SKIP;
  const vec2 ratio = vec2(u.sourceWidth, u.sourceHeight) / vec2(u.lowWidth, u.lowHeight);
  // The grid's fractions come from the picture's sizes even where the look
  // fixes its count, so that every sample lands where it always has.
  const ivec2 n = clamp(ivec2(ceil(ratio)), 1, kMaxSamples);
  const bool counted = kCount != kAnyCount;
  const ivec2 count = counted ? ivec2(kCount % 32, kCount / 32) : n;
  const ivec2 last = ivec2(textureSize(sampler2D(source, nearestClamp), 0)) - 1;
  // The grid's columns and rows, worked out once rather than per sample.
  int xs[kMaxSamples], ys[kMaxSamples];
  for (int i = 0; i < count.x; ++i) {
    xs[i] = clamp(int(floor((float(p.x) + (float(i) + 0.5) / float(n.x)) * ratio.x)), 0, last.x);
  }
  for (int j = 0; j < count.y; ++j) {
    ys[j] = clamp(int(floor((float(p.y) + (float(j) + 0.5) / float(n.y)) * ratio.y)), 0, last.y);
  }
  vec3 sum = vec3(0.0);
  for (int j = 0; j < count.y; ++j) {
    for (int i = 0; i < count.x; ++i) {
      sum += texelFetch(sampler2D(source, nearestClamp), ivec2(xs[i], ys[j]), 0).rgb;
    }
  }
  OV_STORE(low, p, vec4(sum / float(n.x * n.y), 1.0));
}
