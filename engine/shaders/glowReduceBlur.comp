// glowReduceBlur: one direction of a separable glow blur on the input's grid
// halved (orvelune/glow_blur.glsl): glowReduce and the blur across it in one
// pass, without the halved grid in between.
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

// Its threads blur runs of eight texels, so that fewer of the halved
// texels, four loads each, are worked out twice.
const int kRun = 8;

#define OV_GLOW_HALVED
#include "orvelune/glow_blur.glsl"
