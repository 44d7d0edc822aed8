// glowBlur: one direction of a separable glow blur on a small glow grid
// (orvelune/glow_blur.glsl).
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u GlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(GlowUniforms);

// Its threads blur runs of four texels: its blurs are short, and a software
// device keeps fewer of a longer run's sums at hand.
const int kRun = 4;

#include "orvelune/glow_blur.glsl"
