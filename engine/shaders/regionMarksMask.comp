// regionMarksMask: the blob tracker looks at the picture through a grid of
// 128 × 72 cells and marks each cell whose mean luma is above the threshold
// (or, when it looks for dark regions, below one minus the threshold).
// Cells count from the top of the picture.
// texture 0 inputPicture sampled
// buffer 0 u RegionMarksUniforms
// buffer 8 mask uint[] readwrite
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/region_marks.glsl"

OV_THREADGROUP(16, 8, 1)

layout(set = 0, binding = 0) uniform texture2D inputPicture;
OV_RECORD(RegionMarksUniforms);
layout(std430, set = 0, binding = 40) buffer Mask { uint mask[]; };

void main() {
  OV_READ_RECORD();
  const uvec2 cell = gl_GlobalInvocationID.xy;
  if (cell.x >= kCellsAcross || cell.y >= kCellsDown) return;
  const ivec2 size = textureSize(sampler2D(inputPicture, nearestClamp), 0);
  const vec2 perCell = vec2(size) / vec2(kCellsAcross, kCellsDown);
  // The mean of a 4 × 4 spread of point samples over the cell.
  float sum = 0.0;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      ivec2 at = min(ivec2((vec2(cell) + (vec2(i, j) + 0.5) / 4.0) * perCell), size - 1);
      if (u.rowZeroIsBottom != 0u) at.y = size.y - 1 - at.y;
      sum += luma(texelFetch(sampler2D(inputPicture, nearestClamp), at, 0).rgb);
    }
  }
  const float y = sum / 16.0;
  const bool marked = u.dark != 0u ? y < 1.0 - u.threshold : y > u.threshold;
  mask[cell.y * kCellsAcross + cell.x] = marked ? 1u : 0u;
}
