// footageDown: the picture as the recording camera's sensor sees it, at the
// camera's own resolution: each low pixel is the mean of a grid of point
// samples over its footprint (at most 16 × 16).
// texture 0 source sampled
// texture 1 low write
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D low;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { FootageUniforms u; };

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x >= int(u.lowWidth) || p.y >= int(u.lowHeight)) return;
  const vec2 ratio = vec2(u.sourceWidth, u.sourceHeight) / vec2(u.lowWidth, u.lowHeight);
  const ivec2 n = clamp(ivec2(ceil(ratio)), 1, 16);
  const ivec2 last = ivec2(textureSize(sampler2D(source, nearestClamp), 0)) - 1;
  vec3 sum = vec3(0.0);
  for (int j = 0; j < n.y; ++j) {
    for (int i = 0; i < n.x; ++i) {
      const vec2 at = (vec2(p) + (vec2(i, j) + 0.5) / vec2(n)) * ratio;
      sum += texelFetch(sampler2D(source, nearestClamp), clamp(ivec2(floor(at)), ivec2(0), last), 0).rgb;
    }
  }
  imageStore(low, p, vec4(sum / float(n.x * n.y), 1.0));
}
