// What the recording camera's kernels share: the camera's own video coding
// (gamma 2.2 R'G'B' and the Y'CbCr of its recorder), the lens's defocus and
// the picture's row order. Include after kernel.glsl.
#ifndef ORVELUNE_FOOTAGE_GLSL
#define ORVELUNE_FOOTAGE_GLSL

#include "colour.glsl"

// The camera processes and records gamma-coded video whatever the source's
// transfer; quantising and compressing in linear light would band the
// shadows as no camera does.
vec3 toCameraVideo(vec3 c, uint transfer) {
  return transfer == 2u ? c : encodeTransfer(decodeTransfer(c, transfer), 2u);
}

vec3 fromCameraVideo(vec3 v, uint transfer) {
  return transfer == 2u ? v : encodeTransfer(decodeTransfer(v, 2u), transfer);
}

vec3 toYCbCr(vec3 c) {
  const float y = luma(c);
  return vec3(y, 0.564 * (c.b - y), 0.713 * (c.r - y));
}

vec3 fromYCbCr(vec3 v) {
  const float r = v.x + v.z / 0.713, b = v.x + v.y / 0.564;
  return vec3(r, (v.x - 0.299 * r - 0.114 * b) / 0.587, b);
}

// An out-of-focus lens spreads every point over a disc (the circle of
// confusion) of `radius` texels. A fixed spiral of filtered taps covers the
// disc evenly, so the cost does not grow with the radius.
const int kDefocusTaps = 32;

// Where tap i of the spiral lands, from the texel's centre.
vec2 defocusTap(int i, float radius) {
  const float goldenAngle = 2.3999632;
  const float r = radius * sqrt((float(i) + 0.5) / float(kDefocusTaps));
  const float a = goldenAngle * float(i);
  return r * vec2(cos(a), sin(a));
}

vec3 defocus(texture2D t, ivec2 p, float radius) {
  const vec2 size = vec2(textureSize(sampler2D(t, nearestClamp), 0));
  const vec2 centre = vec2(p) + 0.5;
  if (radius <= 0.05) return texelFetch(sampler2D(t, nearestClamp), p, 0).rgb;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < kDefocusTaps; ++i) {
    sum += texture(sampler2D(t, linearClamp), (centre + defocusTap(i, radius)) / size).rgb;
  }
  return sum / float(kDefocusTaps);
}

// The row of a texel counted from the top of the picture.
int pictureRow(int y, int height, uint rowZeroIsBottom) {
  return rowZeroIsBottom != 0u ? height - 1 - y : y;
}

#endif
