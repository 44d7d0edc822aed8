// persistAccumulate: phosphor persistence. The glow a phosphor keeps after
// the beam has passed adds the newest frames, each weighted channel by
// channel (each phosphor fades at its own rate; a channel's weights sum to
// one, so a still picture keeps its level).
// texture 0 frames[8] read
// texture 8 accumulated write
// buffer 0 u PersistUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D frames[8];
layout(set = 0, binding = 8) uniform writeonly image2D accumulated;
OV_RECORD(PersistUniforms);

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (any(greaterThanEqual(p, imageSize(accumulated)))) OV_SKIP;
  vec3 sum = vec3(0.0);
  const uint n = min(u.frames, 8u);
  for (uint i = 0u; i < n; ++i) {
    const ivec2 size = textureSize(sampler2D(frames[i], nearestClamp), 0);
    const vec3 c = texelFetch(sampler2D(frames[i], nearestClamp), min(p, size - 1), 0).rgb;
    sum += c * vec3(u.weights[4u * i], u.weights[4u * i + 1u], u.weights[4u * i + 2u]);
  }
  OV_STORE(accumulated, p, vec4(sum, 1.0));
}
