// regionMarksParents: every marked cell starts as a component of its own.
// buffer 8 mask uint[]
// buffer 9 parents uint[] readwrite
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/region_marks.glsl"

OV_THREADGROUP(256, 1, 1)

layout(std430, set = 0, binding = 40) readonly buffer Mask { uint mask[]; };
layout(std430, set = 0, binding = 41) buffer Parents { uint parents[]; };

void main() {
  const uint cell = gl_GlobalInvocationID.x;
  if (cell >= kCells) return;
  parents[cell] = mask[cell] != 0u ? cell : kNoParent;
}
