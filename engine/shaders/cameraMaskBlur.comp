// cameraMaskBlur: one direction of the Gaussian that softens a focus mask,
// on a quarter-size grid of the output. The first pass also brings the
// mask from its own rectangle and row order onto the output's grid.
// texture 0 mask sampled
// texture 1 outputPicture write
// buffer 0 u CameraMaskBlur
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/focus_mask.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D mask;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(CameraMaskBlur);

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(outputPicture);
  if (any(greaterThanEqual(p, size))) return;
  const vec2 at = (vec2(p) + 0.5) / vec2(size);
  const vec2 step = (u.horizontal != 0u ? vec2(1.0, 0.0) : vec2(0.0, 1.0)) / vec2(size);
  const int radius = u.sigma > 0.0 ? min(int(ceil(3.0 * u.sigma)), 96) : 0;
  float sum = 0.0, weights = 0.0;
  for (int k = -radius; k <= radius; ++k) {
    const float w = radius == 0 ? 1.0 : exp(-0.5 * float(k * k) / (u.sigma * u.sigma));
    sum += w * focusMaskValue(mask, at + float(k) * step, u.rect, u.alphaOnly != 0u, u.flipY != 0u);
    weights += w;
  }
  const float m = sum / weights;
  imageStore(outputPicture, p, vec4(m, m, m, 1.0));
}
