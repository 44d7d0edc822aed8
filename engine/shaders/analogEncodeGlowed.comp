// analogEncodeGlowed: analogEncode on the picture with the pre-glow added
// as preGlowComposite adds it, for a chain where nothing runs between the
// two: the glowed picture is never written and read back.
// texture 0 inputPicture read
// texture 1 outputPicture write
// texture 7 glow read
// buffer 0 u AnalogUniforms
// buffer 2 lineMod float[]
// buffer 3 glowRecord PreGlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#define OV_PRE_GLOWED 1
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 7, rgba32f) uniform readonly image2D glow;
OV_RECORD(AnalogUniforms);
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };
OV_RECORD_BUFFER(35, GlowRecord) { PreGlowUniforms glowRecord; };

PreGlowUniforms preGlow;
#include "orvelune/pre_glow.glsl"

#include "orvelune/analog_encode.glsl"
