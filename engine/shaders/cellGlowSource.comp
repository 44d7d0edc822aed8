// cellGlowSource: the light each lit phosphor cell sheds into its
// surroundings: a share of the cell's light that grows with brightness and
// saturates (k = cellGlow·m/(m + 0.25) of the brightest channel m).
// texture 0 emission
// texture 1 outputPicture write
// buffer 0 u TubeUniforms
// buffer 1 origin uvec2[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D emission;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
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
  imageStore(outputPicture, p, vec4(max(e.rgb, 0.0) * e.a * cellShare(e.rgb), 1.0));
}
