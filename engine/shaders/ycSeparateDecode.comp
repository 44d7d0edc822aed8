// ycSeparateDecode: ycSeparate with chromaDecode after it, for a composite
// signal that the plain decoder takes (no PAL average of two lines, no
// counted phase sequence, one bandwidth for I and Q) with no more chroma
// delay than kMostDelay: a work group separates the part of its line that
// its decoders read into shared memory, so the separated signal is never
// written and read back.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
// buffer 2 lineMod float[]
#version 450
#extension GL_GOOGLE_include_directive : require
#define OV_MERGED 1
#define OV_SEPARATED_HERE 1
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

// A work group decodes a stretch of one line, most lines whole: the
// samples at its ends are separated again by the stretch beside it. A
// software device runs a group's threads past the line's end as dearly as
// the rest, and an NTSC line is a multiple of 754 samples: a stretch of
// 1536 holds two of them with 2 % to spare, where one of 2048 left a
// quarter of a 1508-sample line's group idle.
OV_THREADGROUP(48, 1, 1)

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(AnalogUniforms);
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };

#include "orvelune/yc_separate.glsl"

// The stretch's decoders read from their largest reach (40) + 1 before
// their middles to a run past them, and their middles lie up to the chroma
// delay off their outputs; a sample of rounding either side.
const int kStretch = int(gl_WorkGroupSize.x) * kDecodeRun;
const int kMostDelay = 32;
const int kCache = kStretch + 2 * (41 + kDecodeRun + 1) + kMostDelay;

// The separated chroma of the samples the stretch's decoders read, blanking
// (0) off the line. A software device loads shared memory lane by lane, so
// the luma, which only a sample's own decoder reads, stays with the thread
// that separated it (runLuma) instead.
shared float chromaCache[kCache];
int cacheFirst;
float ownLuma[kDecodeRun], ownChroma[kDecodeRun];

// The decoder reads its own line only, as no PAL average runs here; the
// luma of its own run only, through runLuma.
vec3 wireAt(int x, int y) {
  const int i = clamp(x - cacheFirst, 0, kCache - 1);
  return vec3(0.0, chromaCache[i], 0.0);
}

float runLuma(int x0, int k, int y) { return ownLuma[k]; }
float runChroma(int k) { return ownChroma[k]; }

#include "orvelune/chroma_decode.glsl"

// Separates the run from x on line y, blanking off the line, and caches
// its chroma from `from` up to `stop`.
void separateAndCache(int x, int y, int from, int stop, out vec2 run[kSeparateRun]) {
  if (x + kSeparateRun > 0 && x < int(u.gridWidth)) {
    separateRun(x, y, run);
  } else {
    OV_EACH_OF_RUN for (int k = 0; k < kSeparateRun; ++k) run[k] = vec2(0.0);
  }
  OV_EACH_OF_RUN for (int k = 0; k < kSeparateRun; ++k) {
    if (x + k < 0 || x + k >= int(u.gridWidth)) run[k] = vec2(0.0);
    if (x + k >= from && x + k < stop) chromaCache[x + k - cacheFirst] = run[k].y;
  }
}

void main() {
  OV_READ_RECORD();
  const int y = int(gl_GlobalInvocationID.y);
  if (y >= int(u.lines)) return;  // the whole group
  const int stretch = int(gl_WorkGroupID.x) * kStretch;
  const int reach = min(int(max(u.chromaRadius, 1u)), kMostTaps / 2 - 1);
  const int lag = int(floor(float(stretch) - u.chromaDelay + 0.5)) - stretch;
  cacheFirst = stretch + min(lag, 0) - reach - 2;
  const int end = stretch + kStretch + max(lag, 0) + reach + kDecodeRun + 1;
  separatorWindow();
  // Each thread separates the run it decodes, then the group the margins
  // before and after the stretch that its decoders read.
  const int x0 = stretch + int(gl_LocalInvocationID.x) * kDecodeRun;
  OV_EACH_OF_RUN for (int r = 0; r < kDecodeRun / kSeparateRun; ++r) {
    vec2 run[kSeparateRun];
    separateAndCache(x0 + r * kSeparateRun, y, stretch, stretch + kStretch, run);
    OV_EACH_OF_RUN for (int k = 0; k < kSeparateRun; ++k) {
      ownLuma[r * kSeparateRun + k] = run[k].x;
      ownChroma[r * kSeparateRun + k] = run[k].y;
    }
  }
  const int runsBefore = (stretch - cacheFirst + kSeparateRun - 1) / kSeparateRun;
  const int runsAfter = (end - stretch - kStretch + kSeparateRun - 1) / kSeparateRun;
  for (int m = int(gl_LocalInvocationID.x); m < runsBefore + runsAfter; m += int(gl_WorkGroupSize.x)) {
    const int x = m < runsBefore ? stretch - (m + 1) * kSeparateRun : stretch + kStretch + (m - runsBefore) * kSeparateRun;
    vec2 run[kSeparateRun];
    separateAndCache(x, y, m < runsBefore ? cacheFirst : stretch + kStretch, m < runsBefore ? stretch : end, run);
  }
  barrier();
  if (x0 < int(u.gridWidth)) decodeRun(x0, y);
}
