// cameraLensDown: one halving of the lens blur's pyramid, each texel the
// mean of the two by two it covers (fewer at an odd edge).
// texture 0 picture
// texture 1 reduced write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D reduced;

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(reduced)))) return;
  const ivec2 size = textureSize(sampler2D(picture, nearestClamp), 0);
  vec4 sum = vec4(0.0);
  float count = 0.0;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      const ivec2 q = 2 * p + ivec2(i, j);
      if (any(greaterThanEqual(q, size))) continue;
      sum += texelFetch(sampler2D(picture, nearestClamp), q, 0);
      count += 1.0;
    }
  }
  imageStore(reduced, p, count > 0.0 ? sum / count : vec4(0.0));
}
