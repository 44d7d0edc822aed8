// Noise for the grain, blotches and patches of the creative, camera and
// analog kernels, all from the hash of colour.glsl, so a frame number
// repeats its noise exactly.
#ifndef ORVELUNE_NOISE_GLSL
#define ORVELUNE_NOISE_GLSL

#include "colour.glsl"

// Near-Gaussian, zero mean and unit deviation (a sum of four uniforms).
float gaussianNoise(uvec3 key) {
  const uint h = hashU(key);
  const uint g = hashU(h ^ 0x68bc21ebu);
  const vec4 u = vec4(h & 0xffffu, h >> 16, g & 0xffffu, g >> 16) * (1.0 / 65536.0);
  return (u.x + u.y + u.z + u.w - 2.0) * 1.7320508;
}

// Signed cell coordinates as hash keys.
uvec2 noiseCell(ivec2 cell) { return uvec2(cell + 0x40000000); }

// Smooth value noise in 0 … 1 over cells of unit size; `seed` picks a field.
float smoothNoise(vec2 x, uint seed) {
  const ivec2 i = ivec2(floor(x));
  const vec2 f = fract(x);
  const vec2 w = f * f * (3.0 - 2.0 * f);
  float v[4];
  for (int k = 0; k < 4; ++k) v[k] = hash01(uvec3(noiseCell(i + ivec2(k & 1, k >> 1)), seed));
  return mix(mix(v[0], v[1], w.x), mix(v[2], v[3], w.x), w.y);
}

// Value noise that also drifts in time `t` (a third, smooth axis).
float smoothNoise(vec3 x, uint seed) {
  const float slice = floor(x.z);
  const float w = smoothstep(0.0, 1.0, x.z - slice);
  const uint s0 = hashU(uint(int(slice) + 0x40000) ^ seed);
  const uint s1 = hashU(uint(int(slice) + 0x40001) ^ seed);
  return mix(smoothNoise(x.xy, s0), smoothNoise(x.xy, s1), w);
}

// Octaves of value noise, each twice the frequency and half the weight of
// the one before; a fractional count fades the last octave in. 0 … 1.
float fractalNoise(vec3 x, float octaves, uint seed) {
  float sum = 0.0, norm = 0.0, weight = 1.0;
  const int whole = int(ceil(clamp(octaves, 1.0, 6.0)));
  for (int i = 0; i < whole; ++i) {
    const float fade = clamp(octaves - float(i), 0.0, 1.0);
    sum += fade * weight * smoothNoise(x, seed + uint(i) * 0x9e3779b9u);
    norm += fade * weight;
    weight *= 0.5;
    x.xy *= 2.0;
    x.z *= 1.5;
  }
  return sum / max(norm, 1e-6);
}

// Fractal noise stretched to spread roughly evenly over 0 … 1, so that the
// part above 1 − c covers about c of the picture.
float evenNoise(vec3 x, float octaves, uint seed) {
  return clamp(0.5 + 1.8 * (fractalNoise(x, octaves, seed) - 0.5), 0.0, 1.0);
}

// 1 where even noise `n` falls in the share `coverage` of the picture, 0
// elsewhere, with edges `soft` wide: coverage 0 is nowhere, 1 everywhere.
float coverageMask(float n, float coverage, float soft) {
  const float threshold = mix(1.0 + soft, -soft, clamp(coverage, 0.0, 1.0));
  return smoothstep(threshold - soft, threshold + soft, n);
}

// Uniform in [-1, 1).
float hashSigned(uvec3 key) { return 2.0 * hash01(key) - 1.0; }

// Noise along a line that changes every `cell` samples, smoothly in
// between, zero mean and about unit deviation; `key` picks the line and the
// frame.
float valueNoise(float x, float cell, uvec2 key) {
  const float at = x / max(cell, 1e-3);
  const float i = floor(at);
  const float f = at - i;
  const float a = gaussianNoise(uvec3(uint(int(i)), key));
  const float b = gaussianNoise(uvec3(uint(int(i) + 1), key));
  return mix(a, b, f * f * (3.0 - 2.0 * f));
}

// The curl of a noise potential drifting in time: a swirling field without
// sources or sinks, so what it carries neither bunches up nor thins out.
// About unit size.
vec2 curlNoise(vec3 x, uint seed) {
  const float e = 0.05;
  const float dx = smoothNoise(x + vec3(e, 0.0, 0.0), seed) - smoothNoise(x - vec3(e, 0.0, 0.0), seed);
  const float dy = smoothNoise(x + vec3(0.0, e, 0.0), seed) - smoothNoise(x - vec3(0.0, e, 0.0), seed);
  return vec2(dy, -dx) / (2.0 * e);
}

#endif
