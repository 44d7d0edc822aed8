// scaleFrame: a picture made smaller, each destination pixel the mean of the
// source area it covers, one thread per destination pixel.
// texture 0 source sampled
// texture 1 destination write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

// Bilinear taps a side: each averages four texels, so eight cover a
// footprint of sixteen texels, beyond what a thumbnail's source needs.
const int kMostTaps = 8;

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D destination;

void main() {
  const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(destination);
  if (any(greaterThanEqual(pixel, size))) return;
  const vec2 from = vec2(textureSize(sampler2D(source, linearClamp), 0));
  const vec2 footprint = from / vec2(size);
  const ivec2 taps = clamp(ivec2(ceil(footprint * 0.5)), ivec2(1), ivec2(kMostTaps));
  vec4 sum = vec4(0.0);
  for (int j = 0; j < taps.y; ++j) {
    for (int i = 0; i < taps.x; ++i) {
      const vec2 at = (vec2(pixel) + (vec2(i, j) + 0.5) / vec2(taps)) * footprint;
      sum += textureLod(sampler2D(source, linearClamp), at / from, 0.0);
    }
  }
  imageStore(destination, pixel, sum / float(taps.x * taps.y));
}
