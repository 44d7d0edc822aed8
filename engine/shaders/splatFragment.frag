// splatFragment: the light of a chunk of beam steps at a pixel, for each
// step that reaches it. Adds up with its neighbours.
#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "orvelune/splat.glsl.h"
#include "orvelune/splat_light.glsl"

layout(location = 0) in vec2 place;
layout(location = 1) flat in vec4 steps[4 * kSplatChunk];
layout(location = 0) out vec4 light;

void main() {
  vec4 sum = vec4(0.0);
  [[unroll]] for (int j = 0; j < kSplatChunk; ++j) {
    addStepLight(place, steps[4 * j], steps[4 * j + 1], steps[4 * j + 2], steps[4 * j + 3], sum);
  }
  if (sum.a <= 0.0) discard;  // no step reaches this pixel
  light = sum;
}
