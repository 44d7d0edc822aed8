// swapRedBlue: a picture handed over with red and blue exchanged, for
// destinations that store blue first. Threads cover the region from
// `origin`; its size may follow, for dispatches rounded up to whole
// threadgroups.
// texture 0 source read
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
  if (any(greaterThanEqual(p, imageSize(destination))) ||
      any(greaterThanEqual(p, textureSize(sampler2D(source, nearestClamp), 0)))) {
    return;
  }
  imageStore(destination, p, texelFetch(sampler2D(source, nearestClamp), p, 0).bgra);
}
