// sumLayers: destination = the sum of the three textures of an array.
// texture 8 layers[3] sampled
// texture 1 destination write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 8) uniform texture2D layers[3];
layout(set = 0, binding = 1) uniform writeonly image2D destination;

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(destination)))) return;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 3; ++i) sum += texelFetch(sampler2D(layers[i], nearestClamp), p, 0);
  imageStore(destination, p, sum);
}
