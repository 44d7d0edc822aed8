// bloomCombine: the widening glow levels summed with their weights. A level
// on a grid a whole factor smaller is read between its texels. Each thread
// sums a run of kRun texels along a row. Where the look fixes how the run
// reads a level (kCount: two bits a level, a's lowest), 1 reads the level's
// own texels, the output's size, and 2 or 3 read between the texels of a
// grid two or four times narrower, each of the few texels the run falls
// between loaded once instead of four for every texel of the output; 0
// reads each texel of the output from its own four loads.
// texture 1 outputPicture write
// texture 10 a read
// texture 11 b read
// texture 12 c read
// texture 14 d read
// buffer 0 u BloomUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_RUN_THREADGROUP

const int kRun = 8;

layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 10, rgba32f) uniform readonly image2D a;
layout(set = 0, binding = 11, rgba32f) uniform readonly image2D b;
layout(set = 0, binding = 12, rgba32f) uniform readonly image2D c;
layout(set = 0, binding = 14, rgba32f) uniform readonly image2D d;
OV_RECORD(BloomUniforms);

// How the run reads level `level` (kCount's two bits for it).
int reading(int level) { return kCount == kAnyCount ? 0 : (kCount >> (2 * level)) & 3; }

// Level `image` at the run from p, weighed and added to sum (set on the
// first). A level a whole factor smaller is read where each output texel's
// centre falls on it, between its texels with clamped edges, from image
// loads: a software device does those faster than filtered samples. With a
// factor of two or four along the run, which starts at a multiple of kRun,
// each texel falls at the same place between the same of the run's few
// columns wherever the run lies, and every texel sums as from its own four
// loads.
#define OV_LEVEL(name, image, level)                                          \
  void name(ivec2 p, vec2 outSize, float weight, inout vec3 sum[kRun]) {     \
    const ivec2 size = imageSize(image), last = size - 1;                    \
    const int how = reading(level);                                          \
    if (how == 1 || (how == 0 && vec2(size) == outSize)) {                   \
      OV_EACH_OF_RUN for (int j = 0; j < kRun; ++j) {                        \
        const vec3 t = imageLoad(image, min(p + ivec2(j, 0), last)).rgb;     \
        sum[j] = level == 0 ? weight * t : sum[j] + weight * t;              \
      }                                                                      \
      return;                                                                \
    }                                                                        \
    const vec2 factor = round(outSize / vec2(size));                         \
    const float atY = (float(p.y) + 0.5) / factor.y - 0.5;                   \
    const float baseY = floor(atY);                                          \
    const float fy = atY - baseY;                                            \
    const int r0 = clamp(int(baseY), 0, last.y), r1 = clamp(int(baseY) + 1, 0, last.y); \
    if (how >= 2) {                                                          \
      const int f = how == 2 ? 2 : 4;                                        \
      /* The run's columns: from the one left of its first texel's. */       \
      const int first = p.x / f - 1;                                         \
      vec3 top[kRun / 2 + 2], bottom[kRun / 2 + 2];                          \
      OV_EACH_OF_RUN for (int k = 0; k < kRun / f + 2; ++k) {                \
        const int x = clamp(first + k, 0, last.x);                           \
        top[k] = imageLoad(image, ivec2(x, r0)).rgb;                         \
        bottom[k] = imageLoad(image, ivec2(x, r1)).rgb;                      \
      }                                                                      \
      OV_EACH_OF_RUN for (int j = 0; j < kRun; ++j) {                        \
        const float at = (float(j) + 0.5) / float(f) - 0.5;                  \
        const float base = floor(at);                                        \
        const float fx = at - base;                                          \
        const int k = int(base) + 1;                                         \
        const vec3 t = mix(mix(top[k], top[k + 1], fx), mix(bottom[k], bottom[k + 1], fx), fy); \
        sum[j] = level == 0 ? weight * t : sum[j] + weight * t;              \
      }                                                                      \
      return;                                                                \
    }                                                                        \
    OV_EACH_OF_RUN for (int j = 0; j < kRun; ++j) {                          \
      const float at = (float(p.x + j) + 0.5) / factor.x - 0.5;              \
      const float base = floor(at);                                          \
      const float fx = at - base;                                            \
      const int i = int(base);                                               \
      const vec3 t00 = imageLoad(image, ivec2(clamp(i, 0, last.x), r0)).rgb;     \
      const vec3 t10 = imageLoad(image, ivec2(clamp(i + 1, 0, last.x), r0)).rgb; \
      const vec3 t01 = imageLoad(image, ivec2(clamp(i, 0, last.x), r1)).rgb;     \
      const vec3 t11 = imageLoad(image, ivec2(clamp(i + 1, 0, last.x), r1)).rgb; \
      const vec3 t = mix(mix(t00, t10, fx), mix(t01, t11, fx), fy);          \
      sum[j] = level == 0 ? weight * t : sum[j] + weight * t;                \
    }                                                                        \
  }

OV_LEVEL(levelA, a, 0)
OV_LEVEL(levelB, b, 1)
OV_LEVEL(levelC, c, 2)
OV_LEVEL(levelD, d, 3)

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.x * uint(kRun), gl_GlobalInvocationID.y);
  const ivec2 outSize = imageSize(outputPicture);
  if (any(greaterThanEqual(p, outSize))) return;
  const vec2 s = vec2(outSize);
  vec3 sum[kRun];
  levelA(p, s, u.weightA, sum);
  levelB(p, s, u.weightB, sum);
  levelC(p, s, u.weightC, sum);
  levelD(p, s, u.weightD, sum);
  for (int j = 0; j < kRun; ++j) {
    if (p.x + j < outSize.x) imageStore(outputPicture, p + ivec2(j, 0), vec4(sum[j], 1.0));
  }
}
