// splatTilesSort: each tile's list of chunks put in the order the beam
// followed them, so that their light adds up in one order. Chunks enter
// a list in about that order already (neighbouring chunks are filled by the
// same render thread), so an insertion sort has little to move; a list the
// render threads filled far out of order is finished by a heap sort, whose
// trips are bounded: a software device ends a thread's loops after 65535
// trips in all, which left such a list part sorted, in an order, and so a
// picture, that changed from one frame to the next. The chunks of a list
// differ, so either sort gives the one order. Lists longer than splatLight
// walks are left as they are.
// buffer 8 bins uint[] readwrite
// buffer 0 u SplatUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/splat.glsl.h"

OV_THREADGROUP(16, 4, 1)

OV_RECORD(SplatUniforms);
#include "orvelune/splat_tiles.glsl"

// Moves of the insertion sort a list may take for each of its chunks.
const uint kInsertionMoves = 8u;

uint chunkAt(int lists, uint entry) { return bins[lists + 2 * entry]; }

void swapEntries(int lists, uint a, uint b) {
  const uint chunk = bins[lists + 2 * a], pixels = bins[lists + 2 * a + 1];
  bins[lists + 2 * a] = bins[lists + 2 * b];
  bins[lists + 2 * a + 1] = bins[lists + 2 * b + 1];
  bins[lists + 2 * b] = chunk;
  bins[lists + 2 * b + 1] = pixels;
}

// The entry at `root` moved down the heap of the `count` entries from `first`.
void siftDown(int lists, uint first, uint root, uint count) {
  for (;;) {
    uint child = 2u * root + 1u;
    if (child >= count) return;
    if (child + 1u < count && chunkAt(lists, first + child) < chunkAt(lists, first + child + 1u)) ++child;
    if (chunkAt(lists, first + root) > chunkAt(lists, first + child)) return;
    swapEntries(lists, first + root, first + child);
    root = child;
  }
}

void main() {
  OV_READ_RECORD();
  const ivec2 at = ivec2(gl_GlobalInvocationID.xy), tiles = splatTileGrid();
  if (at.x >= tiles.x || at.y >= tiles.y) return;
  const int tile = at.y * tiles.x + at.x;
  const int lists = splatLists();
  const uint first = bins[splatStarts() + tile], end = bins[splatStarts() + tile + 1];
  if (end > splatListRoom() || end - first > kSplatLongestWalk || end - first < 2u) return;
  uint moves = kInsertionMoves * (end - first);
  for (uint i = first + 1u; i < end && moves > 0u; ++i) {
    const uint chunk = bins[lists + 2 * i], pixels = bins[lists + 2 * i + 1];
    uint j = i;
    for (; j > first && moves > 0u && chunkAt(lists, j - 1u) > chunk; --j, --moves) {
      bins[lists + 2 * j] = bins[lists + 2 * (j - 1)];
      bins[lists + 2 * j + 1] = bins[lists + 2 * (j - 1) + 1];
    }
    bins[lists + 2 * j] = chunk;
    bins[lists + 2 * j + 1] = pixels;
  }
  if (moves > 0u) return;
  const uint count = end - first;
  for (uint root = count / 2u; root > 0u; --root) siftDown(lists, first, root - 1u, count);
  for (uint last = count - 1u; last > 0u; --last) {
    swapEntries(lists, first, first + last);
    siftDown(lists, first, 0u, last);
  }
}
