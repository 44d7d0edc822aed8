// splatTilesFill: each chunk of beam steps enters itself in the list of
// every tile its rectangle reaches, with the pixels of the tile it may
// light, where the list fits. The order within a
// list is the order the chunks came in, which splatTilesSort puts right.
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
  const uint chunk = uint(id.y * chunks.x + id.x);
  const ivec4 pixels = splatChunkPixels(imageLoad(segments, splatChunkTexel(int(chunk))));
  const ivec4 tiles = splatChunkTiles(pixels);
  const int across = splatTileGrid().x;
  const int starts = splatStarts(), cursors = splatCursors(), lists = splatLists();
  const uint room = splatListRoom();
  for (int y = tiles.y; y <= tiles.w; ++y) {
    for (int x = tiles.x; x <= tiles.z; ++x) {
      const int tile = y * across + x;
      const uint end = bins[starts + tile + 1];
      if (end > room) continue;  // the tile walks every chunk instead
      const uint slot = atomicAdd(bins[cursors + tile], 1u);
      if (slot >= end) continue;
      bins[lists + 2 * slot] = chunk;
      bins[lists + 2 * slot + 1] = splatPixelsInTile(pixels, ivec2(x, y));
    }
  }
}
