// feedbackMotion: how far the picture moved since the previous frame, per
// cell of the motion grid, by matching brightness gradients over a small
// window (a least-squares optical flow). Writes the displacement in
// fractions of the picture (what is at x now was at x − d before) and a
// confidence; flat cells, which show no motion, give none.
// texture 0 current sampled
// texture 1 motion write
// texture 7 previous sampled
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D current;
layout(set = 0, binding = 1) uniform writeonly image2D motion;
layout(set = 0, binding = 7) uniform texture2D previous;

float valueAt(texture2D t, ivec2 p) {
  const ivec2 size = textureSize(sampler2D(t, nearestClamp), 0);
  return texelFetch(sampler2D(t, nearestClamp), clamp(p, ivec2(0), size - 1), 0).r;
}

float cur(ivec2 p) { return valueAt(current, p); }
float prev(ivec2 p) { return valueAt(previous, p); }

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(motion);
  if (any(greaterThanEqual(p, size))) return;
  // Normal equations of gx·dx + gy·dy = −(current − previous) over a 5 × 5
  // Gaussian window.
  float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      const ivec2 q = p + ivec2(i, j);
      const float w = exp(-0.25 * float(i * i + j * j));
      const float gx = 0.25 * (cur(q + ivec2(1, 0)) - cur(q - ivec2(1, 0)) +
                               prev(q + ivec2(1, 0)) - prev(q - ivec2(1, 0)));
      const float gy = 0.25 * (cur(q + ivec2(0, 1)) - cur(q - ivec2(0, 1)) +
                               prev(q + ivec2(0, 1)) - prev(q - ivec2(0, 1)));
      const float gt = cur(q) - prev(q);
      sxx += w * gx * gx;
      sxy += w * gx * gy;
      syy += w * gy * gy;
      sxt += w * gx * gt;
      syt += w * gy * gt;
    }
  }
  const float lambda = 1e-4;
  const float a = sxx + lambda, b = sxy, d = syy + lambda;
  const float det = a * d - b * b;
  vec2 v = vec2(0.0);
  if (det > 1e-8) v = -vec2(d * sxt - b * syt, a * syt - b * sxt) / det;
  // Beyond a few cells the linear match is not to be trusted.
  const float len = length(v);
  if (len > 3.0) v *= 3.0 / len;
  const float confidence = det / (det + 1e-4);
  imageStore(motion, p, vec4(v / vec2(size), confidence, 1.0));
}
