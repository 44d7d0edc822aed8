// preGlowDownLoaded: preGlowDown from one of the engine's own working
// pictures (the signal grid, a level), read through image loads, which a
// software device makes about three times as cheaply as texel fetches
// through a sampler; each read weighs its texels as bilinearAt does.
// texture 0 glow read
// texture 1 outputPicture write
// buffer 0 u PreGlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

// The level below: the picture, for the first level.
layout(set = 0, binding = 0, rgba32f) uniform readonly image2D glow;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(PreGlowUniforms);

#include "orvelune/pre_glow.glsl"

vec2 belowSize() { return vec2(imageSize(glow)); }
vec4 belowAt(vec2 at) { return glowBilinearAt(at); }

#include "orvelune/pre_glow_down.glsl"
