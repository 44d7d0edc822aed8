// cellGlowBlur: one direction of the phosphor-cell glow's spread: a tight
// core with a faint wide skirt. The plan lays its taps in pairs, tap i
// between texels 2i + 1 and 2i + 2, weighted at their weighted centre as
// one linearly filtered read would take them; here each texel's own weight
// is taken back from that, and each thread blurs kRun neighbouring texels
// along the blur (thread x, y starts at texel x * kRun, y across and x,
// y * kRun down), so each texel is loaded once and slides along. Reads
// past the picture take its edge, as linearClamp would.
// The first pass may read the emission and shed each cell's share of its
// light as it loads it (as cellGlowSource would), the last give the spread
// back to the emission as it stores it (as cellGlowComposite would), so
// that neither picture is written and read back: the pipeline's paths, or
// the share record's flags, say which.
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

OV_PIXEL_THREADGROUP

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

// Its threads blur runs of eight texels.
const int kRun = 8;

#include "orvelune/cell_glow_blur.glsl"
