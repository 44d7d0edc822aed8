// glowReduceBlurStrip: both directions of a separable glow blur on the
// input's grid halved, a group a strip of columns (orvelune/glow_strip.glsl):
// glowReduceBlur and the blur down in one pass.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u GlowUniforms
// buffer 1 downRecord GlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(GlowUniforms);
OV_RECORD_BUFFER(33, Down) { GlowUniforms downRecord; };

#define OV_GLOW_HALVED
#include "orvelune/glow_strip.glsl"
