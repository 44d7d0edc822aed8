// pixelateCells: each pixelate block's colour and how much of it the mask
// lets through, worked out once for the many pixels that show it.
// texture 0 source sampled
// texture 1 cells write
// buffer 0 u PixelateUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1, rgba32f) uniform writeonly image2D cells;
OV_RECORD(PixelateUniforms);

#include "orvelune/pixelate.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 i = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(i, imageSize(cells)))) return;
  const vec2 block = pixelateBlock();
  imageStore(cells, i, vec4(blockColour(vec2(i), block), blockMask(vec2(i), block)));
}
