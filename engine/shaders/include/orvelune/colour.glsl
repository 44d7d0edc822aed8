// Colour maths shared by the kernels: luma and YIQ with the coefficients of
// composite video, the transfers a source or output may use, and hashing
// for the noise of grain, grain-like textures and dither.
#ifndef ORVELUNE_COLOUR_GLSL
#define ORVELUNE_COLOUR_GLSL

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

float luma(vec3 c) { return dot(c, kLuma); }

vec3 toYIQ(vec3 c) {
  return vec3(dot(c, kLuma), dot(c, vec3(0.5959, -0.2746, -0.3213)),
              dot(c, vec3(0.2115, -0.5227, 0.3112)));
}

vec3 fromYIQ(vec3 v) {
  return vec3(v.x + 0.956 * v.y + 0.619 * v.z, v.x - 0.272 * v.y - 0.647 * v.z,
              v.x - 1.106 * v.y + 1.703 * v.z);
}

// Transfers by number: 0 sRGB, 1 gamma 2.4, 2 gamma 2.2, 3 linear. Negative
// values keep their sign so that out-of-gamut colours survive a round trip.
float srgbToLinear(float v) {
  const float a = abs(v);
  const float l = a <= 0.04045 ? a / 12.92 : pow((a + 0.055) / 1.055, 2.4);
  return v < 0.0 ? -l : l;
}

float linearToSrgb(float v) {
  const float a = abs(v);
  const float e = a <= 0.0031308 ? a * 12.92 : 1.055 * pow(a, 1.0 / 2.4) - 0.055;
  return v < 0.0 ? -e : e;
}

vec3 signedPow(vec3 v, float e) { return sign(v) * pow(abs(v), vec3(e)); }

vec3 decodeTransfer(vec3 c, uint transfer) {
  if (transfer == 0u) return vec3(srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b));
  if (transfer == 1u) return signedPow(c, 2.4);
  if (transfer == 2u) return signedPow(c, 2.2);
  return c;
}

vec3 encodeTransfer(vec3 c, uint transfer) {
  if (transfer == 0u) return vec3(linearToSrgb(c.r), linearToSrgb(c.g), linearToSrgb(c.b));
  if (transfer == 1u) return signedPow(c, 1.0 / 2.4);
  if (transfer == 2u) return signedPow(c, 1.0 / 2.2);
  return c;
}

// Hue in turns; saturation and value 0 … 1.
vec3 hsvToRgb(vec3 hsv) {
  const vec3 ramp = clamp(abs(fract(hsv.x + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
  return hsv.z * mix(vec3(1.0), ramp, hsv.y);
}

vec3 rgbToHsv(vec3 c) {
  const vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  const vec4 p = c.g < c.b ? vec4(c.bg, k.wz) : vec4(c.gb, k.xy);
  const vec4 q = c.r < p.x ? vec4(p.xyw, c.r) : vec4(c.r, p.yzx);
  const float d = q.x - min(q.w, q.y);
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}

// A well-mixed 32-bit hash (lowbias32) and uniform numbers in [0, 1).
uint hashU(uint x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

uint hashU(uvec3 v) { return hashU(v.x ^ hashU(v.y ^ hashU(v.z))); }

float hash01(uvec3 v) { return float(hashU(v) >> 8) * (1.0 / 16777216.0); }

#endif
