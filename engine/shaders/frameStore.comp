// frameStore: a digital frame store between two analog worlds. Y, I and Q
// pass through 8-bit converters at the store's bit depth (levels), and the
// memory's faulty bits stick high, stick low or flip in every word.
// texture 0 inputPicture
// texture 1 outputPicture write
// buffer 0 u FrameStoreUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(FrameStoreUniforms);

float store(float v, float lo, float hi) {
  const float t = clamp((v - lo) / (hi - lo), 0.0, 1.0);
  const float steps = max(u.levels, 2.0) - 1.0;
  float q = floor(steps * t + 0.5) / steps;
  if ((u.stuckHigh | u.stuckLow | u.flip) != 0u) {
    uint b = uint(floor(255.0 * q + 0.5));
    b = (((b | u.stuckHigh) & ~u.stuckLow) ^ u.flip) & 0xffu;
    q = float(b) / 255.0;
  }
  return lo + q * (hi - lo);
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) OV_SKIP;
  const vec3 yiq = toYIQ(texelFetch(sampler2D(inputPicture, nearestClamp), p, 0).rgb);
  const vec3 stored = vec3(store(yiq.x, -0.1, 1.1), store(yiq.y, -0.6, 0.6), store(yiq.z, -0.55, 0.55));
  OV_STORE(outputPicture, p, vec4(fromYIQ(stored), 1.0));
}
