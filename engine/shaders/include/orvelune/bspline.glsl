// Cubic B-spline resampling of a texture in four linearly filtered reads:
// each axis's four weights fold into two taps placed between texels. Smooth
// enough to enlarge a small blurred level without showing its texels.
#ifndef ORVELUNE_BSPLINE_GLSL
#define ORVELUNE_BSPLINE_GLSL

vec4 bsplineSample(texture2D t, vec2 uv) {
  const vec2 size = vec2(textureSize(sampler2D(t, nearestClamp), 0));
  const vec2 p = uv * size - 0.5;
  const vec2 i = floor(p);
  const vec2 f = p - i;
  const vec2 f2 = f * f, f3 = f2 * f;
  const vec2 w0 = (1.0 - f) * (1.0 - f) * (1.0 - f) / 6.0;
  const vec2 w1 = (3.0 * f3 - 6.0 * f2 + 4.0) / 6.0;
  const vec2 w2 = (-3.0 * f3 + 3.0 * f2 + 3.0 * f + 1.0) / 6.0;
  const vec2 w3 = f3 / 6.0;
  const vec2 g0 = w0 + w1, g1 = w2 + w3;
  const vec2 h0 = (i - 0.5 + w1 / g0) / size, h1 = (i + 1.5 + w3 / g1) / size;
#define OV_TAP(x, y) textureLod(sampler2D(t, linearClamp), vec2(x, y), 0.0)
  const vec4 top = g0.x * OV_TAP(h0.x, h0.y) + g1.x * OV_TAP(h1.x, h0.y);
  const vec4 bottom = g0.x * OV_TAP(h0.x, h1.y) + g1.x * OV_TAP(h1.x, h1.y);
#undef OV_TAP
  return g0.y * top + g1.y * bottom;
}

#endif
