// The body of the glow blurs (glowBlur.comp, glowReduceBlur.comp): one
// direction of a separable Gaussian of sigmaTexels whose tail is eased to
// zero between three and four sigmas, so a tap past the radius never shows
// as a step. Taps beyond the picture count as black: light near the edge
// leaks out of the glass. With OV_GLOW_HALVED defined the blur runs on the
// input's grid halved, each texel the mean of the two by two it covers
// (black past the input), as glowReduce makes it.
// Each thread blurs kRun neighbouring texels along the blur (thread x, y
// starts at texel x * kRun, y across and x, y * kRun down): their taps at
// one offset are kRun neighbours, so each texel is loaded once and slides
// along, and every texel still sums its taps in the one-texel order.
// Expects inputPicture, outputPicture, `u` (GlowUniforms) and kRun.
#ifndef ORVELUNE_GLOW_BLUR_GLSL
#define ORVELUNE_GLOW_BLUR_GLSL

#include "walks.glsl"

ivec2 step;
int length;

#include "glow_grid.glsl"

// The texel `k` steps along from p, black past the picture.
vec3 texel(ivec2 p, int along, int k) {
  const int at = along + k;
  return at >= 0 && at < length ? halved(p + k * step) : vec3(0.0);
}

void main() {
  OV_READ_RECORD();
  const ivec2 g = ivec2(gl_GlobalInvocationID.xy);
  const bool across = u.horizontal != 0u;
  step = across ? ivec2(1, 0) : ivec2(0, 1);
  const ivec2 p = across ? ivec2(g.x * kRun, g.y) : ivec2(g.x, g.y * kRun);
  const ivec2 size = min(gridSize(), imageSize(outputPicture));
  if (any(greaterThanEqual(p, size))) return;
  const int along = across ? p.x : p.y;
  length = across ? gridSize().x : gridSize().y;
  const int radius = int(u.radius);
  vec3 centre[kRun], sum[kRun], window[kRun];
  for (int j = 0; j < kRun; ++j) {
    centre[j] = texel(p, along, j);
    sum[j] = centre[j];
  }
  // Outwards from the centre, each side's weights by recurrence; at offset
  // n the run's taps are the window, which slides one texel a step.
  const float inverse = 1.0 / u.sigmaTexels;
  float weights = 1.0;
  for (int dir = 1; dir >= -1; dir -= 2) {
    GaussianWalk walk = gaussianWalk(float(dir), u.sigmaTexels, float(dir));
    for (int j = 0; j < kRun; ++j) window[j] = centre[j];
    for (int n = 1; n <= radius; ++n) {
      const float t = clamp(float(n) * inverse - 3.0, 0.0, 1.0);
      const float w = nextWeight(walk) * (1.0 - t * t * (3.0 - 2.0 * t));
      weights += w;
      if (dir > 0) {
        for (int j = 0; j < kRun - 1; ++j) window[j] = window[j + 1];
        window[kRun - 1] = texel(p, along, n + kRun - 1);
      } else {
        for (int j = kRun - 1; j > 0; --j) window[j] = window[j - 1];
        window[0] = texel(p, along, -n);
      }
      for (int j = 0; j < kRun; ++j) sum[j] += w * window[j];
    }
  }
  const int end = across ? size.x : size.y;
  for (int j = 0; j < kRun; ++j) {
    if (along + j < end) imageStore(outputPicture, p + j * step, vec4(sum[j] / weights, 1.0));
  }
}

#endif
