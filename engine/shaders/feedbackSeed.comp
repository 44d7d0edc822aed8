// feedbackSeed: what of a picture enters a keyed loop: the colours the key
// selects, the rest black (a keyer cutting the picture before the camera).
// texture 0 source read
// texture 1 seeded write
// buffer 0 u FeedbackUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D seeded;
OV_RECORD(FeedbackUniforms);

#include "orvelune/feedback.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(p, imageSize(seeded)))) return;
  const ivec2 size = textureSize(sampler2D(source, nearestClamp), 0);
  const vec3 c = texelFetch(sampler2D(source, nearestClamp), min(p, size - 1), 0).rgb;
  imageStore(seeded, p, vec4(c * keyMatte(c), 1.0));
}
