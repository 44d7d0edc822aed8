// loopMix: one more trip round the loop cable, the trip before mixed under
// the current picture (loop_mix.glsl).
// texture 0 inputPicture
// texture 1 outputPicture write
// texture 7 previous read
// buffer 0 u LoopUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 7, rgba32f) uniform readonly image2D previous;
OV_RECORD(LoopUniforms);

#define loop u
#include "orvelune/loop_mix.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (any(greaterThanEqual(p, imageSize(outputPicture)))) OV_SKIP;
  const vec3 c = texelFetch(sampler2D(inputPicture, nearestClamp), p, 0).rgb;
  OV_STORE(outputPicture, p, vec4(loopMixed(c, p), 1.0));
}
