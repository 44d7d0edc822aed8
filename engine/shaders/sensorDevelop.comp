// sensorDevelop: not written yet; a stand-in that passes its input through.
// texture 0 inputPicture
// texture 1 outputPicture write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;

#define OV_INPUT inputPicture
#define OV_OUTPUT outputPicture
#include "orvelune/pass_through.glsl"
