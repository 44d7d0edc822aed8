// persistAccumulate: phosphor persistence. The glow a phosphor keeps after
// the beam has passed adds the newest frames, each weighted channel by
// channel (each phosphor fades at its own rate; a channel's weights sum to
// one, so a still picture keeps its level). The frames are loaded as
// images, and a look's pipeline fixes how many there are (kCount, which
// grows with the frames a movie has shown): a software device fetched each
// through a sampler from an array it indexed, with the weights, lane by lane.
// texture 0 frames[8] read
// texture 8 accumulated write
// buffer 0 u PersistUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D frames[8];
layout(set = 0, binding = 8) uniform writeonly image2D accumulated;
OV_RECORD(PersistUniforms);

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (any(greaterThanEqual(p, imageSize(accumulated)))) OV_SKIP;
  vec3 sum = vec3(0.0);
  const int n = fixedCount(int(min(u.frames, 8u)));
  // Each frame and its weights picked by a constant.
  OV_EACH_OF_RUN for (int i = 0; i < 8; ++i) {
    if (i < n) {
      const vec3 c = imageLoad(frames[i], min(p, imageSize(frames[i]) - 1)).rgb;
      sum += c * vec3(u.weights[4 * i], u.weights[4 * i + 1], u.weights[4 * i + 2]);
    }
  }
  OV_STORE(accumulated, p, vec4(sum, 1.0));
}
