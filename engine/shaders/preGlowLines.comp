// preGlowLines: the pre-glow, the sum of its levels on the widest grid (the
// last preGlowUp), enlarged down to the picture's lines by the cubic
// B-spline, on its own columns, so that the pass that adds the glow to the
// picture enlarges it across only (orvelune/pre_glow.glsl): the picture's
// every sample reads four texels instead of sixteen.
// texture 0 glow read
// texture 1 outputPicture write
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D glow;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;

#include "orvelune/pre_glow.glsl"

void main() {
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(outputPicture);
  if (any(greaterThanEqual(p, size))) OV_SKIP;
  const BsplineReads r = bsplineReads(p, vec2(imageSize(glow)), vec2(size));
  const vec4 down = r.g0.y * glowBetweenRows(p.x, r.h0.y) + r.g1.y * glowBetweenRows(p.x, r.h1.y);
  OV_STORE(outputPicture, p, vec4(down.rgb, 1.0));
}
