// sortResize: the pixel sort's change of size. Down to the working size
// each pixel averages its footprint; back up (nearest) each working pixel
// becomes a block, the coarse pixels the sort was asked to show.
// texture 0 source sampled
// texture 1 resized write
// buffer 0 u SortResizeUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D resized;
OV_RECORD(SortResizeUniforms);

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = min(ivec2(u.width, u.height), imageSize(resized));
  if (any(greaterThanEqual(p, size))) return;
  const ivec2 sourceSize = textureSize(sampler2D(source, nearestClamp), 0);
  const vec2 ratio = vec2(sourceSize) / vec2(u.width, u.height);
  if (u.nearest != 0u) {
    const ivec2 from = min(ivec2((vec2(p) + 0.5) * ratio), sourceSize - 1);
    imageStore(resized, p, texelFetch(sampler2D(source, nearestClamp), from, 0));
    return;
  }
  const ivec2 taps = clamp(ivec2(ceil(ratio)), 1, 16);
  vec4 sum = vec4(0.0);
  for (int j = 0; j < taps.y; ++j) {
    for (int i = 0; i < taps.x; ++i) {
      const vec2 at = (vec2(p) + (vec2(i, j) + 0.5) / vec2(taps)) * ratio;
      sum += texture(sampler2D(source, linearClamp), at / vec2(sourceSize));
    }
  }
  imageStore(resized, p, sum / float(taps.x * taps.y));
}
