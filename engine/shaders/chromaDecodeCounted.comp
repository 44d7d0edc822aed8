// chromaDecodeCounted: the set's chroma decoder, with I and Q at one bandwidth
// and a phase sequence of framePeriod frames.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
// buffer 2 lineMod float[]
#version 450
#extension GL_GOOGLE_include_directive : require
#define OV_COUNTED 1
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_DECODE_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(AnalogUniforms);
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };

#include "orvelune/chroma_decode.glsl"
