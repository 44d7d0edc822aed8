// footageFocus: the recording camera's lens slightly out of focus, before
// the camera sharpens what it recorded (so the sharpening rings around the
// soft edges, as on a cheap camcorder). Each thread writes kFocusRun pixels
// side by side along a row.
//
// A look may fix the reach of the disc as kCount = floor(radius) + 1
// texels. Every texel's spiral of filtered taps then falls on the same
// fractions of its neighbours, so the group first adds the taps up into one
// weight per neighbour, and each thread then reads the neighbours of its
// run once instead of filtering every tap of every pixel, loading them from
// the same picture as an image (lowTexels), which a software device loads
// more cheaply than it fetches texels.
// texture 0 low
// texture 1 focused write
// texture 2 lowTexels read
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/footage.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D low;
layout(set = 0, binding = 1) uniform writeonly image2D focused;
layout(set = 0, binding = 2, rgba32f) uniform readonly image2D lowTexels;
OV_RECORD(FootageUniforms);

const int kMaxReach = 4;
shared vec2 tapOffset[kDefocusTaps];
shared float neighbourWeight[(2 * kMaxReach + 1) * (2 * kMaxReach + 1)];

// Weight of the neighbour `d` texels away along one axis in a bilinear tap
// at offset `o`.
float tapWeight(int d, float o) {
  const float f = floor(o);
  const float t = o - f;
  return d == int(f) ? 1.0 - t : d == int(f) + 1 ? t : 0.0;
}

void main() {
  OV_READ_RECORD();
  const bool counted = kCount != kAnyCount;
  const int reach = clamp(kCount, 0, kMaxReach);
  const int span = 2 * reach + 1;
  if (counted) {
    const uint threads = gl_WorkGroupSize.x * gl_WorkGroupSize.y * gl_WorkGroupSize.z;
    const uint self = gl_LocalInvocationIndex;
    for (uint i = self; i < kDefocusTaps; i += threads) tapOffset[i] = defocusTap(int(i), u.focusPx);
    barrier();
    for (uint e = self; e < span * span; e += threads) {
      const ivec2 d = ivec2(int(e) % span, int(e) / span) - reach;
      float w = 0.0;
      for (int i = 0; i < kDefocusTaps; ++i) {
        w += tapWeight(d.x, tapOffset[i].x) * tapWeight(d.y, tapOffset[i].y);
      }
      neighbourWeight[e] = w / float(kDefocusTaps);
    }
    barrier();
  }
  const ivec2 first = ivec2(gl_GlobalInvocationID.x * kFocusRun, gl_GlobalInvocationID.y);
  if (first.x >= int(u.lowWidth) || first.y >= int(u.lowHeight)) return;
  if (!counted) {
    for (int k = 0; k < kFocusRun && first.x + k < int(u.lowWidth); ++k) {
      const ivec2 p = first + ivec2(k, 0);
      imageStore(focused, p, vec4(defocus(low, p, u.focusPx), 1.0));
    }
    return;
  }
  const ivec2 last = imageSize(lowTexels) - 1;
  vec3 sum[kFocusRun];
  OV_EACH_OF_RUN for (int k = 0; k < kFocusRun; ++k) sum[k] = vec3(0.0);
  for (int j = 0; j < span; ++j) {
    const int y = clamp(first.y + j - reach, 0, last.y);
    vec3 row[kFocusRun + 2 * kMaxReach];
    OV_EACH_OF_RUN for (int i = 0; i < kFocusRun + span - 1; ++i) {
      row[i] = imageLoad(lowTexels, ivec2(clamp(first.x + i - reach, 0, last.x), y)).rgb;
    }
    OV_EACH_OF_RUN for (int k = 0; k < kFocusRun; ++k) {
      OV_EACH_OF_RUN for (int i = 0; i < span; ++i) sum[k] += neighbourWeight[j * span + i] * row[k + i];
    }
  }
  OV_EACH_OF_RUN for (int k = 0; k < kFocusRun; ++k) {
    if (first.x + k < int(u.lowWidth)) imageStore(focused, first + ivec2(k, 0), vec4(sum[k], 1.0));
  }
}
