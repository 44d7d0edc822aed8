// colorize: a video colouriser of the kind that false-colours a camera's
// luma. The picture may first be inverted (a negative) and reduced to its
// outlines (edge); then its luma picks the colour: Bands slices it into
// colour bands around the hue wheel, Solarize folds the tones above the
// middle back down as an overexposed film does, Gradient runs the spectrum,
// Duotone steps between two colours, Custom Gradient reads the user's
// stops. Mix blends the colours over the picture.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u ColorizeUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/gradient.glsl"
#include "orvelune/features.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(ColorizeUniforms);

const float kTurn = 0.15915494;  // turns per radian

vec3 source(ivec2 p) {
  const vec3 c = imageLoad(inputPicture, clamp(p, ivec2(0), imageSize(outputPicture) - 1)).rgb;
  return u.invert != 0u ? 1.0 - c : c;
}

// Outlines: the size of the luma gradient (Sobel), bright on black.
vec3 outlines(ivec2 p) {
  float l[9];
  for (int i = 0; i < 9; ++i) l[i] = luma(source(p + ivec2(i % 3 - 1, i / 3 - 1)));
  const float gx = (l[2] + 2.0 * l[5] + l[8]) - (l[0] + 2.0 * l[3] + l[6]);
  const float gy = (l[6] + 2.0 * l[7] + l[8]) - (l[0] + 2.0 * l[1] + l[2]);
  return vec3(clamp(0.5 * length(vec2(gx, gy)), 0.0, 1.0));
}

// Luma in `count` bands; softness rounds the steps between them.
float banded(float y, float count) {
  const float x = clamp(y, 0.0, 0.9999) * count;
  const float band = floor(x);
  const float soft = 0.5 * max(u.softness, 1e-4);
  const float t = smoothstep(1.0 - soft, 1.0, x - band);
  return (band + t) / count;
}

// Whether the colouriser works in `mode`; a pipeline compiled for one has
// the others folded away, as a software device works out every case of a
// switch on its record.
bool modeIs(uint mode) { return featureOn(kColorizeBands << (mode - 1u)) && u.mode == mode; }

vec3 coloured(vec3 c) {
  const float y = clamp(luma(c), 0.0, 1.0);
  const float hue = u.hueRadians * kTurn;
  const float count = max(u.bands, 2.0);
  if (modeIs(1u)) return hsvToRgb(vec3(hue + banded(y, count), u.saturation, u.value));
  if (modeIs(2u)) {
    vec3 s = mix(c, 1.0 - c, greaterThan(c, vec3(0.5)));
    return 2.0 * s;
  }
  if (modeIs(3u)) return hsvToRgb(vec3(hue + 0.85 * y, u.saturation, u.value * (0.15 + 0.85 * y)));
  if (modeIs(4u)) {
    const float t = floor(y * (count - 1.0) + 0.5) / (count - 1.0);
    const vec3 a = hsvToRgb(vec3(hue, u.saturation, u.value));
    const vec3 b = hsvToRgb(vec3(u.hue2Radians * kTurn, u.secondSaturation, u.secondValue));
    return mix(a, b, t);
  }
  if (modeIs(5u)) return gradientColour(u.gradient, y);
  return c;
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (any(greaterThanEqual(p, imageSize(outputPicture)))) OV_SKIP;
  vec3 c = source(p);
  if (featureOn(kColorizeOutlines) && u.edge > 0.0) c = mix(c, outlines(p), u.edge);
  OV_STORE(outputPicture, p, vec4(mix(c, coloured(c), u.mix), 1.0));
}
