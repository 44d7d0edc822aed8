// cameraMeterExposure: the camcorder's auto exposure. It meters the light of
// the picture after the source gain, weighted to the centre and the lower
// part of the frame (a camera ignores the sky), and averages that reading
// over its memory of past frames, newest counting most, so the iris follows
// a change of scene late, the way a real camera hunts. One threadgroup of
// 128 threads writes the 1 × 1 meter:
//   r  exposure the iris sets (1 = none; autoExposure blends it in)
//   g  the metered light of this frame
//   b  everything the picture is multiplied by: gain × exposure
// texture 0 source sampled
// texture 1 meter write
// texture 8 previous[7] sampled
// buffer 0 u CameraCaptureUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/history.glsl"

OV_THREADGROUP(128, 1, 1)

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D meter;
OV_RECORD(CameraCaptureUniforms);

const int kThreads = 128;
const ivec2 kSamples = ivec2(32, 24);
shared vec2 partial[kThreads];

vec3 frameAt(int k, vec2 uv) {
  return k == 0 ? textureLod(sampler2D(source, linearClamp), uv, 0.0).rgb : pastPicture(k - 1, uv);
}

// Metered light of frame k: weighted mean of this thread's share of samples.
vec2 meterShare(int k, int thread) {
  vec2 sum = vec2(0.0);
  for (int i = thread; i < kSamples.x * kSamples.y; i += kThreads) {
    const vec2 at = (vec2(i % kSamples.x, i / kSamples.x) + 0.5) / vec2(kSamples);
    const vec2 d = (at - vec2(0.5, 0.6)) / vec2(0.5, 0.6);
    const float w = exp(-1.2 * dot(d, d));
    const vec2 uv = vec2(at.x, u.rowZeroIsBottom != 0u ? 1.0 - at.y : at.y);
    sum += vec2(w * luma(max(decodeTransfer(frameAt(k, uv), u.transfer), 0.0)), w);
  }
  return sum;
}

void main() {
  OV_READ_RECORD();
  const int thread = int(gl_LocalInvocationID.x);
  const int memory = max(int(round(u.exposureMemory)), 1);
  const int frames = 1 + min(min(int(u.historyCount), 7), memory - 1);
  float reading = 0.0, weights = 0.0, current = 0.0;
  for (int k = 0; k < frames; ++k) {
    partial[thread] = meterShare(k, thread);
    barrier();
    for (int stride = kThreads / 2; stride > 0; stride /= 2) {
      if (thread < stride) partial[thread] += partial[thread + stride];
      barrier();
    }
    const float light = u.gain * partial[0].x / max(partial[0].y, 1e-6);
    barrier();
    const float w = float(frames - k);
    reading += w * light;
    weights += w;
    if (k == 0) current = light;
  }
  if (thread != 0) return;
  // The iris opens or closes to bring the metered light to mid-grey, within
  // four stops either way.
  const float iris = clamp(0.18 / max(reading / weights, 1e-5), 1.0 / 16.0, 16.0);
  const float exposure = pow(iris, clamp(u.autoExposure, 0.0, 1.0));
  imageStore(meter, ivec2(0), vec4(exposure, current, u.gain * exposure, 1.0));
}
