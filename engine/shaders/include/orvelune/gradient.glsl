// The colour maps of the synthesiser and the colorizer: the spectrum and a
// custom gradient of two to four stops. Include after uniforms.glsl.h.
#ifndef ORVELUNE_GRADIENT_GLSL
#define ORVELUNE_GRADIENT_GLSL

#include "colour.glsl"

// Hue (turns) taken the short way round.
float mixHue(float a, float b, float t) {
  const float d = fract(b - a + 0.5) - 0.5;
  return a + d * t;
}

// The gradient at `t`: flat beyond the first and last stops, interpolated in
// RGB (space 0) or HSV (space 1) between them.
vec3 gradientColour(GradientUniforms g, float t) {
  const int count = clamp(int(g.count), 2, 4);
  GradientStopUniform a = g.stops[0];
  GradientStopUniform b = a;
  float f = 0.0;
  if (t >= g.stops[count - 1].position) {
    a = g.stops[count - 1];
    b = a;
  } else if (t > a.position) {
    for (int i = 1; i < count; ++i) {
      b = g.stops[i];
      if (t <= b.position) break;
      a = b;
    }
    f = clamp((t - a.position) / max(b.position - a.position, 1e-6), 0.0, 1.0);
  }
  const vec3 from = vec3(a.hue, a.saturation, a.value), to = vec3(b.hue, b.saturation, b.value);
  if (g.space == 1u) {
    return hsvToRgb(vec3(mixHue(from.x, to.x, f), mix(from.yz, to.yz, f)));
  }
  return mix(hsvToRgb(from), hsvToRgb(to), f);
}

#endif
