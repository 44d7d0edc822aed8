// splatTilesCount: each chunk of beam steps counts itself in every tile of
// the beam picture that its rectangle reaches.
// texture 1 segments read
// buffer 8 bins uint[] readwrite
// buffer 0 u SplatUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/splat.glsl.h"

OV_THREADGROUP(64, 1, 1)

layout(set = 0, binding = 1, rgba32f) uniform readonly image2D segments;
OV_RECORD(SplatUniforms);
#include "orvelune/splat_tiles.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 chunks = splatChunkGrid();
  const ivec2 id = ivec2(gl_GlobalInvocationID.xy);
  if (id.x >= chunks.x || id.y >= chunks.y) return;
  const ivec4 tiles = splatChunkTiles(splatChunkPixels(imageLoad(segments, splatChunkTexel(id.y * chunks.x + id.x))));
  const int across = splatTileGrid().x;
  for (int y = tiles.y; y <= tiles.w; ++y) {
    for (int x = tiles.x; x <= tiles.z; ++x) atomicAdd(bins[y * across + x], 1u);
  }
}
