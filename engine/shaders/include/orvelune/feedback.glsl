// Shared by the feedback kernels: the key that chooses which part of a
// picture enters the loop, the loop's hue step and the mixer's working
// domain. Include after the FeedbackUniforms record is bound as `u`.
#ifndef ORVELUNE_FEEDBACK_GLSL
#define ORVELUNE_FEEDBACK_GLSL

#include "orvelune/colour.glsl"

// 1 where the key selects the colour, 0 where it does not: a luma window
// (keyMode 1) or a hue window around keyHue (keyMode 2), with soft edges.
// Without a key everything is selected.
float keyMatte(vec3 c) {
  if (u.keyMode == 0u) return 1.0;
  const float s = max(u.keySoftness, 1e-4);
  float m;
  if (u.keyMode == 1u) {
    const float y = luma(c);
    // A window that reaches black or white stays open at that end.
    const float above = u.keyLow <= 0.0 ? 1.0 : smoothstep(u.keyLow - s, u.keyLow + s, y);
    const float below = u.keyHigh >= 1.0 ? 1.0 : 1.0 - smoothstep(u.keyHigh - s, u.keyHigh + s, y);
    m = above * below;
  } else {
    const vec3 hsv = rgbToHsv(c);
    const float distance = abs(fract(hsv.x - u.keyHue + 0.5) - 0.5);  // in turns, 0 … 0.5
    const float halfWidth = 0.5 * u.keyTolerance;
    m = 1.0 - smoothstep(halfWidth - s, halfWidth + s, distance);
    // Greys have no hue to match.
    m *= smoothstep(0.03, 0.12, hsv.y);
  }
  return u.keyInvert != 0u ? 1.0 - m : m;
}

// The chroma turned by the hue step (a rotation in the I/Q plane).
vec3 turnHue(vec3 c, float cosine, float sine) {
  vec3 yiq = toYIQ(c);
  yiq.yz = mat2(cosine, sine, -sine, cosine) * yiq.yz;
  return fromYIQ(yiq);
}

// The loop mixes light, as a camera filming a monitor does, unless it runs
// on the signal, where a video mixer adds voltages.
vec3 toMixDomain(vec3 v) { return u.signalInput != 0u ? v : signedPow(v, max(u.tubeGamma, 0.5)); }
vec3 fromMixDomain(vec3 v) {
  return u.signalInput != 0u ? v : signedPow(v, 1.0 / max(u.tubeGamma, 0.5));
}

#endif
