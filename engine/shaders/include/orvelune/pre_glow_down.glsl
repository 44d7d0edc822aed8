// The body of preGlowDown and preGlowDownLoaded: one level down the
// pre-glow pyramid, a thirteen-tap filter that halves the picture without
// the flicker of a plain box. The first level keeps only the light above the
// threshold, with a soft knee, in linear light: the glow of a bright source
// in the studio's optics before the picture became a signal.
// Expects the kernel's record `u` (PreGlowUniforms), outputPicture (1),
// belowSize() and belowAt(at), the level below read between its texels (at
// in texels), to be declared.
#ifndef ORVELUNE_PRE_GLOW_DOWN_GLSL
#define ORVELUNE_PRE_GLOW_DOWN_GLSL

vec3 tap(vec2 centre, vec2 halfTexel, vec2 inputSize, float a, float b) {
  return belowAt((centre + halfTexel * vec2(a, b)) * inputSize).rgb;
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(outputPicture);
  if (any(greaterThanEqual(p, size))) OV_SKIP;
  const vec2 inputSize = belowSize();
  const vec2 h = 0.5 / vec2(size);
  const vec2 c = (vec2(p) + 0.5) / vec2(size);
  vec3 sum = 0.125 * tap(c, h, inputSize, 0.0, 0.0);
  sum += 0.03125 * (tap(c, h, inputSize, -2.0, -2.0) + tap(c, h, inputSize, 2.0, -2.0) +
                    tap(c, h, inputSize, -2.0, 2.0) + tap(c, h, inputSize, 2.0, 2.0));
  sum += 0.0625 * (tap(c, h, inputSize, 0.0, -2.0) + tap(c, h, inputSize, 0.0, 2.0) +
                   tap(c, h, inputSize, -2.0, 0.0) + tap(c, h, inputSize, 2.0, 0.0));
  sum += 0.125 * (tap(c, h, inputSize, -1.0, -1.0) + tap(c, h, inputSize, 1.0, -1.0) +
                  tap(c, h, inputSize, -1.0, 1.0) + tap(c, h, inputSize, 1.0, 1.0));
  if (u.first != 0u) {
    sum = pow(max(sum, 0.0), vec3(u.sourceGamma));
    const float m = max(sum.r, max(sum.g, sum.b));
    const float d = m - pow(u.threshold, u.sourceGamma);
    const float k = clamp(d + u.knee, 0.0, 2.0 * u.knee);
    const float q = k * k / (4.0 * u.knee + 0.00001);
    sum *= max(q, d) / max(m, 0.00001);
  }
  OV_STORE(outputPicture, p, vec4(sum, 1.0));
}

#endif
