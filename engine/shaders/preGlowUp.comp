// preGlowUp: one level up the pre-glow pyramid: this level's own light by
// its weight plus the smooth enlargement of everything wider.
// texture 0 glow read
// texture 1 outputPicture write
// texture 7 level read
// buffer 0 u PreGlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

// The glow of the wider levels.
layout(set = 0, binding = 0, rgba32f) uniform readonly image2D glow;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 7, rgba32f) uniform readonly image2D level;
OV_RECORD(PreGlowUniforms);

#include "orvelune/pre_glow.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(outputPicture);
  if (any(greaterThanEqual(p, size))) OV_SKIP;
  const vec3 own = imageLoad(level, clamp(p, ivec2(0), imageSize(level) - 1)).rgb;
  const vec3 wide = glowBsplineAt(p, vec2(size)).rgb;
  OV_STORE(outputPicture, p, vec4(u.weight * own + u.widerScale * wide, 1.0));
}
