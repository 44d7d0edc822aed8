// preGlowComposite: the glow added to the picture in linear light.
// texture 0 picture read
// texture 1 outputPicture write
// texture 7 glow read
// buffer 0 u PreGlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

// The grid's picture, read through image loads as the glow is.
layout(set = 0, binding = 0, rgba32f) uniform readonly image2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 7, rgba32f) uniform readonly image2D glow;
OV_RECORD(PreGlowUniforms);

#include "orvelune/pre_glow.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(outputPicture);
  if (any(greaterThanEqual(p, size))) OV_SKIP;
  const vec4 c = imageLoad(picture, p);
  OV_STORE(outputPicture, p, vec4(preGlowed(c.rgb, p, vec2(size), u), c.a));
}
