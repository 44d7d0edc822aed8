// cellGlowBlur: one direction of the phosphor-cell glow's spread: a tight
// core with a faint wide skirt, its taps planned in pairs that share one
// linearly filtered sample at their weighted centre. The filter is done
// along the blur from two image loads, clamped at the edges as linearClamp
// would: a software device loads several times faster than it samples.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u CellGlowUniforms
// buffer 1 origin uvec2[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba16f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(CellGlowUniforms);
// The area's corner, and its size when given: dispatches cover whole
// work-groups.
layout(std430, set = 0, binding = 33) readonly buffer Origin {
  uvec2 origin;
  uvec2 extent[];
};

ivec2 step;
int last;

// The picture `offset` texels along the blur from p, read between texels.
vec3 tap(ivec2 p, int along, float offset) {
  const float left = floor(offset);
  const int i = int(left);
  const vec3 a = imageLoad(inputPicture, p + (clamp(along + i, 0, last) - along) * step).rgb;
  const vec3 b = imageLoad(inputPicture, p + (clamp(along + i + 1, 0, last) - along) * step).rgb;
  return mix(a, b, offset - left);
}

void main() {
  OV_READ_RECORD();
  if (extent.length() > 0 && any(greaterThanEqual(gl_GlobalInvocationID.xy, extent[0]))) return;
  const ivec2 p = ivec2(origin + gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(outputPicture);
  if (any(greaterThanEqual(p, size))) return;
  const bool across = u.horizontal != 0u;
  step = across ? ivec2(1, 0) : ivec2(0, 1);
  const ivec2 inputSize = imageSize(inputPicture);
  last = (across ? inputSize.x : inputSize.y) - 1;
  const int along = across ? p.x : p.y;
  vec3 sum = u.centerWeight * imageLoad(inputPicture, p).rgb;
  const uint count = min(u.tapCount, 256u);
  for (uint i = 0u; i < count; ++i) {
    const float o = u.taps[i].offset;
    sum += u.taps[i].weight * (tap(p, along, o) + tap(p, along, -o));
  }
  imageStore(outputPicture, p, vec4(sum, 1.0));
}
