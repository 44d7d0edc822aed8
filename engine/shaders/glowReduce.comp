// glowReduce: a glow grid halved, each texel the mean of the two by two it
// covers; texels past the picture are black, as the glow blurs take them.
// A wide blur of an already smooth level runs on the smaller grid.
// texture 0 inputPicture read
// texture 1 outputPicture write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;

void main() {
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (any(greaterThanEqual(p, imageSize(outputPicture)))) OV_SKIP;
  const ivec2 size = imageSize(inputPicture);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const ivec2 q = 2 * p + ivec2(i, j);
      if (all(lessThan(q, size))) sum += imageLoad(inputPicture, q).rgb;
    }
  }
  OV_STORE(outputPicture, p, vec4(0.25 * sum, 1.0));
}
