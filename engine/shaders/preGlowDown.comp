// preGlowDown: one level down the pre-glow pyramid (pre_glow_down.glsl)
// from any picture, read through a sampler.
// texture 0 inputPicture sampled
// texture 1 outputPicture write
// buffer 0 u PreGlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/sampling.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(PreGlowUniforms);

vec2 belowSize() { return vec2(textureSize(sampler2D(inputPicture, nearestClamp), 0)); }
vec4 belowAt(vec2 at) { return bilinearAt(inputPicture, at); }

#include "orvelune/pre_glow_down.glsl"
