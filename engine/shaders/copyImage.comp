// copyImage: copies the rectangle that starts at `origin` from the source to
// the same place in the destination. Dispatches cover whole work-groups, so
// callers that copy less than the destination's rest pass the rectangle's
// size after the origin; without it the copy runs to the destination's edge.
// texture 0 source sampled
// texture 1 destination write
// buffer 0 origin uvec2[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(std430, set = 0, binding = 32) readonly buffer Origin {
  uvec2 origin;
  uvec2 extent[];
};

void main() {
  const uvec2 g = gl_GlobalInvocationID.xy;
  if (extent.length() > 0 && any(greaterThanEqual(g, extent[0]))) return;
  const ivec2 p = ivec2(origin + g);
  if (any(greaterThanEqual(p, imageSize(destination)))) return;
  vec4 value = vec4(0.0);
  if (all(lessThan(p, textureSize(sampler2D(source, nearestClamp), 0)))) {
    value = texelFetch(sampler2D(source, nearestClamp), p, 0);
  }
  imageStore(destination, p, value);
}
