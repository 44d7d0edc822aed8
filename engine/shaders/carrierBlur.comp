// carrierBlur: one direction of a Gaussian spread of the ring carrier's
// control signal (luma, or the red channel that holds it after the first
// direction). Long spreads take every step-th tap, so the cost stays
// bounded however wide the spread.
// texture 0 inputPicture
// texture 1 outputPicture write
// buffer 0 u CarrierBlurUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(CarrierBlurUniforms);

float control(ivec2 p) {
  const vec3 c = texelFetch(sampler2D(inputPicture, nearestClamp), p, 0).rgb;
  return u.axis == 1u || u.mode != 0u ? c.r : luma(c);
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) OV_SKIP;
  const bool down = u.axis == 1u;
  const int r = int(ceil(2.5 * u.radius));
  const int step = max(1, r / 48);
  const float variance = max(u.radius * u.radius, 0.25);
  const int last = down ? int(u.lines) - 1 : int(u.gridWidth) - 1;
  float sum = 0.0, weights = 0.0;
  for (int k = -r; k <= r; k += step) {
    const float w = exp(-0.5 * float(k * k) / variance);
    const ivec2 q = down ? ivec2(p.x, clamp(p.y + k, 0, last)) : ivec2(clamp(p.x + k, 0, last), p.y);
    sum += w * control(q);
    weights += w;
  }
  OV_STORE(outputPicture, p, vec4(vec3(sum / weights), 1.0));
}
