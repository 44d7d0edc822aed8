// splatTilesStart: where each tile's list of chunks starts, the counts
// summed in tile order by one work group: each thread sums a stretch of
// tiles, the first thread the stretches, then each thread writes its
// stretch's starts. A software device ends a thread's loops after 65535
// trips in all, which one thread walking every tile of a 4K picture passed.
// buffer 8 bins uint[] readwrite
// buffer 0 u SplatUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/splat.glsl.h"

const int kThreads = 256;
OV_THREADGROUP(kThreads, 1, 1)

OV_RECORD(SplatUniforms);
#include "orvelune/splat_tiles.glsl"

shared uint stretchStart[kThreads + 1];

void main() {
  OV_READ_RECORD();
  const int tiles = splatTileCount(), starts = splatStarts(), cursors = splatCursors();
  const int thread = int(gl_LocalInvocationID.x);
  const int stretch = (tiles + kThreads - 1) / kThreads;
  const int first = min(thread * stretch, tiles), end = min(first + stretch, tiles);
  uint sum = 0u;
  for (int tile = first; tile < end; ++tile) sum += bins[tile];
  stretchStart[thread + 1] = sum;
  barrier();
  if (thread == 0) {
    stretchStart[0] = 0u;
    for (int i = 1; i <= kThreads; ++i) stretchStart[i] += stretchStart[i - 1];
  }
  barrier();
  sum = stretchStart[thread];
  for (int tile = first; tile < end; ++tile) {
    bins[starts + tile] = sum;
    bins[cursors + tile] = sum;
    sum += bins[tile];
  }
  if (thread == kThreads - 1) bins[starts + tiles] = sum;
}
