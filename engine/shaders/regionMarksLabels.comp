// regionMarksLabels: the text of each mark's label (its number, its
// centroid in percent across and down, or its area in percent of the
// picture), worked out once for the pixels that draw it: glyph indices four
// bits each, the first four characters in x, the next four in y (whole
// numbers, exact as floats), and the count in z.
// texture 1 labelTexts write
// buffer 0 u RegionMarksUniforms
// buffer 10 result RegionMarksResult
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/region_marks.glsl"

OV_WALKER_THREADGROUP

layout(set = 0, binding = 1, rgba32f) uniform writeonly image2D labelTexts;
OV_RECORD(RegionMarksUniforms);
OV_RECORD_BUFFER(42, Result) { RegionMarksResult result; };

const uint kComma = 10u, kPercent = 11u;

void appendNumber(inout uint text[8], inout uint count, uint value) {
  uint digits = 1u;
  for (uint v = value; v >= 10u; v /= 10u) ++digits;
  for (uint i = 0u; i < digits && count + digits - 1u - i < 8u; ++i) {
    text[count + digits - 1u - i] = value % 10u;
    value /= 10u;
  }
  count = min(count + digits, 8u);
}

void main() {
  OV_READ_RECORD();
  const uint k = gl_GlobalInvocationID.x;
  if (k >= min(result.count, 16u) || k >= uint(imageSize(labelTexts).x)) return;
  const RegionMark m = result.regions[k];
  uint text[8] = uint[8](0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u);
  uint count = 0u;
  if (u.labels == 1u) {
    appendNumber(text, count, k + 1u);
  } else if (u.labels == 2u) {
    const float area = float(max(m.area, 1u));
    appendNumber(text, count, uint(round(100.0 * (float(m.sumX) / area + 0.5) / float(kCellsAcross))));
    text[count++] = kComma;
    appendNumber(text, count, uint(round(100.0 * (float(m.sumY) / area + 0.5) / float(kCellsDown))));
  } else {
    appendNumber(text, count, max(uint(round(100.0 * float(m.area) / float(kCells))), 1u));
    text[count++] = kPercent;
  }
  uint first = 0u, second = 0u;
  for (uint i = 0u; i < 4u; ++i) {
    first |= text[i] << (4u * i);
    second |= text[4u + i] << (4u * i);
  }
  imageStore(labelTexts, ivec2(k, 0), vec4(float(first), float(second), float(count), 0.0));
}
