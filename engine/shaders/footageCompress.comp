// footageCompress: the recorder's lossy block coding. Every 8 × 8 block of
// Y'CbCr (aligned to the picture's top-left) goes through the DCT, its
// coefficients are quantised with the steps of a still-picture coder's
// tables scaled by `compression` (colour coarser than luma, fine detail
// coarser than broad shading), and it comes back: detail flattens into
// blocks, edges ring. A DV recorder holds a fixed data rate, so a busy
// block is quantised harder than a quiet one. One threadgroup a block:
// thread i transforms row i, then column i, so each sample is read once a
// pass, and the basis is a table, as a software device works out a cosine
// slowly.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u FootageUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/footage.glsl"

OV_THREADGROUP(8, 1, 1)

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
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

// The orthonormal DCT basis: frequency k at sample n is kBasis[k * 8 + n].
const float kBasis[64] = float[](
    0.35355339, 0.35355339, 0.35355339, 0.35355339, 0.35355339, 0.35355339, 0.35355339, 0.35355339,
    0.49039264, 0.41573481, 0.27778512, 0.09754516, -0.09754516, -0.27778512, -0.41573481, -0.49039264,
    0.46193977, 0.19134172, -0.19134172, -0.46193977, -0.46193977, -0.19134172, 0.19134172, 0.46193977,
    0.41573481, -0.09754516, -0.49039264, -0.27778512, 0.27778512, 0.49039264, 0.09754516, -0.41573481,
    0.35355339, -0.35355339, -0.35355339, 0.35355339, 0.35355339, -0.35355339, -0.35355339, 0.35355339,
    0.27778512, -0.49039264, 0.09754516, 0.41573481, -0.41573481, -0.09754516, 0.49039264, -0.27778512,
    0.19134172, -0.46193977, 0.46193977, -0.19134172, -0.19134172, 0.46193977, -0.46193977, 0.19134172,
    0.09754516, -0.27778512, 0.41573481, -0.49039264, 0.49039264, -0.41573481, 0.27778512, -0.09754516);

// block[row][column]: the rows' coefficients, then the columns' way back.
shared vec3 block[8][8];
// busy[v * 8 + u]: how far each coefficient is from nothing.
shared float busy[64];

void main() {
  OV_READ_RECORD();
  const int i = int(gl_LocalInvocationID.x);
  const ivec2 corner = ivec2(gl_WorkGroupID.xy) * 8;
  const int width = int(u.lowWidth), height = int(u.lowHeight);
  // Blocks run from the top of the picture; past the edge the edge repeats.
  const int row = corner.y + i;
  const int y = pictureRow(min(row, height - 1), height, u.rowZeroIsBottom);
  vec3 samples[8];
  OV_EACH_OF_RUN for (int n = 0; n < 8; ++n) {
    const ivec2 at = ivec2(min(corner.x + n, width - 1), y);
    samples[n] = toYCbCr(toCameraVideo(imageLoad(inputPicture, at).rgb, u.transfer)) -
                 vec3(0.5, 0.0, 0.0);
  }

  // Forward transform: row i across, then column i (horizontal frequency
  // i) down; c[v] is coefficient (i, v).
  OV_EACH_OF_RUN for (int k = 0; k < 8; ++k) {
    vec3 s = vec3(0.0);
    OV_EACH_OF_RUN for (int n = 0; n < 8; ++n) s += samples[n] * kBasis[k * 8 + n];
    block[i][k] = s;
  }
  barrier();
  OV_EACH_OF_RUN for (int n = 0; n < 8; ++n) samples[n] = block[n][i];
  vec3 c[8];
  OV_EACH_OF_RUN for (int v = 0; v < 8; ++v) {
    vec3 s = vec3(0.0);
    OV_EACH_OF_RUN for (int n = 0; n < 8; ++n) s += samples[n] * kBasis[v * 8 + n];
    c[v] = s;
    busy[v * 8 + i] = v + i == 0 ? 0.0 : abs(s.x);
  }

  float scale = 3.0 * u.compression * u.compression;
  barrier();
  if (u.dvCamera != 0u) {
    float activity = 0.0;
    for (int k = 0; k < 64; ++k) activity += busy[k];
    scale *= clamp(0.5 + 8.0 * activity / 63.0, 0.5, 3.0);
  }
  if (scale > 0.0) {
    OV_EACH_OF_RUN for (int v = 0; v < 8; ++v) {
      const int index = v * 8 + i;
      const vec3 step = scale / 255.0 * vec3(kLumaSteps[index], kChromaSteps[index], kChromaSteps[index]);
      c[v] = round(c[v] / step) * step;
    }
  }

  // Inverse transform: column i up, then row i back.
  OV_EACH_OF_RUN for (int n = 0; n < 8; ++n) {
    vec3 s = vec3(0.0);
    OV_EACH_OF_RUN for (int k = 0; k < 8; ++k) s += c[k] * kBasis[k * 8 + n];
    block[n][i] = s;
  }
  barrier();
  OV_EACH_OF_RUN for (int k = 0; k < 8; ++k) samples[k] = block[i][k];
  if (row >= height) return;
  const int stored = pictureRow(row, height, u.rowZeroIsBottom);
  OV_EACH_OF_RUN for (int m = 0; m < 8; ++m) {
    vec3 back = vec3(0.0);
    OV_EACH_OF_RUN for (int k = 0; k < 8; ++k) back += samples[k] * kBasis[k * 8 + m];
    if (corner.x + m < width) {
      const vec3 colour = fromCameraVideo(fromYCbCr(back + vec3(0.5, 0.0, 0.0)), u.transfer);
      imageStore(outputPicture, ivec2(corner.x + m, stored), vec4(colour, 1.0));
    }
  }
}
