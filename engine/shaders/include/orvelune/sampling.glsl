// Reads of a texture at fractional positions with exact float weights, for
// the kernels whose results must not depend on the sampler's sub-texel
// precision. Positions are in texels (texel centres at n + 0.5); reads past
// an edge take the edge texel.
#ifndef ORVELUNE_SAMPLING_GLSL
#define ORVELUNE_SAMPLING_GLSL

vec4 texelClamped(texture2D t, ivec2 at) {
  const ivec2 size = textureSize(sampler2D(t, nearestClamp), 0);
  return texelFetch(sampler2D(t, nearestClamp), clamp(at, ivec2(0), size - 1), 0);
}

vec4 bilinearAt(texture2D t, vec2 at) {
  const vec2 p = at - 0.5;
  const vec2 i = floor(p);
  const vec2 f = p - i;
  const ivec2 c = ivec2(i);
  const vec4 top = mix(texelClamped(t, c), texelClamped(t, c + ivec2(1, 0)), f.x);
  const vec4 bottom = mix(texelClamped(t, c + ivec2(0, 1)), texelClamped(t, c + ivec2(1, 1)), f.x);
  return mix(top, bottom, f.y);
}

// Where a cubic B-spline at the centre of pixel `p` of a picture of
// `outputSize` reads a picture of `size`: four bilinear reads at h0 and h1
// along each axis (in texels), weighed by g0 and g1.
struct BsplineReads {
  vec2 h0, h1, g0, g1;
};

BsplineReads bsplineReads(ivec2 p, vec2 size, vec2 outputSize) {
  const vec2 at = (vec2(p) + 0.5) * size / outputSize - 0.5;
  const vec2 i = floor(at);
  const vec2 f = at - i;
  const vec2 f2 = f * f, f3 = f2 * f;
  const vec2 w0 = (1.0 - f) * (1.0 - f) * (1.0 - f) / 6.0;
  const vec2 w1 = (3.0 * f3 - 6.0 * f2 + 4.0) / 6.0;
  const vec2 w2 = (-3.0 * f3 + 3.0 * f2 + 3.0 * f + 1.0) / 6.0;
  const vec2 w3 = f3 / 6.0;
  BsplineReads r;
  r.g0 = w0 + w1;
  r.g1 = w2 + w3;
  r.h0 = i - 0.5 + w1 / r.g0;
  r.h1 = i + 1.5 + w3 / r.g1;
  return r;
}

// Cubic B-spline interpolation of `t` at the centre of pixel `p` of a
// picture of `outputSize`, as four bilinear reads.
vec4 bsplineAt(texture2D t, ivec2 p, vec2 outputSize) {
  const BsplineReads r = bsplineReads(p, vec2(textureSize(sampler2D(t, nearestClamp), 0)), outputSize);
  return r.g0.y * (r.g0.x * bilinearAt(t, vec2(r.h0.x, r.h0.y)) + r.g1.x * bilinearAt(t, vec2(r.h1.x, r.h0.y))) +
         r.g1.y * (r.g0.x * bilinearAt(t, vec2(r.h0.x, r.h1.y)) + r.g1.x * bilinearAt(t, vec2(r.h1.x, r.h1.y)));
}

#endif
