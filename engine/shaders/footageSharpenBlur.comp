// footageSharpenBlur: one direction of the Gaussian blur that the camera's
// edge enhancement compares the picture with.
// texture 0 inputPicture
// texture 1 outputPicture write
// buffer 0 u GlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/sampling.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { GlowUniforms u; };

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(outputPicture)))) return;
  const ivec2 axis = u.horizontal != 0u ? ivec2(1, 0) : ivec2(0, 1);
  const float sigma = max(u.sigmaTexels, 1e-3);
  const int radius = int(u.radius);
  vec3 sum = vec3(0.0);
  float total = 0.0;
  for (int k = -radius; k <= radius; ++k) {
    const float w = exp(-0.5 * float(k * k) / (sigma * sigma));
    sum += w * texelClamped(inputPicture, p + k * axis).rgb;
    total += w;
  }
  imageStore(outputPicture, p, vec4(sum / total, 1.0));
}
