// footageCompress: the recorder's lossy block coding. Every 8 × 8 block of
// Y'CbCr (aligned to the picture's top-left) goes through the DCT, its
// coefficients are quantised with the steps of a still-picture coder's
// tables scaled by `compression` (colour coarser than luma, fine detail
// coarser than broad shading), and it comes back: detail flattens into
// blocks, edges ring. A DV recorder holds a fixed data rate, so a busy
// block is quantised harder than a quiet one. One threadgroup a block.
// texture 0 inputPicture
// texture 1 outputPicture write
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/footage.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(FootageUniforms);

// Quantiser steps in 8-bit units, rows of vertical frequency.
const float kLumaSteps[64] = float[](
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99);
const float kChromaSteps[64] = float[](
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99);

shared vec3 a[8][8];
shared vec3 b[8][8];
shared float busy[64];

// Orthonormal DCT basis: frequency k at sample n.
float basis(int k, int n) {
  return (k == 0 ? 0.35355339 : 0.5) * cos(float((2 * n + 1) * k) * 0.19634954);
}

void main() {
  OV_READ_RECORD();
  const ivec2 l = ivec2(gl_LocalInvocationID.xy);
  const ivec2 block = ivec2(gl_WorkGroupID.xy) * 8;
  const int width = int(u.lowWidth), height = int(u.lowHeight);
  // Blocks run from the top of the picture; past the edge the edge repeats.
  const int x = block.x + l.x, row = block.y + l.y;
  const ivec2 at = ivec2(min(x, width - 1), pictureRow(min(row, height - 1), height, u.rowZeroIsBottom));
  const vec3 ycc = toYCbCr(toCameraVideo(texelFetch(sampler2D(inputPicture, nearestClamp), at, 0).rgb, u.transfer));
  a[l.y][l.x] = ycc - vec3(0.5, 0.0, 0.0);
  barrier();

  // Forward transform, rows then columns; thread (u, v) holds coefficient (u, v).
  vec3 s = vec3(0.0);
  for (int n = 0; n < 8; ++n) s += a[l.y][n] * basis(l.x, n);
  b[l.y][l.x] = s;
  barrier();
  vec3 coefficient = vec3(0.0);
  for (int n = 0; n < 8; ++n) coefficient += b[n][l.x] * basis(l.y, n);

  float scale = 3.0 * u.compression * u.compression;
  busy[l.y * 8 + l.x] = l.x + l.y == 0 ? 0.0 : abs(coefficient.x);
  barrier();
  if (u.dvCamera != 0u) {
    float activity = 0.0;
    for (int i = 0; i < 64; ++i) activity += busy[i];
    scale *= clamp(0.5 + 8.0 * activity / 63.0, 0.5, 3.0);
  }
  if (scale > 0.0) {
    const int index = l.y * 8 + l.x;
    const vec3 step = scale / 255.0 * vec3(kLumaSteps[index], kChromaSteps[index], kChromaSteps[index]);
    coefficient = round(coefficient / step) * step;
  }
  a[l.y][l.x] = coefficient;
  barrier();

  // Inverse transform, columns then rows.
  s = vec3(0.0);
  for (int k = 0; k < 8; ++k) s += a[k][l.x] * basis(k, l.y);
  b[l.y][l.x] = s;
  barrier();
  vec3 back = vec3(0.0);
  for (int k = 0; k < 8; ++k) back += b[l.y][k] * basis(k, l.x);

  if (x < width && row < height) {
    const vec3 c = fromCameraVideo(fromYCbCr(back + vec3(0.5, 0.0, 0.0)), u.transfer);
    imageStore(outputPicture, ivec2(x, pictureRow(row, height, u.rowZeroIsBottom)), vec4(c, 1.0));
  }
}
