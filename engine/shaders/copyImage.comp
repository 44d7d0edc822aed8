// copyImage: destination pixel p takes source pixel origin + p.
// texture 0 source sampled
// texture 1 destination write
// buffer 0 origin uvec2
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(16, 16, 1)

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(std430, set = 0, binding = 32) readonly buffer Origin { uvec2 origin; };

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(destination)))) return;
  const ivec2 from = ivec2(origin) + p;
  vec4 value = vec4(0.0);
  if (all(lessThan(from, textureSize(sampler2D(source, nearestClamp), 0)))) {
    value = texelFetch(sampler2D(source, nearestClamp), from, 0);
  }
  imageStore(destination, p, value);
}
