// cellGlowBlurAcross: cellGlowBlur (cell_glow_blur.glsl) for the blur
// across, whose threads blur runs of sixteen texels: it sheds each texel it
// loads, so the texels a run reads past its ends cost it more than they
// cost the blur down, which gains nothing from the longer runs.
// texture 0 inputPicture read
// texture 1 outputPicture write
// texture 13 emission read
// buffer 0 u CellGlowUniforms
// buffer 1 origin uvec2[]
// buffer 3 share CellGlowShare
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

// A 660-texel row is 42 runs: one group of 64 threads across, where one of
// 128 would run two thirds of its threads past the row's end.
OV_RUN_THREADGROUP

layout(set = 0, binding = 0, rgba16f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 13, rgba16f) uniform readonly image2D emission;
OV_RECORD(CellGlowUniforms);
// The area's corner, and its size when given: dispatches cover whole
// work-groups.
layout(std430, set = 0, binding = 33) readonly buffer Origin {
  uvec2 origin;
  uvec2 extent[];
};

// The cells' glow strength, and whether to shed or give it where the
// pipeline leaves that open.
layout(std430, set = 0, binding = 35) readonly buffer Share {
  float cellGlow;
  uint shed;
  uint give;
};

const int kRun = 16;

#include "orvelune/cell_glow_blur.glsl"
