// pixelSortWide: pixel sorting for runs longer than 2,048 pixels, one run
// per threadgroup, its keys and order kept in scratch buffers (each run
// owns the run length rounded up to a power of two of entries). The
// sorting itself is in pixel_sort.glsl.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u SortUniforms
// buffer 8 keys float[] readwrite
// buffer 9 order uint[] readwrite
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_THREADGROUP(256, 1, 1)

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(SortUniforms);
layout(std430, set = 0, binding = 40) coherent buffer Keys { float keys[]; };
layout(std430, set = 0, binding = 41) coherent buffer Order { uint order[]; };

// Every run's entries, within what the buffers hold.
#define SORT_CAPACITY min(uint(keys.length()), uint(order.length())) / max(gl_NumWorkGroups.x, 1u)
#define KEY(i) keys[gl_WorkGroupID.x * sortEntries + (i)]
#define ORDER(i) order[gl_WorkGroupID.x * sortEntries + (i)]
#define SORT_SYNC() \
  memoryBarrierBuffer(); \
  barrier()
#include "orvelune/pixel_sort.glsl"

void main() {
  OV_READ_RECORD();
  sortRun();
}
