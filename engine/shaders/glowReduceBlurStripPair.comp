// glowReduceBlurStripPair: two separable glow blurs of one input on its grid
// halved, in one pass (orvelune/glow_strip.glsl): the first's strips into
// outputPicture, the second's into secondPicture.
// texture 0 inputPicture read
// texture 1 outputPicture write
// texture 2 secondPicture write
// buffer 0 u GlowUniforms
// buffer 1 downRecord GlowUniforms
// buffer 3 secondAcross GlowUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 2) uniform writeonly image2D secondPicture;
OV_RECORD(GlowUniforms);
OV_RECORD_BUFFER(33, Down) { GlowUniforms downRecord; };
OV_RECORD_BUFFER(35, Second) {
  GlowUniforms secondAcross;
  GlowUniforms secondDown;
};

#define OV_GLOW_HALVED
#define OV_GLOW_PAIR
#include "orvelune/glow_strip.glsl"
