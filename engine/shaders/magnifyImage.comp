// magnifyImage: the destination's view of a frame rendered smaller than its
// full size: each pixel samples the small rendering at its position scaled
// and offset into it.
// texture 0 source sampled
// texture 1 destination write
// buffer 0 u MagnifyUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
OV_RECORD(MagnifyUniforms);

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(destination)))) return;
  const vec2 at = (vec2(p) + 0.5) * u.scale + u.offset;
  imageStore(destination, p, texture(sampler2D(source, linearClamp), at));
}
