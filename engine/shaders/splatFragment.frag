// splatFragment: the light of a chunk of beam steps at a pixel: for each
// step that reaches it, a Gaussian spot swept along its segment, the
// integral of the spot along the sweep (error functions), its colour running
// from one sample's to the next. Adds up with its neighbours.
#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "orvelune/splat.glsl.h"

layout(location = 0) in vec2 place;
layout(location = 1) flat in vec4 steps[4 * kSplatChunk];
layout(location = 0) out vec4 light;

// The error function within 3e-7 at a and at b, as erf(b) - erf(a), with
// no exponential and one division for both: a software device works out
// every step of a chunk in every fragment, whether the step reaches it or
// not, so the steps' arithmetic is most of the draw. Past 10 both are 1.
float erfDifference(float a, float b) {
  const vec2 x = min(abs(vec2(a, b)), 10.0);
  const vec2 p = 1.0 + x * (0.0705230784 + x * (0.0422820123 + x * (0.0092705272 +
                 x * (0.0001520143 + x * (0.0002765672 + x * 0.0000430638)))));
  vec2 r = p.yx * (1.0 / (p.x * p.y));
  r *= r;
  r *= r;
  r *= r;
  r *= r;
  const vec2 y = (1.0 - r) * sign(vec2(a, b));
  return y.y - y.x;
}

void main() {
  vec4 sum = vec4(0.0);
  [[unroll]] for (int j = 0; j < kSplatChunk; ++j) {
    const vec4 where = steps[4 * j], spot = steps[4 * j + 1], start = steps[4 * j + 2], end = steps[4 * j + 3];
    const float segment = spot.x, reach = spot.y, scale = spot.z;
    // Along and across the segment, from its start.
    const vec2 d = place - where.xy;
    const vec2 centre = vec2(dot(d, where.zw), dot(d, vec2(-where.w, where.z)));
    const bool reaches = reach > 0.0 && centre.x >= -reach && centre.x <= segment + reach && abs(centre.y) <= reach;
    // The spot's Gaussian across, and along a segment too short to sweep,
    // in one exponential.
    const bool sweeps = end.w > 0.0;
    const float spread = centre.y * centre.y + (sweeps ? 0.0 : centre.x * centre.x);
    const float spotLight = exp(-scale * scale * spread) * start.w;
    const float along = sweeps ? erfDifference(-centre.x * scale, (segment - centre.x) * scale) * end.w : -end.w;
    const float amount = reaches ? spotLight * along : 0.0;
    const float t = clamp(centre.x * spot.w, 0.0, 1.0);
    sum += vec4(mix(start.rgb, end.rgb, t) * amount, amount);
  }
  if (sum.a <= 0.0) discard;  // no step reaches this pixel
  light = sum;
}
