// glowBlur: one direction of a separable glow blur on a small glow grid. A
// Gaussian of sigmaTexels whose tail is eased to zero between three and four
// sigmas, so a tap past the radius never shows as a step. Taps beyond the
// picture count as black: light near the edge leaks out of the glass.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u GlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/walks.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { GlowUniforms u; };

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(inputPicture);
  if (any(greaterThanEqual(p, size)) || any(greaterThanEqual(p, imageSize(outputPicture)))) return;
  const ivec2 step = u.horizontal != 0u ? ivec2(1, 0) : ivec2(0, 1);
  const int along = u.horizontal != 0u ? p.x : p.y;
  const int length = u.horizontal != 0u ? size.x : size.y;
  const int radius = int(u.radius);
  // Outwards from the centre, each side's weights by recurrence.
  const float inverse = 1.0 / u.sigmaTexels;
  vec3 sum = imageLoad(inputPicture, p).rgb;
  float weights = 1.0;
  for (int dir = 1; dir >= -1; dir -= 2) {
    GaussianWalk g = gaussianWalk(float(dir), u.sigmaTexels, float(dir));
    for (int n = 1; n <= radius; ++n) {
      const float t = clamp(float(n) * inverse - 3.0, 0.0, 1.0);
      const float w = nextWeight(g) * (1.0 - t * t * (3.0 - 2.0 * t));
      weights += w;
      const int k = dir * n;
      if (along + k < 0 || along + k >= length) continue;
      sum += w * imageLoad(inputPicture, p + k * step).rgb;
    }
  }
  imageStore(outputPicture, p, vec4(sum / weights, 1.0));
}
