// regionMarksClear: empty statistics for every cell, ready for the atomic
// minimum, maximum and sums of the accumulation.
// buffer 11 statistics uint[] readwrite
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/region_marks.glsl"

OV_THREADGROUP(256, 1, 1)

layout(std430, set = 0, binding = 43) buffer Statistics { uint statistics[]; };

void main() {
  const uint cell = gl_GlobalInvocationID.x;
  if (cell >= kCells) return;
  const uint base = cell * kMarkWords;
  // area, firstPixel, left, top, right, bottom, sumX, sumY
  const uint empty[8] = uint[8](0u, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0u, 0u, 0u, 0u);
  for (uint i = 0u; i < kMarkWords; ++i) statistics[base + i] = empty[i];
}
