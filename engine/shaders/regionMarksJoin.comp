// regionMarksJoin: joins each marked cell with its marked neighbours to the
// left, above left, above and above right (touching cells, corners too, are
// one region). A join hangs the larger root under the smaller one with an
// atomic compare-and-swap and tries again if another join got there first,
// so every pair is joined once all threads are done.
// buffer 8 mask uint[]
// buffer 9 parents uint[] readwrite
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(256, 1, 1)

layout(std430, set = 0, binding = 40) readonly buffer Mask { uint mask[]; };
layout(std430, set = 0, binding = 41) coherent buffer Parents { uint parents[]; };

#define OV_REGION_PARENTS
#include "orvelune/region_marks.glsl"

void join(uint a, uint b) {
  for (;;) {
    a = findRoot(a);
    b = findRoot(b);
    if (a == b) return;
    const uint low = min(a, b), high = max(a, b);
    if (atomicCompSwap(parents[high], high, low) == high) return;
  }
}

void main() {
  const uint cell = gl_GlobalInvocationID.x;
  if (cell >= kCells || mask[cell] == 0u) return;
  const ivec2 at = ivec2(cell % kCellsAcross, cell / kCellsAcross);
  const ivec2 neighbours[4] = ivec2[4](ivec2(-1, 0), ivec2(-1, -1), ivec2(0, -1), ivec2(1, -1));
  for (int i = 0; i < 4; ++i) {
    const ivec2 n = at + neighbours[i];
    if (n.x < 0 || n.y < 0 || n.x >= int(kCellsAcross)) continue;
    const uint other = uint(n.y) * kCellsAcross + uint(n.x);
    if (mask[other] != 0u) join(cell, other);
  }
}
