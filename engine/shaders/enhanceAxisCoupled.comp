// enhanceAxisCoupled: one band of the bent box's coupled resonators: its
// ringing is also driven by the band before it, and it leaves its own ring
// for the band after.
// texture 0 inputPicture read
// texture 1 outputPicture readwrite
// texture 17 driver read
// texture 18 response readwrite
// buffer 0 u AnalogUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#define OV_COUPLED 1
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_WALKER_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1, rgba32f) uniform image2D outputPicture;
layout(set = 0, binding = 17, rgba32f) uniform readonly image2D driver;
layout(set = 0, binding = 18, rgba32f) uniform image2D response;
OV_RECORD(AnalogUniforms);

#include "orvelune/enhance_axis.glsl"
