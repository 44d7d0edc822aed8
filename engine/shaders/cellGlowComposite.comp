// cellGlowComposite: the glow taken out of each phosphor cell, spread
// around it and put back: the cell keeps what it did not shed and receives
// its neighbours' glow. The face's cover stays.
// texture 0 emission
// texture 1 outputPicture write
// texture 7 spread
// buffer 0 u TubeUniforms
// buffer 1 origin uvec2[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D emission;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 7) uniform texture2D spread;
OV_RECORD(TubeUniforms);
// The area's corner, and its size when given: dispatches cover whole
// work-groups.
layout(std430, set = 0, binding = 33) readonly buffer Origin {
  uvec2 origin;
  uvec2 extent[];
};

#include "orvelune/cell_glow.glsl"

void main() {
  OV_READ_RECORD();
  if (extent.length() > 0 && any(greaterThanEqual(gl_GlobalInvocationID.xy, extent[0]))) return;
  const ivec2 p = ivec2(origin + gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(outputPicture)))) return;
  const vec4 e = texelFetch(sampler2D(emission, nearestClamp), p, 0);
  const vec3 s = texelFetch(sampler2D(spread, nearestClamp), p, 0).rgb;
  const vec3 rgb = e.rgb + s - cellShare(e.rgb) * e.a * max(e.rgb, 0.0);
  imageStore(outputPicture, p, vec4(rgb, e.a));
}
