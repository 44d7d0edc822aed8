// cellGlowSource: the light each lit phosphor cell sheds into its
// surroundings: a share of the cell's light that grows with brightness and
// saturates (k = cellGlow·m/(m + 0.25) of the brightest channel m).
// texture 0 emission
// texture 1 outputPicture write
// buffer 0 u TubeUniforms
// buffer 1 origin uvec4
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D emission;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(TubeUniforms);
// The area's corner and its size: dispatches cover whole work-groups.
OV_RECORD_BUFFER(33, Origin) {
  uvec2 origin;
  uvec2 extent;
};

#include "orvelune/cell_glow.glsl"

void main() {
  OV_READ_RECORD();
#ifdef OV_FRAGMENT
  // Drawn over the area from its corner.
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (any(greaterThanEqual(uvec2(p) - origin, extent))) OV_SKIP;
#else
  if (any(greaterThanEqual(gl_GlobalInvocationID.xy, extent))) OV_SKIP;
  const ivec2 p = ivec2(origin + gl_GlobalInvocationID.xy);
#endif
  if (any(greaterThanEqual(p, imageSize(outputPicture)))) OV_SKIP;
  const vec4 e = texelFetch(sampler2D(emission, nearestClamp), p, 0);
  OV_STORE(outputPicture, p, vec4(max(e.rgb, 0.0) * e.a * cellShare(e.rgb, u.cellGlow), 1.0));
}
