// Reading a focus mask: 1 where the lens is sharp. The mask covers `rect`
// (x, y, width, height as fractions of the output) and is 0 outside it; a
// single-channel mask is its own value, a colour one its luma times alpha.
// Needs colour.glsl.
#ifndef ORVELUNE_FOCUS_MASK_GLSL
#define ORVELUNE_FOCUS_MASK_GLSL

float focusMaskValue(texture2D mask, vec2 uv, vec4 rect, bool alphaOnly, bool flipY) {
  vec2 at = (uv - rect.xy) / max(rect.zw, vec2(1e-6));
  if (any(lessThan(at, vec2(0.0))) || any(greaterThan(at, vec2(1.0)))) return 0.0;
  if (flipY) at.y = 1.0 - at.y;
  const vec4 m = texture(sampler2D(mask, linearClamp), at);
  return clamp(alphaOnly ? m.r : luma(m.rgb) * m.a, 0.0, 1.0);
}

#endif
