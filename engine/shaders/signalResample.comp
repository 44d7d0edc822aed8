// signalResample: scans the picture onto the signal grid (gridWidth samples
// by lines), as a camera tube would: each grid sample averages the picture
// over its footprint in linear light, then travels as a video signal
// (light^(1/tubeGamma), so that the tube's own gamma gives the light back).
// The input grade applies on the way: the pre-grade of the picture, the
// slicer, then the set's tint, colour, contrast and brightness. Test signals
// (colour bars, crosshatch, no signal) replace the picture when chosen. A
// look fixes the samples a cell averages as kCount = across + 8 × down.
// It has no fragment twin: a software device filters a picture's texels
// more cheaply in a kernel than in a fragment shader, and the scan is
// bound by its samples rather than by its stores.
// texture 0 source sampled
// texture 1 grid write
// buffer 0 u SignalUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D grid;
OV_RECORD(SignalUniforms);

// The scan reads its settings as `scan`.
#define scan u
#include "orvelune/signal_scan.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.gridHeight)) OV_SKIP;
  OV_STORE(grid, p, vec4(gridSignal(p), 1.0));
}
