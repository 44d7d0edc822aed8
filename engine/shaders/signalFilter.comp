// signalFilter: the receiver's last stage before the tube. Each line is
// placed where its sync put it, low-pass filtered to the set's bandwidth
// (filterSigma, in grid samples) and peaked by the sharpness control on luma
// (crisp edges with bright halos). The clean picture returns above the
// clarity keyline, the per-line offsets of brightness, colour and tint apply,
// and colour noise joins at its own coarse grain. A look fixes the filter's
// reach (kCount).
// texture 0 inputPicture read
// texture 1 outputPicture write
// texture 6 lineInfo
// texture 7 clean
// buffer 0 u SignalUniforms
// buffer 2 lineMod float[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/line_info.glsl"

OV_RUN_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 6) uniform texture2D lineInfo;
layout(set = 0, binding = 7) uniform texture2D clean;
OV_RECORD(SignalUniforms);
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };

#include "orvelune/line_records.glsl"

// A sample of the line; outside the active line the signal is blanked.
vec3 tap(int x, int y) {
  if (x < 0 || x >= int(u.gridWidth)) return vec3(0.0);
  return imageLoad(inputPicture, ivec2(x, y)).rgb;
}

// Chroma noise: smooth along the line (the chroma channel's narrow band),
// new on every line and every frame.
vec2 chromaNoise(int x, int y) {
  const float cell = 4.0;
  const float at = float(x) / cell;
  const uint c0 = uint(floor(at));
  const float f = fract(at);
  vec2 n = vec2(0.0);
  for (uint i = 0u; i < 2u; ++i) {
    const uvec3 key = uvec3(c0 + i, uint(y), u.frameIndex);
    const vec2 v = vec2(hash01(key), hash01(key + uvec3(0u, 0u, 0x9e3779b9u))) - 0.5;
    n += v * (i == 0u ? 1.0 - f : f);
  }
  return n;
}

// The clean picture above the clarity keyline, the per-line offsets and
// colour noise, on the filtered colour c of sample p.
vec3 afterFilter(vec3 c, ivec2 p) {
  if (featureOn(kSignalClarity) && u.clarity > 0.0) {
    const vec3 cleanColour = texelFetch(sampler2D(clean, nearestClamp), p, 0).rgb;
    const float soft = 0.5 * u.claritySoft + 1e-4;
    const float key = smoothstep(u.clarityLine - soft, u.clarityLine + soft, luma(cleanColour));
    c = mix(c, cleanColour, u.clarity * key);
  }

  // Through YIQ only when something changes there: the round trip of the
  // video coefficients is not exact.
  const bool lineModulated = featureOn(kSignalLineMod) && u.lineMod != 0u;
  const bool chromaNoisy = featureOn(kSignalChromaNoise) && u.chromaNoise > 0.0;
  if (lineModulated || chromaNoisy) {
    vec3 yiq = toYIQ(c);
    if (lineModulated) {
      yiq.x += lineOffset(p.y, kLineBrightness);
      const float saturation = max(u.saturation, 1e-3);
      yiq.yz *= max(saturation + lineOffset(p.y, kLineSaturation), 0.0) / saturation;
      const float turn = radians(lineOffset(p.y, kLineHue));
      yiq.yz = mat2(cos(turn), sin(turn), -sin(turn), cos(turn)) * yiq.yz;
    }
    if (chromaNoisy) yiq.yz += 0.25 * u.chromaNoise * chromaNoise(p.x, p.y);
    c = fromYIQ(yiq);
  }
  return c;
}

// Samples a thread filters side by side along its line. The line's shift is
// the same for all of them, so the weights of one are those of the one
// before a tap later, and each tap is read once for all.
const int kRun = kFilterRun;
const int kMostTaps = 98;  // 2 × the largest reach + 2

void main() {
  OV_READ_RECORD();
  const int x0 = int(gl_GlobalInvocationID.x) * kRun, y = int(gl_GlobalInvocationID.y);
  if (x0 >= int(u.gridWidth) || y >= int(u.gridHeight)) return;

  // A line modulator on the horizontal hold moves each line as far as the
  // hold's steady phase error would (its drift times a typical lag).
  const float shift = featureOn(kSignalSync) && u.syncOn != 0u
      ? lineShift(lineInfo, y) + 0.032 * lineOffset(y, kLineHHold) : 0.0;
  const float centre = float(x0) - shift * float(u.gridWidth);
  const float sigma = max(u.filterSigma, 0.05);
  // The peaking control compares the band-limited line with a softer copy,
  // of which only the luma counts.
  const float wide = max(2.5 * sigma, 1.2);
  const int reach = fixedCount(min(int(ceil(3.0 * (u.sharpness > 0.0 ? wide : sigma))), 48));
  const int first = int(floor(centre)) - reach, taps = 2 * reach + 2;
  float narrow[kMostTaps], soft[kMostTaps];
  float narrowWeight = 0.0, wideWeight = 0.0;
  OV_UNROLL for (int n = 0; n < taps; ++n) {
    const float d = float(first + n) - centre;
    narrow[n] = exp(-0.5 * d * d / (sigma * sigma));
    soft[n] = exp(-0.5 * d * d / (wide * wide));
    narrowWeight += narrow[n];
    wideWeight += soft[n];
  }
  // lagN[k], lagW[k]: sample k's weights for the tap at hand (none outside
  // its window).
  float lagN[kRun], lagW[kRun], wideSum[kRun];
  vec3 narrowSum[kRun];
  for (int k = 0; k < kRun; ++k) {
    lagN[k] = lagW[k] = wideSum[k] = 0.0;
    narrowSum[k] = vec3(0.0);
  }
  OV_UNROLL for (int n = 0; n < taps + kRun - 1; ++n) {
    for (int k = kRun - 1; k > 0; --k) {
      lagN[k] = lagN[k - 1];
      lagW[k] = lagW[k - 1];
    }
    lagN[0] = n < taps ? narrow[n] : 0.0;
    lagW[0] = n < taps ? soft[n] : 0.0;
    const vec3 s = tap(first + n, y);
    const float l = luma(s);
    for (int k = 0; k < kRun; ++k) {
      narrowSum[k] += lagN[k] * s;
      wideSum[k] += lagW[k] * l;
    }
  }

  const int count = min(kRun, int(u.gridWidth) - x0);
  for (int k = 0; k < count; ++k) {
    const ivec2 p = ivec2(x0 + k, y);
    vec3 c = narrowSum[k] / max(narrowWeight, 1e-6);
    if (featureOn(kSignalPeaking) && u.sharpness > 0.0) {
      c += u.sharpness * (luma(c) - wideSum[k] / max(wideWeight, 1e-6));
    }
    imageStore(outputPicture, p, vec4(afterFilter(c, p), 1.0));
  }
}
