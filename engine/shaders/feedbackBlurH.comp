// feedbackBlurH: the loop's input blur along the lines, which softens the
// picture before it enters the loop so the trails build from its broad
// shapes rather than its fine detail.
// texture 0 source sampled
// texture 1 blurred write
// buffer 0 u FeedbackUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D blurred;
OV_RECORD(FeedbackUniforms);

#define OV_BLUR_AXIS ivec2(1, 0)
#include "orvelune/feedback_blur.glsl"
