// cellGlowBlur: one direction of the phosphor-cell glow's spread: a tight
// core with a faint wide skirt. The plan lays its taps in pairs, tap i
// between texels 2i + 1 and 2i + 2, weighted at their weighted centre as
// one linearly filtered read would take them; here each texel's own weight
// is taken back from that, and each thread blurs kRun neighbouring texels
// along the blur (thread x, y starts at texel x * kRun, y across and x,
// y * kRun down), so each texel is loaded once and slides along. Reads
// past the picture take its edge, as linearClamp would.
// The first pass may read the emission and shed each cell's share of its
// light as it loads it (as cellGlowSource would), the last give the spread
// back to the emission as it stores it (as cellGlowComposite would), so
// that neither picture is written and read back: the pipeline's paths, or
// the share record's flags, say which.
// texture 0 inputPicture read
// texture 1 outputPicture write
// texture 13 emission read
// buffer 0 u CellGlowUniforms
// buffer 1 origin uvec2[]
// buffer 3 share CellGlowShare
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba16f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 13, rgba16f) uniform readonly image2D emission;
OV_RECORD(CellGlowUniforms);
// The area's corner, and its size when given: dispatches cover whole
// work-groups.
layout(std430, set = 0, binding = 33) readonly buffer Origin {
  uvec2 origin;
  uvec2 extent[];
};

// The cells' glow strength, and whether to shed or give it where the
// pipeline leaves that open.
layout(std430, set = 0, binding = 35) readonly buffer Share {
  float cellGlow;
  uint shed;
  uint give;
};

#include "orvelune/cell_glow.glsl"

const int kRun = 8;

ivec2 step;
int along;
int last;
bool shedding;
float glow;

// The texel `k` steps along the blur from p.
vec3 texel(ivec2 p, int k) {
  const vec4 t = imageLoad(inputPicture, p + (clamp(along + k, 0, last) - along) * step);
  if (!shedding) return t.rgb;
  return max(t.rgb, 0.0) * t.a * cellShare(t.rgb, glow);
}

void main() {
  // The taps are read where they are used: a copy of all 256 would be an
  // array of each thread's own, which a software device keeps in scratch
  // memory.
  u.horizontal = record.horizontal;
  u.tapCount = record.tapCount;
  u.centerWeight = record.centerWeight;
  glow = cellGlow;
  shedding = pathOn(kCellGlowShed, kCellGlowRead, shed != 0u);
  const bool giving = pathOn(kCellGlowGive, kCellGlowKeep, give != 0u);
  const bool across = u.horizontal != 0u;
  step = across ? ivec2(1, 0) : ivec2(0, 1);
  const uvec2 g = gl_GlobalInvocationID.xy;
  const uvec2 first = across ? uvec2(g.x * uint(kRun), g.y) : uvec2(g.x, g.y * uint(kRun));
  const bool bounded = extent.length() > 0;
  if (bounded && any(greaterThanEqual(first, extent[0]))) return;
  const ivec2 p = ivec2(origin + first);
  const ivec2 size = imageSize(outputPicture);
  if (any(greaterThanEqual(p, size))) return;
  const ivec2 inputSize = imageSize(inputPicture);
  along = across ? p.x : p.y;
  last = (across ? inputSize.x : inputSize.y) - 1;
  int end = across ? size.x : size.y;
  if (bounded) end = min(end, int(across ? origin.x + extent[0].x : origin.y + extent[0].y));

  vec3 centre[kRun], sum[kRun], window[kRun];
  for (int j = 0; j < kRun; ++j) {
    centre[j] = texel(p, j);
    sum[j] = u.centerWeight * centre[j];
  }
  const int count = int(min(u.tapCount, 256u));
  for (int dir = 1; dir >= -1; dir -= 2) {
    for (int j = 0; j < kRun; ++j) window[j] = centre[j];
    for (int i = 0; i < count; ++i) {
      // The pair's read at 2i + 1 + f weighs its nearer texel by 1 - f.
      const float w = record.taps[i].weight;
      const float f = record.taps[i].offset - float(2 * i + 1);
      for (int n = 2 * i + 1; n <= 2 * i + 2; ++n) {
        const float weight = n == 2 * i + 1 ? w * (1.0 - f) : w * f;
        if (dir > 0) {
          for (int j = 0; j < kRun - 1; ++j) window[j] = window[j + 1];
          window[kRun - 1] = texel(p, n + kRun - 1);
        } else {
          for (int j = kRun - 1; j > 0; --j) window[j] = window[j - 1];
          window[0] = texel(p, -n);
        }
        for (int j = 0; j < kRun; ++j) sum[j] += weight * window[j];
      }
    }
  }
  for (int j = 0; j < kRun; ++j) {
    if (along + j >= end) continue;
    const ivec2 q = p + j * step;
    if (giving) {
      // The cell keeps what it did not shed and receives the spread.
      const vec4 e = imageLoad(emission, q);
      const vec3 rgb = e.rgb + sum[j] - cellShare(e.rgb, glow) * e.a * max(e.rgb, 0.0);
      imageStore(outputPicture, q, vec4(rgb, e.a));
    } else {
      imageStore(outputPicture, q, vec4(sum[j], 1.0));
    }
  }
}
