// The pre-glow pyramid's reads of a level, and the body of preGlowComposite
// and of analogEncodeGlowed, which adds the glow to the picture it encodes
// without writing the sum: the glow's light joins the picture's in linear
// light, enlarged from its level's grid by a cubic B-spline, down first
// (preGlowLines) and then across as it is added.
// Expects `glow`, an rgba32f image, to be declared: the levels are the
// engine's own working pictures, read through image loads, which a software
// device makes about three times as cheaply as texel fetches through a
// sampler; each read weighs its texels as sampling.glsl's do, so the sums
// are the same.
#ifndef ORVELUNE_PRE_GLOW_GLSL
#define ORVELUNE_PRE_GLOW_GLSL

#include "orvelune/sampling.glsl"

vec4 glowClamped(ivec2 at) {
  return imageLoad(glow, clamp(at, ivec2(0), imageSize(glow) - 1));
}

vec4 glowBilinearAt(vec2 at) {
  const vec2 p = at - 0.5;
  const vec2 i = floor(p);
  const vec2 f = p - i;
  const ivec2 c = ivec2(i);
  const vec4 top = mix(glowClamped(c), glowClamped(c + ivec2(1, 0)), f.x);
  const vec4 bottom = mix(glowClamped(c + ivec2(0, 1)), glowClamped(c + ivec2(1, 1)), f.x);
  return mix(top, bottom, f.y);
}

// bsplineAt of sampling.glsl over the glow.
vec4 glowBsplineAt(ivec2 p, vec2 outputSize) {
  const BsplineReads r = bsplineReads(p, vec2(imageSize(glow)), outputSize);
  return r.g0.y * (r.g0.x * glowBilinearAt(vec2(r.h0.x, r.h0.y)) + r.g1.x * glowBilinearAt(vec2(r.h1.x, r.h0.y))) +
         r.g1.y * (r.g0.x * glowBilinearAt(vec2(r.h0.x, r.h1.y)) + r.g1.x * glowBilinearAt(vec2(r.h1.x, r.h1.y)));
}

// The glow read between two of its rows (at in texels), clamped.
vec4 glowBetweenRows(int x, float at) {
  const float q = at - 0.5;
  const float i = floor(q);
  const int r = int(i);
  return mix(glowClamped(ivec2(x, r)), glowClamped(ivec2(x, r + 1)), q - i);
}

// The glow read between two of its columns (at in texels), clamped.
vec4 glowBetweenColumns(float at, int y) {
  const float q = at - 0.5;
  const float i = floor(q);
  const int c = int(i);
  return mix(glowClamped(ivec2(c, y)), glowClamped(ivec2(c + 1, y)), q - i);
}

// glowBsplineAt of a glow already enlarged down to the picture's lines
// (preGlowLines): the cubic B-spline across only, from two reads between
// columns, four loads instead of sixteen.
vec4 glowAcrossAt(ivec2 p, vec2 outputSize) {
  const BsplineReads r = bsplineReads(p, vec2(imageSize(glow)), outputSize);
  return r.g0.x * glowBetweenColumns(r.h0.x, p.y) + r.g1.x * glowBetweenColumns(r.h1.x, p.y);
}

// The picture's colour `c` at pixel p of a picture of `size`, with the glow
// (enlarged down to its lines) added.
vec3 preGlowed(vec3 c, ivec2 p, vec2 size, PreGlowUniforms g) {
  const vec3 light = pow(max(c, 0.0), vec3(g.sourceGamma)) + g.amount * glowAcrossAt(p, size).rgb;
  return pow(light, vec3(1.0 / g.sourceGamma));
}

#endif
