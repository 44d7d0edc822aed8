// cameraCapture: the camcorder's sensor and head amplifier. The picture,
// reduced to the camera's resolution as it is read (footage_down.glsl), is
// multiplied by the source gain and the exposure the iris set (the meter),
// picks up its column's smear (stronger towards the readout at the bottom
// of the picture), retains some of the past pictures as a pickup tube does
// (lag: comet tails, worst in the dark), goes through the highlight knee of
// the sensor's white clip and gains shot noise, amplified by the gain. A
// look fixes the past pictures the lag reads and the reduction's grid as
// kCount = past + 8 × grid (footageDown's count).
// texture 0 source sampled
// texture 1 captured write
// texture 3 meter
// texture 4 columns
// texture 8 previous[7] sampled
// buffer 0 u CameraCaptureUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/footage.glsl"
#include "orvelune/noise.glsl"
#include "orvelune/history.glsl"
#include "orvelune/footage_down.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D captured;
layout(set = 0, binding = 3) uniform texture2D meter;
layout(set = 0, binding = 4) uniform texture2D columns;
OV_RECORD(CameraCaptureUniforms);

// A sensor's white clip with the soft knee of a camera's knee circuit.
vec3 knee(vec3 c) {
  const float k = 0.8;
  return mix(c, k + (1.0 - k) * (1.0 - exp(-(c - k) / (1.0 - k))), greaterThan(c, vec3(k)));
}

// The source's transfer, which a look fixes.
uint transfer() { return fixedTransfer(u.transfer); }

// The past pictures the lag reads and the reduction's grid, each where a
// look fixes it.
const int kPastCount = kCount % 8, kGrid = kCount / 8;
int pastCount() { return kPastCount != kAnyCount ? kPastCount : min(int(u.historyCount), 7); }

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.lowWidth) || p.y >= int(u.lowHeight)) OV_SKIP;
  const float exposure = texelFetch(sampler2D(meter, nearestClamp), ivec2(0), 0).b;
  const vec2 uv = (vec2(p) + 0.5) / vec2(u.lowWidth, u.lowHeight);
  const int row = pictureRow(p.y, int(u.lowHeight), u.rowZeroIsBottom);

  const vec3 seen = footprintMean(source, p, uvec2(u.sourceWidth, u.sourceHeight), uvec2(u.lowWidth, u.lowHeight), kGrid);
  vec3 c = max(decodeTransfer(seen, transfer()), 0.0) * exposure;

  if (featureOn(kCaptureLag) && u.lag > 0.0) {
    // The target's charge decays over frames, and slower where it is dark.
    const float dark = 1.0 - clamp(luma(c), 0.0, 1.0);
    const float keep = clamp(u.lag, 0.0, 1.0) * (0.55 + 0.45 * dark);
    vec3 sum = c;
    float total = 1.0, w = 1.0;
    for (int k = 0; k < pastCount(); ++k) {
      w *= keep;
      sum += w * max(decodeTransfer(pastPicture(k, uv), transfer()), 0.0) * exposure;
      total += w;
    }
    c = sum / total;
  }

  const float readout = 0.7 + 0.6 * (float(row) + 0.5) / float(u.lowHeight);
  // Without smear the columns' image is never written.
  if (featureOn(kCaptureSmear) && u.smear > 0.0) {
    c += readout * texelFetch(sampler2D(columns, nearestClamp), ivec2(p.x, 0), 0).rgb;
  }
  c = knee(c);

  if (featureOn(kCaptureGrain) && u.grain > 0.0) {
    const float sigma = 0.02 * u.grain * sqrt(max(exposure, 0.25)) * sqrt(luma(c) + 0.02);
    const uvec3 key = uvec3(noiseCell(ivec2(p.x, row)), u.frameIndex * 2u + 1u);
    c += sigma * (gaussianNoise(key) + 0.3 * vec3(gaussianNoise(key ^ uvec3(1u, 0u, 0u)), 0.0,
                                                  gaussianNoise(key ^ uvec3(2u, 0u, 0u))));
  }
  OV_STORE(captured, p, vec4(encodeTransfer(c, transfer()), 1.0));
}
