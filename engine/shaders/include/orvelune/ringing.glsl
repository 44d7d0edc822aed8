// The ringing of an enhancer or a bent feedback path: a two-pole resonator
// walked along a line (or down a column), excited by the signal's edges.
// Its resonance can follow the picture level (luma FM) and wander from line
// to line (instability), it can sing on its own (excitation), act only
// inside a window of levels, be held back by a limiter (protect) and tint
// its overshoots and undershoots with two hues. For kernels whose record
// `u` is an AnalogUniforms; the resonator's coefficients come per call so
// that the horizontal and vertical ones share the walk. A pipeline built
// without one of these paths (the kRing bits) leaves it out, as a software
// device works out every one of them at every sample of its walk.
#ifndef ORVELUNE_RINGING_GLSL
#define ORVELUNE_RINGING_GLSL

#include "orvelune/features.glsl.h"

struct Resonator {
  float y1, y2;  // the last two outputs
  float level;   // the last input level
};

Resonator restingResonator(float level) { return Resonator(0.0, 0.0, level); }

// How much the ring applies at this picture level.
float ringWindowWeight(float level) {
  if (!featureOn(kRingWindowed) || u.ringWindow <= 0.0) return 1.0;
  const float soft = max(u.ringWindowSoftness, 1e-4);
  float inside = smoothstep(u.ringWindowLow - soft, u.ringWindowLow + soft, level) *
                 (1.0 - smoothstep(u.ringWindowHigh - soft, u.ringWindowHigh + soft, level));
  if (u.ringWindowInvert != 0u) inside = 1.0 - inside;
  return mix(1.0, inside, u.ringWindow);
}

// A per-line (or per-column) detuning of an unstable resonance, as a
// fraction of its frequency.
float ringWander(uint walk) {
  if (!featureOn(kRingBent) || u.ringInstability <= 0.0) return 0.0;
  const float slow = sin(0.37 * float(walk) + 0.11 * float(u.frameIndex));
  return u.ringInstability * (0.15 * slow + 0.25 * hashSigned(uvec3(walk, u.frameIndex, 0xa54ff53au)));
}

// One step of the resonator at a sample of picture level `level`; `extra`
// excites it further (another band's ring). Returns the ring to add.
float ringStep(inout Resonator r, float level, float extra, vec3 coefficients, float wander,
               uvec3 noiseKey) {
  const float a2 = coefficients.y, gain = coefficients.z;
  float a1 = coefficients.x;
  if (featureOn(kRingBent) && (u.ringLumaFM != 0.0 || wander != 0.0)) {
    const float radius = sqrt(max(a2, 0.0));
    const float theta = acos(clamp(a1 / max(2.0 * radius, 1e-6), -1.0, 1.0));
    const float moved = theta * exp2(u.ringLumaFM * (level - 0.5)) * (1.0 + wander);
    a1 = 2.0 * radius * cos(clamp(moved, 0.0, 3.1));
  }
  float drive = level - r.level + extra;
  if (featureOn(kRingExcited) && u.ringExcite > 0.0) drive += 0.03 * u.ringExcite * hashSigned(noiseKey);
  r.level = level;
  const float y = a1 * r.y1 - a2 * r.y2 + gain * drive;
  r.y2 = r.y1;
  r.y1 = y;
  const float ring = y * ringWindowWeight(level);
  return ring / (1.0 + 8.0 * u.enhanceProtect * abs(ring));
}

// The ring added to a wire sample, its colour in the two hues.
vec3 addRing(vec3 w, float ring, float turns, float vSign) {
  w = wireAddLuma(w, ring);
  if (featureOn(kRingTinted) && u.ringColor > 0.0 && ring != 0.0) {
    const vec2 hue = ring > 0.0 ? vec2(u.ringHuePositiveI, u.ringHuePositiveQ)
                                : vec2(u.ringHueNegativeI, u.ringHueNegativeQ);
    w = wireAddChroma(w, u.ringColor * abs(ring) * hue, turns, vSign);
  }
  return w;
}

#endif
