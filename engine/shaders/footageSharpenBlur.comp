// footageSharpenBlur: one direction of the Gaussian blur that the camera's
// edge enhancement compares the picture with. A look fixes the blur's
// radius as kCount; the group then works the weights out once (a fragment
// twin, which has no group, works out each).
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u GlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(GlowUniforms);

const int kMaxCountedRadius = 16;
#ifndef OV_FRAGMENT
shared float tapWeight[2 * kMaxCountedRadius + 1];
#endif

float weightAt(int k, float sigma) { return exp(-0.5 * float(k * k) / (sigma * sigma)); }

void main() {
  OV_READ_RECORD();
  const bool counted = kCount != kAnyCount;
  const float sigma = max(u.sigmaTexels, 1e-3);
  const int radius = counted ? min(kCount, kMaxCountedRadius) : int(u.radius);
#ifndef OV_FRAGMENT
  if (counted) {
    const uint threads = gl_WorkGroupSize.x * gl_WorkGroupSize.y * gl_WorkGroupSize.z;
    for (uint i = gl_LocalInvocationIndex; i <= 2 * radius; i += threads) {
      tapWeight[i] = weightAt(int(i) - radius, sigma);
    }
    barrier();
  }
#endif
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(outputPicture);
  if (any(greaterThanEqual(p, size))) OV_SKIP;
  const ivec2 axis = u.horizontal != 0u ? ivec2(1, 0) : ivec2(0, 1);
  const ivec2 last = imageSize(inputPicture) - 1;
  vec3 sum = vec3(0.0);
  float total = 0.0;
  for (int k = -radius; k <= radius; ++k) {
#ifdef OV_FRAGMENT
    const float w = weightAt(k, sigma);
#else
    const float w = counted ? tapWeight[k + radius] : weightAt(k, sigma);
#endif
    sum += w * imageLoad(inputPicture, clamp(p + k * axis, ivec2(0), last)).rgb;
    total += w;
  }
  OV_STORE(outputPicture, p, vec4(sum / total, 1.0));
}
