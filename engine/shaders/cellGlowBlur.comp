// cellGlowBlur: one direction of the phosphor-cell glow's spread: a tight
// core with a faint wide skirt, its taps planned in pairs that share one
// linearly filtered sample at their weighted centre.
// texture 0 inputPicture sampled
// texture 1 outputPicture write
// buffer 0 u CellGlowUniforms
// buffer 1 origin uvec2[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(CellGlowUniforms);
// The area's corner, and its size when given: dispatches cover whole
// work-groups.
layout(std430, set = 0, binding = 33) readonly buffer Origin {
  uvec2 origin;
  uvec2 extent[];
};

vec3 tap(vec2 at) { return textureLod(sampler2D(inputPicture, linearClamp), at, 0.0).rgb; }

void main() {
  OV_READ_RECORD();
  if (extent.length() > 0 && any(greaterThanEqual(gl_GlobalInvocationID.xy, extent[0]))) return;
  const ivec2 p = ivec2(origin + gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(outputPicture);
  if (any(greaterThanEqual(p, size))) return;
  const vec2 at = (vec2(p) + 0.5) / vec2(size);
  const vec2 direction = (u.horizontal != 0u ? vec2(1.0, 0.0) : vec2(0.0, 1.0)) / vec2(size);
  vec3 sum = u.centerWeight * tap(at);
  const uint count = min(u.tapCount, 256u);
  for (uint i = 0u; i < count; ++i) {
    const vec2 o = u.taps[i].offset * direction;
    sum += u.taps[i].weight * (tap(at + o) + tap(at - o));
  }
  imageStore(outputPicture, p, vec4(sum, 1.0));
}
