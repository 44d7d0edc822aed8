// The body of the strip glow blurs (glowBlurStrip.comp,
// glowReduceBlurStrip.comp): both directions of the separable glow blur
// (orvelune/glow_blur.glsl) in one pass. Each group takes a strip of kRun
// columns the whole height of the grid: its threads blur the strip's rows
// across into shared memory, then its columns down, so that neither the
// picture between the two directions nor a second dispatch is paid for.
// Every texel sums its taps as the two one-direction passes do, in the same
// order. With OV_GLOW_HALVED defined the blur runs on the input's grid
// halved, as glowReduceBlur does. With OV_GLOW_PAIR defined a second blur
// of the same input runs beside the first, its strips the groups after the
// first's, into secondPicture: one dispatch instead of two, and twice the
// groups to share among a software device's threads.
// Expects inputPicture, outputPicture, `u` (GlowUniforms, across) and
// `downRecord` (GlowUniforms, down); with OV_GLOW_PAIR also secondPicture,
// secondAcross and secondDown.
#ifndef ORVELUNE_GLOW_STRIP_GLSL
#define ORVELUNE_GLOW_STRIP_GLSL

#include "walks.glsl"

const int kRun = 8;
// The tallest grid a strip holds: the glass grid and the bloom's of radius
// 0.05 and wider, in 30 KB of shared memory; the engine blurs taller grids
// in two passes.
const int kStripRows = 320;
const int kThreads = 64;

OV_THREADGROUP(8, 8, 1)

shared vec3 strip[kStripRows][kRun];

#include "glow_grid.glsl"

// The grid's texel `k` along row y from column x, black past the grid.
vec3 acrossTexel(int x, int y, int width, int k) {
  const int at = x + k;
  return at >= 0 && at < width ? halved(ivec2(at, y)) : vec3(0.0);
}

// The strip's texel `k` down column c from row y, black past the grid.
vec3 downTexel(int c, int y, int height, int k) {
  const int at = y + k;
  return at >= 0 && at < height ? strip[at][c] : vec3(0.0);
}

// One direction of the blur over a run of kRun texels from `along` (see
// glow_blur.glsl), each tap read through TEXEL(k).
#define OV_GLOW_RUN(r, TEXEL, result)                                        \
  {                                                                          \
    vec3 centre[kRun], sum[kRun], window[kRun];                              \
    OV_EACH_OF_RUN for (int j = 0; j < kRun; ++j) {                          \
      centre[j] = TEXEL(j);                                                  \
      sum[j] = centre[j];                                                    \
    }                                                                        \
    const int radius = int(r.radius);                                        \
    const float inverse = 1.0 / r.sigmaTexels;                               \
    float weights = 1.0;                                                     \
    for (int dir = 1; dir >= -1; dir -= 2) {                                 \
      GaussianWalk walk = gaussianWalk(float(dir), r.sigmaTexels, float(dir)); \
      OV_EACH_OF_RUN for (int j = 0; j < kRun; ++j) window[j] = centre[j];   \
      for (int n = 1; n <= radius; ++n) {                                    \
        const float t = clamp(float(n) * inverse - 3.0, 0.0, 1.0);           \
        const float w = nextWeight(walk) * (1.0 - t * t * (3.0 - 2.0 * t));  \
        weights += w;                                                        \
        if (dir > 0) {                                                       \
          OV_EACH_OF_RUN for (int j = 0; j < kRun - 1; ++j) window[j] = window[j + 1]; \
          window[kRun - 1] = TEXEL(n + kRun - 1);                            \
        } else {                                                             \
          OV_EACH_OF_RUN for (int j = kRun - 1; j > 0; --j) window[j] = window[j - 1]; \
          window[0] = TEXEL(-n);                                             \
        }                                                                    \
        OV_EACH_OF_RUN for (int j = 0; j < kRun; ++j) sum[j] += w * window[j]; \
      }                                                                      \
    }                                                                        \
    OV_EACH_OF_RUN for (int j = 0; j < kRun; ++j) result[j] = sum[j] / weights; \
  }

void main() {
  OV_READ_RECORD();
  GlowUniforms across = u, down = downRecord;
  const ivec2 grid = gridSize();
  const ivec2 size = min(grid, imageSize(outputPicture));
  int group = int(gl_WorkGroupID.x);
#ifdef OV_GLOW_PAIR
  const int strips = (grid.x + kRun - 1) / kRun;
  const bool second = group >= strips;
  const GlowUniforms pairedAcross = secondAcross, pairedDown = secondDown;
  across = second ? pairedAcross : across;
  down = second ? pairedDown : down;
  group -= second ? strips : 0;
#endif
  const int x0 = group * kRun;
  const int thread = int(gl_LocalInvocationIndex);
  // Across: a thread a row of the strip.
  for (int y = thread; y < grid.y; y += kThreads) {
    vec3 result[kRun];
#define OV_ACROSS(k) acrossTexel(x0, y, grid.x, k)
    OV_GLOW_RUN(across, OV_ACROSS, result)
#undef OV_ACROSS
    OV_EACH_OF_RUN for (int j = 0; j < kRun; ++j) strip[y][j] = result[j];
  }
  memoryBarrierShared();
  barrier();
  // Down: a thread a run of kRun rows of one of the strip's columns.
  const int c = int(gl_LocalInvocationID.x);
  const int x = x0 + c;
  if (x >= size.x) return;
  for (int y = kRun * int(gl_LocalInvocationID.y); y < size.y; y += kThreads) {
    vec3 result[kRun];
#define OV_DOWN(k) downTexel(c, y, grid.y, k)
    OV_GLOW_RUN(down, OV_DOWN, result)
#undef OV_DOWN
    OV_EACH_OF_RUN for (int j = 0; j < kRun; ++j) {
      if (y + j >= size.y) continue;
#ifdef OV_GLOW_PAIR
      if (second) {
        imageStore(secondPicture, ivec2(x, y + j), vec4(result[j], 1.0));
        continue;
      }
#endif
      imageStore(outputPicture, ivec2(x, y + j), vec4(result[j], 1.0));
    }
  }
}

#endif
