// loopMix: one more trip round the loop cable. The picture of the trip
// before comes back delayed along the line by the cable (shiftSamples), in
// light rather than signal (invGamma), with its colour turned by the phase
// the loop adds (hue), and is mixed under the current picture by the loop
// gain, limited as an amplifier would clip it.
// texture 0 inputPicture
// texture 1 outputPicture write
// texture 7 previous sampled
// buffer 0 u LoopUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/sampling.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 7) uniform texture2D previous;
OV_RECORD(LoopUniforms);

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (any(greaterThanEqual(p, imageSize(outputPicture)))) OV_SKIP;
  const vec3 back = bilinearAt(previous, vec2(float(p.x) + 0.5 - u.shiftSamples, float(p.y) + 0.5)).rgb;
  const vec3 q = pow(max(back, 0.0), vec3(u.invGamma));
  const vec3 yiq = toYIQ(q);
  const vec2 turned = vec2(u.hueCos * yiq.y - u.hueSin * yiq.z, u.hueSin * yiq.y + u.hueCos * yiq.z);
  const vec3 returned = fromYIQ(vec3(yiq.x, turned));
  const vec3 c = texelFetch(sampler2D(inputPicture, nearestClamp), p, 0).rgb;
  const vec3 mixed = (1.0 - 0.5 * min(u.gain, 1.0)) * c + 0.5 * u.gain * returned;
  OV_STORE(outputPicture, p, vec4(clamp(mixed, -0.4, 1.8), 1.0));
}
