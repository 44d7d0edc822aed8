// splatFragment: the light of a chunk of beam steps at a pixel: for each
// step that reaches it, a Gaussian spot swept along its segment, the
// integral of the spot along the sweep (error functions), its colour running
// from one sample's to the next. Adds up with its neighbours.
#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "orvelune/splat.glsl.h"

layout(location = 0) in vec2 place;
layout(location = 1) flat in float weight;
layout(location = 2) flat in vec4 steps[3 * kSplatChunk];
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
    const vec4 where = steps[3 * j], spot = steps[3 * j + 1], colours = steps[3 * j + 2];
    const float segment = spot.x, variance = spot.y;
    if (variance <= 0.0) continue;
    // Along and across the segment, from its start.
    const vec2 d = place - where.xy;
    const vec2 centre = vec2(dot(d, where.zw), dot(d, vec2(-where.w, where.z)));
    const float sigma = sqrt(variance);
    const float reach = 3.0 * sigma;
    if (centre.x < -reach || centre.x > segment + reach || abs(centre.y) > reach) continue;
    const vec3 colourFrom = vec3(spot.zw, colours.x), colourTo = colours.yzw;

    const float across = exp(-0.5 * centre.y * centre.y / variance) / (sigma * 2.5066283);
    float along;
    if (segment > 1e-3 * sigma) {
      const float k = 0.70710678 / sigma;
      along = 0.5 * (erfApprox((segment - centre.x) * k) - erfApprox(-centre.x * k)) / segment;
    } else {
      along = exp(-0.5 * centre.x * centre.x / variance) / (sigma * 2.5066283);
    }
    const vec3 colour = mix(colourFrom, colourTo, clamp(centre.x / max(segment, 1e-6), 0.0, 1.0));
    const float amount = weight * across * along;
    sum += vec4(colour * amount, amount);
  }
  if (sum.a <= 0.0) discard;  // no step reaches this pixel
  light = sum;
}
