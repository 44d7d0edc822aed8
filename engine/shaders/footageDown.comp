// footageDown: the picture as the recording camera's sensor sees it, at the
// camera's own resolution (footage_down.glsl), where no capture pass reads
// it. A look fixes the grid as kCount = across + 32 × down.
// texture 0 source sampled
// texture 1 low write
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/footage_down.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D low;
OV_RECORD(FootageUniforms);

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.lowWidth) || p.y >= int(u.lowHeight)) OV_SKIP;
  const vec3 mean = footprintMean(source, p, uvec2(u.sourceWidth, u.sourceHeight), uvec2(u.lowWidth, u.lowHeight), kCount);
  OV_STORE(low, p, vec4(mean, 1.0));
}
