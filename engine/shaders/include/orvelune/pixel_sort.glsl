// The pixel sort of one run (a row, or a column) by one threadgroup. Spans
// of the run whose key (brightness, hue or saturation, blurred along the
// run by testRadius for the test) lies between lo and hi are cut into
// pieces of at most maxSpan pixels, their breaks shifted per frame by the
// seed, and each piece is sorted by its key; pixels outside the spans stay
// where they are. Right and Down sort ascending along the run, Left and Up
// the other way. smoothRadius then averages the sorted colours along each
// piece.
//
// The includer declares `inputPicture`, `outputPicture` and `u`, and
// defines KEY(i) and ORDER(i), the run's float keys and uint order (the
// run length rounded up to a power of two), SORT_CAPACITY, the most
// entries they hold, and SORT_SYNC(), a barrier after which their stores
// are visible to the whole group.
#ifndef ORVELUNE_PIXEL_SORT_GLSL
#define ORVELUNE_PIXEL_SORT_GLSL

#include "orvelune/colour.glsl"

const uint kSortThreads = 256u;
const float kKeySteps = 1024.0;  // a piece's start, then the quantised key
const float kPadding = 33554432.0;  // beyond every real key, exactly
shared uint sortTotals[kSortThreads];

uint runLength, runIndex, sortEntries, threads, chunk;
bool alongRows, reversed;

float sortKey(vec3 c) {
  if (u.sortBy == 1u) return rgbToHsv(c).x;
  if (u.sortBy == 2u) return rgbToHsv(c).y;
  return luma(c);
}

ivec2 pixelOf(uint i) {
  const uint k = reversed ? runLength - 1u - i : i;
  return alongRows ? ivec2(k, runIndex) : ivec2(runIndex, k);
}

vec4 colourAt(uint i) { return texelFetch(sampler2D(inputPicture, nearestClamp), pixelOf(i), 0); }

uint chunkBegin() { return gl_LocalInvocationID.x * chunk; }
uint chunkEnd() { return min(chunkBegin() + chunk, sortEntries); }
bool working() { return gl_LocalInvocationID.x < threads; }

// Inclusive prefix sums of KEY: each thread scans its chunk, the chunk
// totals are scanned in shared memory, then added back.
void prefixSumKeys() {
  const uint t = gl_LocalInvocationID.x;
  float total = 0.0;
  if (working()) {
    for (uint i = chunkBegin(); i < chunkEnd(); ++i) {
      total += KEY(i);
      KEY(i) = total;
    }
  }
  if (t < kSortThreads) sortTotals[t] = floatBitsToUint(working() ? total : 0.0);
  SORT_SYNC();
  for (uint d = 1u; d < threads; d <<= 1u) {
    float add = 0.0;
    if (working() && t >= d) add = uintBitsToFloat(sortTotals[t - d]);
    barrier();
    if (working()) sortTotals[t] = floatBitsToUint(uintBitsToFloat(sortTotals[t]) + add);
    barrier();
  }
  const float before = working() && t > 0u ? uintBitsToFloat(sortTotals[t - 1u]) : 0.0;
  if (working()) {
    for (uint i = chunkBegin(); i < chunkEnd(); ++i) KEY(i) += before;
  }
  SORT_SYNC();
}

// Running maxima of ORDER, the same way.
void prefixMaxOrder() {
  const uint t = gl_LocalInvocationID.x;
  uint best = 0u;
  if (working()) {
    for (uint i = chunkBegin(); i < chunkEnd(); ++i) {
      best = max(best, ORDER(i));
      ORDER(i) = best;
    }
  }
  if (t < kSortThreads) sortTotals[t] = working() ? best : 0u;
  SORT_SYNC();
  for (uint d = 1u; d < threads; d <<= 1u) {
    uint other = 0u;
    if (working() && t >= d) other = sortTotals[t - d];
    barrier();
    if (working()) sortTotals[t] = max(sortTotals[t], other);
    barrier();
  }
  const uint before = working() && t > 0u ? sortTotals[t - 1u] : 0u;
  if (working()) {
    for (uint i = chunkBegin(); i < chunkEnd(); ++i) ORDER(i) = max(ORDER(i), before);
  }
  SORT_SYNC();
}

// The key the test compares with lo and hi: after prefixSumKeys, the mean
// over testRadius pixels either side.
float testKey(uint i) {
  const uint r = u.testRadius;
  if (r == 0u) return sortKey(colourAt(i).rgb);
  const uint last = min(i + r, runLength - 1u);
  const float upper = KEY(last);
  const float lower = i > r ? KEY(i - r - 1u) : 0.0;
  const uint first = i > r ? i - r : 0u;
  return (upper - lower) / float(last - first + 1u);
}

bool sortable(uint i) {
  if (i >= runLength) return false;
  const float k = testKey(i);
  return k >= u.lo && k <= u.hi;
}

void compareAndSwap(uint a, uint b, bool ascending) {
  const float ka = KEY(a), kb = KEY(b);
  const uint oa = ORDER(a), ob = ORDER(b);
  const bool greater = ka > kb || (ka == kb && oa > ob);
  if (greater == ascending) {
    KEY(a) = kb;
    KEY(b) = ka;
    ORDER(a) = ob;
    ORDER(b) = oa;
  }
}

void sortRun() {
  alongRows = u.direction < 2u;
  reversed = u.direction == 1u || u.direction == 3u;
  const ivec2 inputSize = textureSize(sampler2D(inputPicture, nearestClamp), 0);
  const uint runs = min(alongRows ? u.lines : u.gridWidth, uint(alongRows ? inputSize.y : inputSize.x));
  runLength = min(alongRows ? u.gridWidth : u.lines, uint(alongRows ? inputSize.x : inputSize.y));
  runIndex = gl_WorkGroupID.x;
  if (runIndex >= runs || runLength == 0u) return;
  sortEntries = 1u;
  while (sortEntries < runLength) sortEntries <<= 1u;
  if (sortEntries > SORT_CAPACITY) return;
  const uint width = u.threadgroupWidth == 0u ? gl_WorkGroupSize.x : u.threadgroupWidth;
  threads = clamp(width, 1u, min(gl_WorkGroupSize.x, kSortThreads));
  chunk = (sortEntries + threads - 1u) / threads;

  // The test keys, blurred along the run through their running sums.
  if (u.testRadius > 0u) {
    if (working()) {
      for (uint i = chunkBegin(); i < chunkEnd(); ++i) {
        KEY(i) = i < runLength ? sortKey(colourAt(i).rgb) : 0.0;
      }
    }
    SORT_SYNC();
    prefixSumKeys();
  }

  // Spans: every pixel that starts a span or lies outside one notes its own
  // place (doubled, plus one inside a span); the running maximum then tells
  // each pixel whether it is in a span and where that span starts.
  if (working()) {
    for (uint i = chunkBegin(); i < chunkEnd(); ++i) {
      const bool inside = sortable(i);
      const bool starts = inside && (i == 0u || !sortable(i - 1u));
      ORDER(i) = inside ? (starts ? 2u * i + 1u : 0u) : 2u * i;
    }
  }
  SORT_SYNC();
  prefixMaxOrder();

  // Sort keys: the start of the pixel's piece, then its own key; a pixel
  // outside the spans is a piece of its own.
  const uint piece = max(uint(u.maxSpan), 2u);
  if (working()) {
    for (uint i = chunkBegin(); i < chunkEnd(); ++i) {
      if (i >= runLength) {
        KEY(i) = kPadding;
        ORDER(i) = i;
        continue;
      }
      const uint noted = ORDER(i);
      uint start = i;
      float key = 0.0;
      if ((noted & 1u) != 0u) {
        const uint span = noted >> 1u;
        const uint shift = hashU(uvec3(u.seed, runIndex, span)) % piece;
        start = max(span + ((i - span + shift) / piece) * piece, span + shift) - shift;
        key = floor(clamp(sortKey(colourAt(i).rgb), 0.0, 1.0) * (kKeySteps - 1.0) + 0.5);
      }
      KEY(i) = float(start) * kKeySteps + key;
      ORDER(i) = i;
    }
  }
  SORT_SYNC();

  // Bitonic sort of (key, place) pairs. Each thread owns blocks of
  // consecutive entries; strides shorter than a block pair entries of one
  // block, so those stages run without waiting for the other threads.
  uint block = 1u;
  while (block * 2u * threads <= sortEntries) block <<= 1u;
  for (uint k = 2u; k <= sortEntries; k <<= 1u) {
    uint j = k >> 1u;
    for (; j >= block; j >>= 1u) {
      if (working()) {
        for (uint pair = gl_LocalInvocationID.x; pair < sortEntries / 2u; pair += threads) {
          const uint a = 2u * j * (pair / j) + pair % j;
          compareAndSwap(a, a + j, (a & k) == 0u);
        }
      }
      SORT_SYNC();
    }
    if (j == 0u) continue;
    if (working()) {
      for (uint first = gl_LocalInvocationID.x * block; first < sortEntries; first += threads * block) {
        for (uint stride = j; stride > 0u; stride >>= 1u) {
          for (uint a = first; a < first + block; ++a) {
            if ((a & stride) == 0u) compareAndSwap(a, a + stride, (a & k) == 0u);
          }
        }
      }
    }
    SORT_SYNC();
  }

  if (!working()) return;
  const int radius = int(u.smoothRadius);
  const int step = max(1, radius / 16);
  for (uint i = chunkBegin(); i < chunkEnd() && i < runLength; ++i) {
    vec4 c = colourAt(ORDER(i));
    if (radius > 0) {
      const float piece = floor(KEY(i) / kKeySteps);
      vec3 sum = c.rgb;
      float n = 1.0;
      for (int d = -radius; d <= radius; d += step) {
        const int j = int(i) + d;
        if (d == 0 || j < 0 || j >= int(runLength)) continue;
        if (floor(KEY(uint(j)) / kKeySteps) != piece) continue;
        sum += colourAt(ORDER(uint(j))).rgb;
        n += 1.0;
      }
      c.rgb = sum / n;
    }
    const ivec2 at = pixelOf(i);
    if (all(lessThan(at, imageSize(outputPicture)))) imageStore(outputPicture, at, c);
  }
}

#endif
