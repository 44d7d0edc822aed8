// The rails of an overdriven video amplifier, for kernels whose record `u`
// is an AnalogUniforms: hard clipping, a soft knee into the rails, folding
// back from them, or wrapping around.
#ifndef ORVELUNE_ANALOG_CLIP_GLSL
#define ORVELUNE_ANALOG_CLIP_GLSL

const uint kClipHard = 0u, kClipSoft = 1u, kClipFold = 2u;

float clipSignal(float v) {
  const float lo = u.clipLow, hi = u.clipHigh, span = max(hi - lo, 1e-3);
  if (u.clipMode == kClipHard) return clamp(v, lo, hi);
  if (u.clipMode == kClipSoft) {
    const float knee = 0.1 * span;
    if (v > hi - knee) return hi - knee * exp(-(v - (hi - knee)) / knee);
    if (v < lo + knee) return lo + knee * exp((v - (lo + knee)) / knee);
    return v;
  }
  const float t = (v - lo) / span;
  if (u.clipMode == kClipFold) return lo + span * (1.0 - abs(2.0 * fract(0.5 * t) - 1.0));
  return lo + span * fract(t);
}

vec3 clipSignal(vec3 v) { return vec3(clipSignal(v.r), clipSignal(v.g), clipSignal(v.b)); }

#endif
