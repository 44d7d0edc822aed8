// splatLight: the scan processor's beam lit into its picture, a thread a
// column of a tile: each pixel adds the light of the chunks of beam steps in
// its tile's list, a chunk's steps summed first and the chunks in the order
// the beam followed them, the light of a chunk that weighs nothing left
// out. A draw of one rectangle a chunk added up the same; a software device
// set up and binned its tens of thousands of rectangles on one thread.
// texture 1 segments read
// texture 2 beam write
// buffer 8 bins uint[] readwrite
// buffer 0 u SplatUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/splat.glsl.h"
#include "orvelune/splat_light.glsl"

OV_WALKER_THREADGROUP

layout(set = 0, binding = 1, rgba32f) uniform readonly image2D segments;
layout(set = 0, binding = 2, rgba32f) uniform writeonly image2D beam;
OV_RECORD(SplatUniforms);
#include "orvelune/splat_tiles.glsl"

// The light of a chunk's steps at the column's pixels that its rectangle
// may hold (rows `packed` gives, as splatPixelsInTile packs them). The rows
// are a loop, not unrolled, as a chunk that crosses the tile's edge lights
// only some of them and a software device works out every unrolled row for
// every lane.
void addChunkLight(int chunk, uint packed, vec2 top, float down, inout vec4 light[kSplatTile]) {
  const ivec2 first = splatChunkTexel(chunk) + ivec2(1, 0);
  vec4 steps[4 * kSplatChunk];
  OV_EACH_OF_RUN for (int k = 0; k < 4 * kSplatChunk; ++k) steps[k] = imageLoad(segments, first + ivec2(k, 0));
  const int last = int((packed >> 12) & 15u);
  for (int row = int((packed >> 8) & 15u); row <= last; ++row) {
    const vec2 place = vec2(top.x, top.y + float(row) * down);
    vec4 sum = vec4(0.0);
    OV_EACH_OF_RUN for (int j = 0; j < kSplatChunk; ++j) {
      addStepLight(place, steps[4 * j], steps[4 * j + 1], steps[4 * j + 2], steps[4 * j + 3], sum);
    }
    if (!(sum.a > 0.0)) continue;
    // The row's light picked by constants, as an array indexed by the loop
    // would be kept in scratch memory.
    OV_EACH_OF_RUN for (int k = 0; k < kSplatTile; ++k) {
      if (k == row) light[k] += sum;
    }
  }
}

void main() {
  OV_READ_RECORD();
  const ivec2 size = ivec2(u.outputWidth, u.outputHeight);
  const ivec2 tileAt = ivec2(gl_GlobalInvocationID.x / kSplatTile, gl_GlobalInvocationID.y);
  const ivec2 tiles = splatTileGrid();
  if (tileAt.x >= tiles.x || tileAt.y >= tiles.y) return;
  const int x = int(gl_GlobalInvocationID.x), column = x % kSplatTile, y0 = tileAt.y * kSplatTile;
  const float down = 1.0 / float(size.y);
  const vec2 top = vec2((float(x) + 0.5) / float(size.x) * u.aspect, (float(y0) + 0.5) * down);
  const int tile = tileAt.y * tiles.x + tileAt.x;
  const int lists = splatLists();
  const uint first = bins[splatStarts() + tile], end = bins[splatStarts() + tile + 1];
  vec4 light[kSplatTile];
  OV_EACH_OF_RUN for (int row = 0; row < kSplatTile; ++row) light[row] = vec4(0.0);
  // A tile whose list did not fit, or is too long to walk, walks every
  // chunk below.
  if (end <= splatListRoom() && end - first <= kSplatLongestWalk) {
    // Each column skips to the next chunk that may light it before it works
    // out that chunk's steps, so that its neighbours' chunks cost it only
    // the test: a software device runs a loop until its last lane is done,
    // but works out what is inside it for every lane at once.
    uint i = first;
    for (;;) {
      int chunk = -1;
      uint packed = 0u;
      for (; i < end; ++i) {
        packed = bins[lists + 2 * i + 1];
        if (uint(column) >= (packed & 15u) && uint(column) <= ((packed >> 4) & 15u)) {
          chunk = int(bins[lists + 2 * i]);
          ++i;
          break;
        }
      }
      if (chunk < 0) break;
      addChunkLight(chunk, packed, top, down, light);
    }
  } else {
    // Every chunk in order, the ones that may light the column picked out
    // of each 32 by unrolled tests, so that the loops take a trip for every
    // 32 chunks and one for each chunk that lights.
    const uint chunks = uint(splatChunkGrid().x * splatChunkGrid().y);
    const ivec4 area = ivec4(x, y0, x, y0 + kSplatTile - 1);
    for (uint base = 0u; base < chunks; base += 32u) {
      uint hits = 0u;
      OV_EACH_OF_RUN for (uint k = 0u; k < 32u; ++k) {
        const ivec4 pixels = splatChunkPixels(imageLoad(segments, splatChunkTexel(int(min(base + k, chunks - 1u)))));
        const bool reaches = base + k < chunks && all(lessThanEqual(pixels.xy, area.zw)) &&
                             all(greaterThanEqual(pixels.zw, area.xy));
        hits |= reaches ? 1u << k : 0u;
      }
      for (; hits != 0u; hits &= hits - 1u) {
        const int chunk = int(base) + findLSB(hits);
        const ivec4 pixels = splatChunkPixels(imageLoad(segments, splatChunkTexel(chunk)));
        addChunkLight(chunk, splatPixelsInTile(pixels, tileAt), top, down, light);
      }
    }
  }
  OV_EACH_OF_RUN for (int row = 0; row < kSplatTile; ++row) {
    if (x < size.x && y0 + row < size.y) imageStore(beam, ivec2(x, y0 + row), light[row]);
  }
}
