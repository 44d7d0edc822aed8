// The body of tapeDeck and of tapeDeckEncode, which encodes each played-back
// sample at once: a work group records a stretch of one line.
// Expects inputPicture (0), outputPicture (1) and u (AnalogUniforms) to be
// declared, and `vec3 playedBack(ivec2 p, vec3 picture)`, what the kernel
// writes of the deck's sample at p, after `void playbackLine(int y)` once
// for the samples of line y. It can lead a merged kernel: its paths test
// leadOn.
#ifndef ORVELUNE_TAPE_DECK_GLSL
#define ORVELUNE_TAPE_DECK_GLSL

#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"
#include "orvelune/walks.glsl"
#include "orvelune/features.glsl.h"

const uint kVideo8 = 3u, kHi8 = 4u;

vec3 yiqAt(int x, int y) {
  const ivec2 last = ivec2(u.gridWidth, u.lines) - 1;
  return toYIQ(imageLoad(inputPicture, clamp(ivec2(x, y), ivec2(0), last)).rgb);
}

// Samples a thread records side by side along its line, and the stretch
// of the line its group reads once into shared memory: the samples, the
// farthest taps of their filters and room for the chroma's delay. Every
// sample's filters have the same weights at the same distances, so each
// thread walks them once for its run; each sample still adds its taps in its
// own filter's order, outwards to the right from its centre, then to the
// left.
const int kRun = kTapeRun;
const int kReach = 49;       // the farthest tap: the largest reach + 1
const int kMostDelay = 64;   // the chroma delay the stretch has room for
const int kStretch = int(gl_WorkGroupSize.x) * kRun;
const int kCache = kStretch + 2 * kReach + kMostDelay + kRun;

// The stretch's luma, and its chroma (with the line before's added when
// the deck blends them).
shared float cacheY[kCache];
shared vec2 cacheIQ[kCache];

// Caches the sample at cache index i of the stretch from `first` on; its
// luma.
float cacheSample(int first, int i, int row, bool blend) {
  const vec3 yiq = yiqAt(first + i, row);
  cacheY[i] = yiq.x;
  cacheIQ[i] = yiq.yz;
  if (blend) cacheIQ[i] += yiqAt(first + i, row - 1).yz;
  return yiq.x;
}

// The luma at cache index i, sample k of the thread's own run: from the
// luma the thread kept (own) instead of the shared cache, which a software
// device loads lane by lane, where the tap loops unroll, so that k is a
// constant.
float lumaTap(float own[kRun], int k, int i) {
#ifdef OV_UNROLLED
  if (kCount != kAnyCount && k >= 0 && k < kRun) return own[k];
#endif
  return cacheY[i];
}

// The chroma of the stretch's cache when it lies beyond the cache.
vec2 chromaAt(int x, int y, bool blend) {
  vec2 c = yiqAt(x, y).yz;
  if (blend) c += yiqAt(x, y - 1).yz;
  return c;
}

// gaussianNoise of noise.glsl with the key's last two words hashed once.
uint lineKey(uvec2 key) { return hashU(key.x ^ hashU(key.y)); }

float cellNoise(int cell, uint line) {
  const uint h = hashU(uint(cell) ^ line);
  const uint g = hashU(h ^ 0x68bc21ebu);
  const vec4 r = vec4(h & 0xffffu, h >> 16, g & 0xffffu, g >> 16) * (1.0 / 65536.0);
  return (r.x + r.y + r.z + r.w - 2.0) * 1.7320508;
}

// hash01 of colour.glsl, its key's last two words hashed once (lineKey).
float lineHash01(uint x, uint line) { return float(hashU(x ^ line) >> 8) * (1.0 / 16777216.0); }

// valueNoise of noise.glsl along a run, with the line's part of the key
// hashed once and, where the cells are wide enough that a run spans at most
// three, each cell's value hashed once for the run.
struct RunNoise {
  vec4 cells;
  float size;
  int first;
  uint line;
  bool few;
};

// `wide` where the pipeline's counts already tell that the cells are that
// wide: a software device works out both paths of valueNoise otherwise.
RunNoise runNoise(int x0, float cell, uint line, bool wide) {
  const float size = max(cell, 1e-3);
  const int first = int(floor(float(x0) / size));
  const bool few = wide || size >= 0.5 * float(kRun - 1);
  vec4 cells = vec4(0.0);
  if (few) {
    cells = vec4(cellNoise(first, line), cellNoise(first + 1, line), cellNoise(first + 2, line),
                 cellNoise(first + 3, line));
  }
  return RunNoise(cells, size, first, line, few);
}

float valueNoise(RunNoise n, int x) {
  const float at = float(x) / n.size;
  const float i = floor(at);
  const float f = at - i;
  float a, b;
  if (n.few) {
    const int c = int(i) - n.first;
    a = c == 0 ? n.cells.x : c == 1 ? n.cells.y : n.cells.z;
    b = c == 0 ? n.cells.y : c == 1 ? n.cells.z : n.cells.w;
  } else {
    a = cellNoise(int(i), n.line);
    b = cellNoise(int(i) + 1, n.line);
  }
  return mix(a, b, f * f * (3.0 - 2.0 * f));
}

// Sample k of a run's sums, picked out by constants: the loop that writes
// the run stays rolled, as its body is long, and a software device keeps an
// array indexed by a counter in scratch memory, which for long runs it did
// not give every thread of a dispatch.
float ofRun(float v[kRun], int k) {
  float picked = v[0];
  OV_EACH_OF_RUN for (int j = 1; j < kRun; ++j) picked = j == k ? v[j] : picked;
  return picked;
}

vec2 ofRun(vec2 v[kRun], int k) {
  vec2 picked = v[0];
  OV_EACH_OF_RUN for (int j = 1; j < kRun; ++j) picked = j == k ? v[j] : picked;
  return picked;
}

void main() {
  OV_READ_RECORD();
  const int row = int(gl_GlobalInvocationID.y);
  if (row >= int(u.lines)) return;  // the whole group
  const int x0 = int(gl_GlobalInvocationID.x) * kRun;
  const float lines = float(u.lines);
  const bool blend = leadOn(kTapeChromaBlend) && u.tapeChromaBlend != 0u && row > 0;

  // Chroma is late: sample x's taps start at mid(x) = x + floor(0.5 − delay)
  // (give or take the rounding of a distant sample).
  const float delay = u.tapeChromaDelay;
  const int stretch = int(gl_WorkGroupID.x) * kStretch;
  const int lag = int(floor(float(stretch) - delay + 0.5)) - stretch;
  const bool cached = abs(lag) <= kMostDelay - 2;
  const int first = stretch - kReach + min(cached ? lag : 0, 0) - 1;
  // Each thread caches its own run first and keeps its luma, then the group
  // the rest of the cache.
  const int at = x0 - first;
  float ownY[kRun];
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) {
    ownY[k] = cacheSample(first, at + k, row, blend);
  }
  const int own = stretch - first;
  for (int j = int(gl_LocalInvocationID.x); j < kCache - kStretch; j += int(gl_WorkGroupSize.x)) {
    cacheSample(first, j < own ? j : j + kStretch, row, blend);
  }
  barrier();
  if (x0 >= int(u.gridWidth)) return;

  // Luma: the FM bandwidth, then the playback peaking against a wider blur.
  const float sigma = max(u.tapeLumaSigma, 0.3), wide = 3.5 * sigma;
  const int reach = kCount != kAnyCount ? kCount % kSecondReach : min(int(ceil(3.0 * wide)), 48);
  float narrowWeight = 0.0, wideWeight = 0.0;
  float narrowSum[kRun], wideSum[kRun], lagN[kRun], lagW[kRun];
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) narrowSum[k] = wideSum[k] = lagN[k] = lagW[k] = 0.0;
  GaussianWalk narrowWalk = gaussianWalk(0.0, sigma, 1.0);
  GaussianWalk wideWalk = gaussianWalk(0.0, wide, 1.0);
#ifdef OV_UNROLLED
  // Each sample weighs only its own taps: unrolled over the run, the walk
  // below weighed every tap for every sample, most by zero, and took the
  // driver long to build.
  float rightN[kReach], rightW[kReach], leftN[kReach], leftW[kReach], luma[kRun + 2 * kReach];
  OV_UNROLL for (int d = 0; d <= reach; ++d) {
    rightN[d] = nextWeight(narrowWalk);
    rightW[d] = nextWeight(wideWalk);
    narrowWeight += rightN[d];
    wideWeight += rightW[d];
  }
  narrowWalk = gaussianWalk(-1.0, sigma, -1.0);
  wideWalk = gaussianWalk(-1.0, wide, -1.0);
  OV_UNROLL for (int d = 0; d < reach; ++d) {
    leftN[d] = nextWeight(narrowWalk);
    leftW[d] = nextWeight(wideWalk);
    narrowWeight += leftN[d];
    wideWeight += leftW[d];
  }
  OV_UNROLL for (int i = 0; i < kRun + 2 * reach; ++i) luma[i] = lumaTap(ownY, i - reach, at + i - reach);
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) {
    OV_UNROLL for (int d = 0; d <= reach; ++d) {
      narrowSum[k] += rightN[d] * luma[reach + k + d];
      wideSum[k] += rightW[d] * luma[reach + k + d];
    }
    OV_UNROLL for (int d = 0; d < reach; ++d) {
      narrowSum[k] += leftN[d] * luma[reach + k - d - 1];
      wideSum[k] += leftW[d] * luma[reach + k - d - 1];
    }
  }
#else
  // The plain kernel walks the taps once for the whole run instead.
  for (int t = 0; t < reach + kRun; ++t) {
    OV_EACH_OF_RUN for (int k = kRun - 1; k > 0; --k) {
      lagN[k] = lagN[k - 1];
      lagW[k] = lagW[k - 1];
    }
    const float wn = nextWeight(narrowWalk), ww = nextWeight(wideWalk);
    lagN[0] = t <= reach ? wn : 0.0;
    lagW[0] = t <= reach ? ww : 0.0;
    narrowWeight += lagN[0];
    wideWeight += lagW[0];
    const float l = lumaTap(ownY, t, at + t);
    OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) {
      narrowSum[k] += lagN[k] * l;
      wideSum[k] += lagW[k] * l;
    }
  }
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) lagN[k] = lagW[k] = 0.0;
  narrowWalk = gaussianWalk(-1.0, sigma, -1.0);
  wideWalk = gaussianWalk(-1.0, wide, -1.0);
  for (int t = 0; t < reach + kRun - 1; ++t) {
    OV_EACH_OF_RUN for (int k = 0; k < kRun - 1; ++k) {
      lagN[k] = lagN[k + 1];
      lagW[k] = lagW[k + 1];
    }
    const float wn = nextWeight(narrowWalk), ww = nextWeight(wideWalk);
    lagN[kRun - 1] = t < reach ? wn : 0.0;
    lagW[kRun - 1] = t < reach ? ww : 0.0;
    narrowWeight += lagN[kRun - 1];
    wideWeight += lagW[kRun - 1];
    const float l = lumaTap(ownY, kRun - 2 - t, at + kRun - 2 - t);
    OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) {
      narrowSum[k] += lagN[k] * l;
      wideSum[k] += lagW[k] * l;
    }
  }
#endif

  // Chroma: narrow and late, and blended with the line before. The run's
  // centres lie a whole sample apart, so they share the first one's walk.
  const float chromaSigma = max(u.tapeChromaSigma, 0.5);
  const int chromaReach = kCount != kAnyCount ? kCount / kSecondReach : int(max(u.tapeChromaRadius, 1u));
  const float centre = float(x0) - delay;
  const int mid = int(floor(centre + 0.5));
  vec2 chromaSum[kRun];
  float lagC[kRun];
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) {
    chromaSum[k] = vec2(0.0);
    lagC[k] = 0.0;
  }
  float chromaWeight = 0.0;
  GaussianWalk g = gaussianWalk(float(mid) - centre, chromaSigma, 1.0);
#ifdef OV_UNROLLED
  // As the luma: each sample weighs only its own taps.
  float rightC[kReach], leftC[kReach];
  vec2 chroma[kRun + 2 * kReach - 1];
  OV_UNROLL for (int d = 0; d <= chromaReach; ++d) {
    rightC[d] = nextWeight(g);
    chromaWeight += rightC[d];
  }
  g = gaussianWalk(float(mid - 1) - centre, chromaSigma, -1.0);
  OV_UNROLL for (int d = 0; d <= chromaReach; ++d) {
    leftC[d] = nextWeight(g);
    chromaWeight += leftC[d];
  }
  // One test for all the taps: a test a tap made the unrolled body branch
  // at every one of them.
  const int from = mid - chromaReach - 1;
  if (cached) {
    OV_UNROLL for (int i = 0; i < kRun + 2 * chromaReach + 1; ++i) chroma[i] = cacheIQ[from + i - first];
  } else {
    OV_UNROLL for (int i = 0; i < kRun + 2 * chromaReach + 1; ++i) chroma[i] = chromaAt(from + i, row, blend);
  }
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) {
    OV_UNROLL for (int d = 0; d <= chromaReach; ++d) chromaSum[k] += rightC[d] * chroma[chromaReach + 1 + k + d];
    OV_UNROLL for (int d = 0; d <= chromaReach; ++d) chromaSum[k] += leftC[d] * chroma[chromaReach + k - d];
  }
#else
  for (int t = 0; t < chromaReach + kRun; ++t) {
    OV_EACH_OF_RUN for (int k = kRun - 1; k > 0; --k) lagC[k] = lagC[k - 1];
    const float w = nextWeight(g);
    lagC[0] = t <= chromaReach ? w : 0.0;
    chromaWeight += lagC[0];
    const int x = mid + t;
    const vec2 c = cached ? cacheIQ[x - first] : chromaAt(x, row, blend);
    OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) chromaSum[k] += lagC[k] * c;
  }
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) lagC[k] = 0.0;
  g = gaussianWalk(float(mid - 1) - centre, chromaSigma, -1.0);
  for (int t = 0; t < chromaReach + kRun; ++t) {
    OV_EACH_OF_RUN for (int k = 0; k < kRun - 1; ++k) lagC[k] = lagC[k + 1];
    const float w = nextWeight(g);
    lagC[kRun - 1] = t <= chromaReach ? w : 0.0;
    chromaWeight += lagC[kRun - 1];
    const int x = mid + kRun - 2 - t;
    const vec2 c = cached ? cacheIQ[x - first] : chromaAt(x, row, blend);
    OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) chromaSum[k] += lagC[k] * c;
  }
#endif
  const float chromaScale = (blend ? 0.5 : 1.0) / chromaWeight;

  // The colour fades and flickers from line to line; some lines lose it.
  float colourLeft = 1.0;
  if (leadOn(kTapeChromaLoss) && u.chromaLoss > 0.0) {
    const float r = hash01(uvec3(uint(row), u.frameIndex, 0x85ebca6bu));
    colourLeft = r < 0.25 * u.chromaLoss ? 0.0 : 1.0 - u.chromaLoss * (0.6 + 0.4 * r);
  }

  // Tape noise: FM noise in streaks a few luma bandwidths long, colour
  // noise in blotches of the chroma's bandwidth.
  const uvec2 line = uvec2(uint(row), u.frameIndex);
  const bool noisy = leadOn(kTapeNoise) && u.tapeNoise > 0.0;
  RunNoise lumaNoise, iNoise, qNoise;
  if (noisy) {
    const float blotch = 3.0 * max(u.tapeChromaSigma, 0.5);
    // The chroma's reach is ceil(3 × its sigma) (at most 48), so a reach of
    // 17 or more makes its blotches at least 16 samples wide.
    const bool wideBlotches = kCount != kAnyCount && kCount / kSecondReach >= 17;
    lumaNoise = runNoise(x0, 3.0 * sigma + 2.0, lineKey(line), false);
    iNoise = runNoise(x0, blotch, lineKey(line ^ uvec2(0u, 0x27d4eb2fu)), wideBlotches);
    qNoise = runNoise(x0, blotch, lineKey(line ^ uvec2(0u, 0x165667b1u)), wideBlotches);
  }

  // The noise bar of mistracking heads, drifting through the field: how hard
  // it hits this line.
  bool tracked = false;
  float trackingHit = 0.0;
  if (leadOn(kTapeTracking) && u.tracking > 0.0) {
    const float v = (float(row) + 0.5) / lines;
    float d = abs(v - u.trackingPos);
    d = min(d, 1.0 - d);
    const float halfWidth = 0.02 + 0.12 * u.tracking;
    if (d < halfWidth) {
      const float s = 1.0 - d / halfWidth;
      tracked = true;
      trackingHit = min(s * s * (0.4 + 2.0 * u.tracking), 1.0);
    }
  }
  // Head switching: how far into the last lines of the field, which come
  // from the other head.
  float switched = 0.0;
  if (leadOn(kTapeHeadSwitch) && u.headSwitchLines > 0.0) {
    switched = (float(row) + 1.0 - (lines - u.headSwitchLines)) / u.headSwitchLines;
  }
  // The line's dropouts: white streaks where the oxide is gone (shorter on
  // 8 mm metal tape).
  const bool dropping = leadOn(kTapeDropouts) && u.dropouts > 0.0;
  vec2 dropoutSpan[3];
  bool dropoutOn[3];
  if (dropping) {
    const float width = float(u.gridWidth);
    const float scale = u.tape == kVideo8 || u.tape == kHi8 ? 0.5 : 1.0;
    for (uint k = 0u; k < 3u; ++k) {
      const uvec3 key = uvec3(uint(row), u.frameIndex, 0x1b873593u + k);
      dropoutOn[k] = hash01(key) < 0.08 * u.dropouts;
      const float r = hash01(key + 2u);
      dropoutSpan[k] = vec2(hash01(key + 1u) * width, width * scale * (0.01 + 0.12 * r * r));
    }
  }

  playbackLine(row);
  // The keys of the noises below, their line's part hashed once for the
  // run: a software device works out every branch below at every sample,
  // whether the line is hit or not.
  const uint frame = u.frameIndex;
  const uint trackingKey = lineKey(uvec2(uint(row), frame ^ 0x94d049bbu));
  const uint streakKey = lineKey(uvec2(uint(row), frame));
  const uint switchKey = lineKey(uvec2(uint(row), frame ^ 0xc2b2ae35u));
  const uint switchStreakKey = lineKey(uvec2(frame, 0x27220a95u));
  const uint dropoutKey = lineKey(uvec2(uint(row), frame ^ 0x7feb352du));
  const int count = min(kRun, int(u.gridWidth) - x0);
  for (int k = 0; k < count; ++k) {
    const ivec2 p = ivec2(x0 + k, row);
    const float narrow = ofRun(narrowSum, k) / narrowWeight;
    float y = narrow + u.tapeSharpen * (narrow - ofRun(wideSum, k) / wideWeight);
    vec2 c = ofRun(chromaSum, k) * chromaScale * colourLeft;
    if (noisy) {
      y += 0.035 * u.tapeNoise * valueNoise(lumaNoise, p.x);
      c += 0.06 * u.tapeNoise * vec2(valueNoise(iNoise, p.x), valueNoise(qNoise, p.x));
    }
    if (tracked) {
      // The picture drowns in noise and the lost RF leaves white streaks.
      const float hit = trackingHit;
      const float n = cellNoise(p.x / 2, trackingKey);
      const float streak = step(1.0 - 0.35 * hit, lineHash01(uint(p.x) / 12u, streakKey));
      y = mix(y, 0.5 * y + 0.3 * n, 0.7 * hit) + 0.8 * streak;
      c *= 1.0 - hit;
    }
    if (switched > 0.0) {
      const float s = switched;
      const float n = cellNoise(p.x / 3, switchKey);
      y += min(s, 1.0) * 0.2 * n;
      c *= 1.0 - 0.6 * min(s, 1.0);
      // The switch itself: a bright streak on the first switched line.
      if (s * u.headSwitchLines < 1.0) {
        y = mix(y, 1.0, 0.6 * lineHash01(uint(p.x) / 9u, switchStreakKey));
      }
    }
    float gone = 0.0;
    if (dropping) {
      for (int j = 0; j < 3; ++j) {
        if (!dropoutOn[j]) continue;
        const float t = (float(p.x) - dropoutSpan[j].x) / dropoutSpan[j].y;
        // A sharp start and a tail where the playback recovers.
        if (t >= 0.0 && t <= 1.0) gone = max(gone, smoothstep(0.0, 0.03, t) * (1.0 - t * t));
      }
    }
    if (gone > 0.0) {
      const float n = cellNoise(p.x, dropoutKey);
      y = mix(y, 0.9 + 0.1 * n, gone);
      c *= 1.0 - gone;
    }
    imageStore(outputPicture, p, vec4(playedBack(p, fromYIQ(vec3(y, c))), 1.0));
  }
}

#endif
