// splatTilesStart: where each tile's list of chunks starts, the counts
// summed in tile order by one thread (a few tens of thousands of tiles).
// buffer 8 bins uint[] readwrite
// buffer 0 u SplatUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/splat.glsl.h"

OV_THREADGROUP(1, 1, 1)

OV_RECORD(SplatUniforms);
#include "orvelune/splat_tiles.glsl"

void main() {
  OV_READ_RECORD();
  const int tiles = splatTileCount(), starts = splatStarts(), cursors = splatCursors();
  uint sum = 0u;
  for (int tile = 0; tile < tiles; ++tile) {
    bins[starts + tile] = sum;
    bins[cursors + tile] = sum;
    sum += bins[tile];
  }
  bins[starts + tiles] = sum;
}
