// gatherLineSamples: a few columns of a float picture held in a buffer,
// copied out for the scan-line detector: for every row, the pixel of each
// of C = min(width, 64) columns spread evenly across the width.
// buffer 0 source float[]
// buffer 1 samples vec4[] readwrite
// buffer 2 layout uvec2[4]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(64, 1, 1)

layout(std430, set = 0, binding = 32) readonly buffer Source { float source[]; };
layout(std430, set = 0, binding = 33) buffer Samples { vec4 samples[]; };
// Four 64-bit values: width, height, the row stride and the offset in
// floats; their low halves are all that a buffer of 4 GiB or less needs.
layout(std430, set = 0, binding = 34) readonly buffer Layout { uvec2 words[4]; };

void main() {
  const uint width = words[0].x, height = words[1].x;
  const uint stride = words[2].x, offset = words[3].x;
  const uint columns = min(width, 64u);
  const uint j = gl_GlobalInvocationID.x, y = gl_GlobalInvocationID.y;
  if (j >= columns || y >= height) return;
  const uint x = min((2u * j + 1u) * width / (2u * columns), width - 1u);
  const uint at = offset + y * stride + 4u * x;
  if (at + 3u >= uint(source.length())) return;
  samples[y * columns + j] = vec4(source[at], source[at + 1u], source[at + 2u], source[at + 3u]);
}
