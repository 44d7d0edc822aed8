// loopSeamBlend: the end of a loop blended towards its first frame, so that
// playing it round shows no jump.
// texture 0 current read
// texture 1 first read
// texture 2 blended write
// buffer 0 amount float
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D current;
layout(set = 0, binding = 1) uniform texture2D first;
layout(set = 0, binding = 2) uniform writeonly image2D blended;
layout(std430, set = 0, binding = 32) readonly buffer Amount { float amount; };

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(blended)))) return;
  const vec4 a = texelFetch(sampler2D(current, nearestClamp), p, 0);
  const vec4 b = texelFetch(sampler2D(first, nearestClamp), p, 0);
  imageStore(blended, p, mix(a, b, amount));
}
