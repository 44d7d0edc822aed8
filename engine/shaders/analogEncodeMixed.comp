// analogEncodeMixed: analogEncode on a loop trip whose picture is already on
// the grid (a scan its other trips read too), the trip before mixed into
// each sample as loopMix mixes it: the mix is never written and read back.
// texture 0 inputPicture read
// texture 1 outputPicture write
// texture 7 previous read
// buffer 0 u AnalogUniforms
// buffer 2 lineMod float[]
// buffer 3 loopRecord LoopUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#define OV_LOOPED 1
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 7, rgba32f) uniform readonly image2D previous;
OV_RECORD(AnalogUniforms);
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };
OV_RECORD_BUFFER(35, LoopRecord) { LoopUniforms loopRecord; };

LoopUniforms loop;
#include "orvelune/loop_mix.glsl"

#include "orvelune/analog_encode.glsl"
