// splatTilesSort: each tile's list of chunks put in the order the beam
// followed them, so that their light adds up in one order. Chunks enter
// a list in about that order already (neighbouring chunks are filled by the
// same render thread), so the insertion sort has little to move. Lists
// longer than splatLight walks are left as they are.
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

void main() {
  OV_READ_RECORD();
  const ivec2 at = ivec2(gl_GlobalInvocationID.xy), tiles = splatTileGrid();
  if (at.x >= tiles.x || at.y >= tiles.y) return;
  const int tile = at.y * tiles.x + at.x;
  const int lists = splatLists();
  const uint first = bins[splatStarts() + tile], end = bins[splatStarts() + tile + 1];
  if (end > splatListRoom() || end - first > kSplatLongestWalk) return;
  for (uint i = first + 1u; i < end; ++i) {
    const uint chunk = bins[lists + 2 * i], pixels = bins[lists + 2 * i + 1];
    uint j = i;
    for (; j > first && bins[lists + 2 * (j - 1)] > chunk; --j) {
      bins[lists + 2 * j] = bins[lists + 2 * (j - 1)];
      bins[lists + 2 * j + 1] = bins[lists + 2 * (j - 1) + 1];
    }
    bins[lists + 2 * j] = chunk;
    bins[lists + 2 * j + 1] = pixels;
  }
}
