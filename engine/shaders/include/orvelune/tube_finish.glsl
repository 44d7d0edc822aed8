// From the light leaving the glass to the finished picture: exposure,
// highlight rolloff, the source's transfer, the output grade, the black
// level, the look's intensity against the source and dither. Expects the
// tube record as `u`, the source picture as `source`, and tube_face.glsl and
// colour.glsl included before.
#ifndef ORVELUNE_TUBE_FINISH_GLSL
#define ORVELUNE_TUBE_FINISH_GLSL

#include "features.glsl.h"

// Highlights above `knee` ease towards 1 instead of clipping.
vec3 shoulder(vec3 c, float knee) {
  const vec3 over = max(c - knee, 0.0) / (1.0 - knee);
  return mix(c, knee + (1.0 - knee) * (1.0 - exp(-over)), step(knee, c));
}

vec3 grade(vec3 c) {
  c += u.outLift * (1.0 - c);
  c = pow(max(c, 0.0), vec3(u.outGammaInv)) * u.outGain;
  c = (c - 0.5) * u.outContrast + 0.5;
  c = mix(vec3(luma(c)), c, u.outSaturation);
  c *= vec3(1.0 + 0.12 * u.outTemperature - 0.05 * u.outTint, 1.0 + 0.1 * u.outTint,
            1.0 - 0.12 * u.outTemperature - 0.05 * u.outTint);
  if (featureOn(kTubeSoftClipHigh) && u.outSoftClipHigh > 0.0) {
    const float knee = 1.0 - 0.5 * u.outSoftClipHigh;
    c = mix(c, knee + (1.0 - knee) * tanh((c - knee) / (1.0 - knee)), step(knee, c));
  }
  if (featureOn(kTubeSoftClipLow) && u.outSoftClipLow > 0.0) {
    // A toe instead of a hard clip at black.
    const float knee = 0.1 * u.outSoftClipLow;
    c = mix(knee * exp((c - knee) / knee), c, step(knee, c));
  }
  return c;
}

// Linear light to the picture's own values, before the source mix.
vec3 develop(vec3 light) {
  vec3 c = max(light * u.exposureGain, 0.0);
  if (featureOn(kTubeRolloff) && u.rolloff > 0.0) c = shoulder(c, 1.0 - 0.75 * u.rolloff);
  c = encodeTransfer(c, fixedTransfer(u.transfer));
  if (featureOn(kTubeGrade) && u.gradeOn != 0u) c = grade(c);
  return c * (1.0 - u.blackLevel) + u.blackLevel;
}

// The look at less than full intensity shows the source through it.
vec3 mixWithSource(vec3 c, uvec2 pixel) {
  if (!featureOn(kTubeMixSource) || u.mixSource == 0u) return c;
  const vec2 centre = vec2(pixel) + 0.5;
  const vec3 original = texture(sampler2D(source, linearClamp), centre / outputSize()).rgb;
  return mix(original, c, u.intensity);
}

// Triangular noise of one quantisation step keeps gradients from banding;
// keyed by the output pixel, so tiles agree with the whole picture.
vec3 ditherTo(vec3 c, uvec2 pixel) {
  if (u.dither <= 0.0) return c;
  const uvec3 key = uvec3(pixel, u.ditherSeed);
  return c + u.dither * (hash01(key) + hash01(key + uvec3(0u, 0u, 0x10000u)) - 1.0);
}

vec3 finish(vec3 light, uvec2 pixel) { return ditherTo(mixWithSource(develop(light), pixel), pixel); }

#endif
