// enhanceAxis: one band of the bent box's resonators: an enhancer's
// ringing along the lines or down the columns, added to the picture.
// texture 0 inputPicture read
// texture 1 outputPicture readwrite
// buffer 0 u AnalogUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_WALKER_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1, rgba32f) uniform image2D outputPicture;
OV_RECORD(AnalogUniforms);

#include "orvelune/enhance_axis.glsl"
