// feedbackMotionDown: the picture reduced to the coarse motion grid, as the
// brightness each cell sees on average (in light, unless the loop runs on
// the signal); the motion estimate compares two of these.
// texture 0 source sampled
// texture 1 reduced write
// buffer 0 u FeedbackUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D reduced;
OV_RECORD(FeedbackUniforms);

#include "orvelune/feedback.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(reduced);
  if (any(greaterThanEqual(p, size))) OV_SKIP;
  const vec2 ratio = vec2(textureSize(sampler2D(source, nearestClamp), 0)) / vec2(size);
  const ivec2 taps = clamp(ivec2(ceil(ratio)), 1, 8);
  float sum = 0.0;
  for (int j = 0; j < taps.y; ++j) {
    for (int i = 0; i < taps.x; ++i) {
      const vec2 at = (vec2(p) + (vec2(i, j) + 0.5) / vec2(taps)) / vec2(size);
      sum += luma(toMixDomain(texture(sampler2D(source, linearClamp), at).rgb));
    }
  }
  const float y = sum / float(taps.x * taps.y);
  OV_STORE(reduced, p, vec4(y, y, y, 1.0));
}
