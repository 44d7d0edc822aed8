// regionMarksSelect: one thread picks the marks. Components smaller than the
// minimum area (a share of the picture) are dropped; of the rest the
// largest are kept, at most `limit`, largest first (the first in reading
// order among equals). Each gets a label place: above its box's top-left
// corner, or below the box when that would leave the picture or cover the
// label of a larger mark.
// buffer 0 u RegionMarksUniforms
// buffer 10 result RegionMarksResult readwrite
// buffer 11 statistics RegionMark[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/region_marks.glsl"

OV_THREADGROUP(1, 1, 1)

OV_RECORD(RegionMarksUniforms);
layout(std430, set = 0, binding = 42) buffer Result { RegionMarksResult result; };
layout(std430, set = 0, binding = 43) readonly buffer Statistics { RegionMark statistics[]; };

bool overlaps(vec4 a, vec4 b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

void main() {
  OV_READ_RECORD();
  if (gl_GlobalInvocationID.x != 0u) return;
  const uint limit = clamp(u.limit, 1u, 16u);
  const float smallest = max(u.minimumArea * float(kCells), 1.0);
  uint chosen[16];
  uint count = 0u;
  for (uint cell = 0u; cell < kCells; ++cell) {
    const uint area = statistics[cell].area;
    if (area == 0u || float(area) < smallest) continue;
    uint at = count;
    while (at > 0u && statistics[chosen[at - 1u]].area < area) --at;
    if (at >= limit) continue;
    for (uint k = min(count, limit - 1u); k > at; --k) chosen[k] = chosen[k - 1u];
    chosen[at] = cell;
    count = min(count + 1u, limit);
  }
  result.count = count;

  // A label is five font pixels high; a font pixel is a seventh of the
  // label size (pixels of a 1080-line picture).
  const float pixel = u.labelSize / 7.0 / 1080.0;
  const vec2 size = vec2(12.0 * pixel / max(u.pictureAspect, 1e-3), 5.0 * pixel);
  vec4 placed[16];
  for (uint k = 0u; k < 16u; ++k) {
    if (k >= count) {
      result.regions[k] = RegionMark(0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u);
      result.labels[k] = RegionLabel(0.0, 0.0, 0u);
      continue;
    }
    const RegionMark m = statistics[chosen[k]];
    result.regions[k] = m;
    const float left = min(float(m.left) / float(kCellsAcross), 1.0 - size.x);
    vec2 at = vec2(left, float(m.top) / float(kCellsDown) - size.y - pixel);
    bool clash = at.y < 0.0;
    for (uint j = 0u; j < k && !clash; ++j) clash = overlaps(vec4(at, at + size), placed[j]);
    if (clash) at.y = float(m.bottom + 1u) / float(kCellsDown) + pixel;
    at = max(at, vec2(0.0));
    placed[k] = vec4(at, at + size);
    result.labels[k] = RegionLabel(at.x, at.y, u.labels != 0u ? 1u : 0u);
  }
}
