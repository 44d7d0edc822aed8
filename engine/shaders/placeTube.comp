// placeTube: the tube-shaped picture set into the output at its place, the
// rest of the output black. Threads cover the region from `origin`; the
// region's size may follow the record, for dispatches rounded up to whole
// threadgroups.
// texture 0 tube read
// texture 1 destination write
// buffer 0 u PlaceTubeUniforms+extent[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D tube;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms {
  PlaceTubeUniforms u;
  uvec2 extent[];
};

void main() {
  const uvec2 g = gl_GlobalInvocationID.xy;
  if (extent.length() > 0 && any(greaterThanEqual(g, extent[0]))) return;
  const ivec2 p = ivec2(u.origin + g);
  if (any(greaterThanEqual(p, imageSize(destination)))) return;
  const ivec2 q = p - ivec2(u.tubeOrigin);
  vec4 c = vec4(0.0, 0.0, 0.0, 1.0);
  if (all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, ivec2(u.tubeSize)))) {
    c = texelFetch(sampler2D(tube, nearestClamp), q, 0);
  }
  imageStore(destination, p, c);
}
