// The body of cellGlowBlur and cellGlowBlurAcross: one direction of the
// phosphor-cell glow's spread. Expects the kernel's bindings and kRun, the
// texels each thread blurs, to be declared.
#ifndef ORVELUNE_CELL_GLOW_BLUR_GLSL
#define ORVELUNE_CELL_GLOW_BLUR_GLSL

#include "orvelune/cell_glow.glsl"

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

// The weight of the texels n along either way: tap pair i's read at
// 2i + 1 + f weighs its nearer texel by 1 - f.
float tapWeight(int n) {
  const int i = (n - 1) >> 1;
  const float w = record.taps[i].weight;
  const float f = record.taps[i].offset - float(2 * i + 1);
  return n == 2 * i + 1 ? w * (1.0 - f) : w * f;
}

void main() {
  // The taps are read where they are used: a copy of all 256 would be an
  // array of each thread's own, which a software device keeps in scratch
  // memory.
  u.horizontal = record.horizontal;
  u.tapCount = record.tapCount;
  u.centerWeight = record.centerWeight;
  u.radius = record.radius;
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
  // An odd radius leaves the last pair's far texel a weight of nothing,
  // which is not read. Where the look fixes the reach (kCount) the tap loops
  // unroll, so that each tap is read from the record once for all lanes
  // instead of lane by lane inside a loop.
  const int reach = fixedCount(max(2 * count - 1, min(2 * count, int(u.radius))));
  // Each side in a loop of its own: a software device would run both sides
  // of a test on the direction.
  for (int j = 0; j < kRun; ++j) window[j] = centre[j];
  OV_UNROLL for (int n = 1; n <= reach; ++n) {
    for (int j = 0; j < kRun - 1; ++j) window[j] = window[j + 1];
    window[kRun - 1] = texel(p, n + kRun - 1);
    const float weight = tapWeight(n);
    for (int j = 0; j < kRun; ++j) sum[j] += weight * window[j];
  }
  for (int j = 0; j < kRun; ++j) window[j] = centre[j];
  OV_UNROLL for (int n = 1; n <= reach; ++n) {
    for (int j = kRun - 1; j > 0; --j) window[j] = window[j - 1];
    window[0] = texel(p, -n);
    const float weight = tapWeight(n);
    for (int j = 0; j < kRun; ++j) sum[j] += weight * window[j];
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

#endif
