// regionMarksAccumulate: every marked cell adds itself to its component's
// statistics, kept at the component's root: area, first cell, bounding box
// (in cells, right and bottom inclusive) and the sums for the centroid.
// buffer 8 mask uint[]
// buffer 9 parents uint[] readwrite
// buffer 11 statistics uint[] readwrite
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(256, 1, 1)

layout(std430, set = 0, binding = 40) readonly buffer Mask { uint mask[]; };
layout(std430, set = 0, binding = 41) buffer Parents { uint parents[]; };
layout(std430, set = 0, binding = 43) buffer Statistics { uint statistics[]; };

#define OV_REGION_PARENTS
#include "orvelune/region_marks.glsl"

void main() {
  const uint cell = gl_GlobalInvocationID.x;
  if (cell >= kCells || mask[cell] == 0u) return;
  const uint base = findRoot(cell) * kMarkWords;
  const uint x = cell % kCellsAcross, y = cell / kCellsAcross;
  atomicAdd(statistics[base + 0u], 1u);
  atomicMin(statistics[base + 1u], cell);
  atomicMin(statistics[base + 2u], x);
  atomicMin(statistics[base + 3u], y);
  atomicMax(statistics[base + 4u], x);
  atomicMax(statistics[base + 5u], y);
  atomicAdd(statistics[base + 6u], x);
  atomicAdd(statistics[base + 7u], y);
}
