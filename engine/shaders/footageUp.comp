// footageUp: the camera's low-resolution picture enlarged back to the
// source's size with its pixels kept square-edged (nearest neighbour).
// texture 0 low
// texture 1 enlarged write
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D low;
layout(set = 0, binding = 1) uniform writeonly image2D enlarged;
OV_RECORD(FootageUniforms);

void main() {
  OV_READ_RECORD();
  const uvec2 p = OV_INVOCATION.xy;
  if (p.x >= u.sourceWidth || p.y >= u.sourceHeight) OV_SKIP;
  const uvec2 lowSize = uvec2(u.lowWidth, u.lowHeight);
  // Integer division is the exact truncation of lowWidth·x / sourceWidth.
  const uvec2 from = min(lowSize * p / uvec2(u.sourceWidth, u.sourceHeight), lowSize - 1u);
  OV_STORE(enlarged, ivec2(p), texelFetch(sampler2D(low, nearestClamp), ivec2(from), 0));
}
