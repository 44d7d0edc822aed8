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

float erfApprox(float x) {
  const float t = 1.0 / (1.0 + 0.3275911 * abs(x));
  const float y = 1.0 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 +
                  t * (-1.453152027 + t * 1.061405429)))) * exp(-x * x);
  return x < 0.0 ? -y : y;
}

void main() {
  vec4 sum = vec4(0.0);
  [[unroll]] for (int j = 0; j < kSplatChunk; ++j) {
    const vec4 where = steps[4 * j], spot = steps[4 * j + 1], start = steps[4 * j + 2], end = steps[4 * j + 3];
    const float segment = spot.x, reach = spot.y;
    if (reach <= 0.0) continue;
    // Along and across the segment, from its start.
    const vec2 d = place - where.xy;
    const vec2 centre = vec2(dot(d, where.zw), dot(d, vec2(-where.w, where.z)));
    if (centre.x < -reach || centre.x > segment + reach || abs(centre.y) > reach) continue;
    const float across = exp(spot.w * centre.y * centre.y) * start.w;
    float along, t;
    if (end.w > 0.0) {
      along = (erfApprox((segment - centre.x) * spot.z) - erfApprox(-centre.x * spot.z)) * end.w;
      t = 2.0 * centre.x * end.w;
    } else {
      along = -exp(spot.w * centre.x * centre.x) * end.w;
      t = centre.x / max(segment, 1e-6);
    }
    const float amount = across * along;
    sum += vec4(mix(start.rgb, end.rgb, clamp(t, 0.0, 1.0)) * amount, amount);
  }
  if (sum.a <= 0.0) discard;  // no step reaches this pixel
  light = sum;
}
