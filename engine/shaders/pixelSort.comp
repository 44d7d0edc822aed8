// pixelSort: pixel sorting, one run (a row or a column) per threadgroup,
// for runs of up to 2,048 pixels, which fit in the group's shared memory.
// The sorting itself is in pixel_sort.glsl.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u SortUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_THREADGROUP(256, 1, 1)

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(SortUniforms);

#define SORT_CAPACITY 2048u
shared float sortKeys[SORT_CAPACITY];
shared uint sortOrder[SORT_CAPACITY];
#define KEY(i) sortKeys[i]
#define ORDER(i) sortOrder[i]
#define SORT_SYNC() barrier()
#include "orvelune/pixel_sort.glsl"

void main() {
  OV_READ_RECORD();
  sortRun();
}
