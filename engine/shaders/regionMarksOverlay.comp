// regionMarksOverlay: draws the tracker's marks over the picture in its ink,
// as a tracking monitor does: boxes, corner brackets or crosshairs (boxes
// and brackets may add a cross at the centroid), lines linking the marks
// from the largest down, and labels with the mark's number, its centroid
// (percent across, percent down) or its area (percent of the picture) in a
// small segment font. Line width and label size are pixels of a 1080-line
// picture; `pixelAspect` makes a grid sample's width comparable to a line.
// texture 0 inputPicture
// texture 1 outputPicture write
// buffer 0 u RegionMarksUniforms
// texture 5 labelTexts read
// buffer 10 result RegionMarksResult
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/region_marks.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(RegionMarksUniforms);
OV_RECORD_BUFFER(42, Result) { RegionMarksResult result; };
layout(set = 0, binding = 5, rgba32f) uniform readonly image2D labelTexts;

// 3 × 5 glyphs, three bits a row from the top: 0 … 9, comma, percent.
const uint kGlyphs[12] = uint[12](0x7b6fu, 0x2c97u, 0x73e7u, 0x73cfu, 0x5bc9u, 0x79cfu, 0x79efu,
                                  0x7249u, 0x7befu, 0x7bcfu, 0x0014u, 0x52a5u);

// Everything is measured in line spacings: x across, y down the picture.
float lines() { return float(imageSize(outputPicture).y); }
float across() { return float(imageSize(outputPicture).x) * u.pixelAspect; }

vec2 cellPoint(vec2 cell) { return cell / vec2(kCellsAcross, kCellsDown) * vec2(across(), lines()); }

float ink(float distance, float halfWidth) { return clamp(halfWidth + 0.5 - distance, 0.0, 1.0); }

float segment(vec2 p, vec2 a, vec2 b) {
  const vec2 ab = b - a;
  const float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
  return length(p - a - t * ab);
}

// Signed distance to a rectangle's outline (negative inside).
float box(vec2 p, vec2 lo, vec2 hi) {
  const vec2 d = abs(p - 0.5 * (lo + hi)) - 0.5 * (hi - lo);
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

float cross(vec2 p, vec2 c, float arm, float halfWidth) {
  return max(ink(segment(p, c - vec2(arm, 0.0), c + vec2(arm, 0.0)), halfWidth),
             ink(segment(p, c - vec2(0.0, arm), c + vec2(0.0, arm)), halfWidth));
}

// Mark k's label over p, its text as regionMarksLabels wrote it.
float label(vec2 p, uint k) {
  const RegionLabel place = result.labels[k];
  if (!featureOn(kMarksNumbers | kMarksCentroids | kMarksAreas) || place.visible == 0u || u.labels == 0u) return 0.0;
  const float pixel = u.labelSize / 7.0 * lines() / 1080.0;
  const ivec2 g = ivec2(floor((p - vec2(place.x * across(), place.y * lines())) / pixel));
  if (g.x < 0 || g.y < 0 || g.y >= 5 || g.x % 4 == 3 || k >= uint(imageSize(labelTexts).x)) return 0.0;
  const vec4 text = imageLoad(labelTexts, ivec2(k, 0));
  const uint character = uint(g.x / 4);
  if (character >= uint(text.z)) return 0.0;
  const uint glyph = (uint(character < 4u ? text.x : text.y) >> (4u * (character % 4u))) & 15u;
  const uint bit = uint(4 - g.y) * 3u + uint(2 - g.x % 4);
  return float((kGlyphs[glyph] >> bit) & 1u);
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (any(greaterThanEqual(p, imageSize(outputPicture)))) OV_SKIP;
  const vec4 c = texelFetch(sampler2D(inputPicture, nearestClamp), p, 0);
  const float row = u.rowZeroIsBottom != 0u ? lines() - 1.0 - float(p.y) : float(p.y);
  const vec2 at = vec2((float(p.x) + 0.5) * u.pixelAspect, row + 0.5);
  const float halfWidth = 0.5 * max(u.lineWidth * lines() / 1080.0, 0.5);
  const float arm = 0.03 * lines();

  float cover = 0.0;
  vec2 previousCentre = vec2(0.0);
  for (uint k = 0u; k < min(result.count, 16u); ++k) {
    const RegionMark m = result.regions[k];
    const vec2 lo = cellPoint(vec2(m.left, m.top));
    const vec2 hi = cellPoint(vec2(m.right + 1u, m.bottom + 1u));
    const vec2 centre = cellPoint(vec2(m.sumX, m.sumY) / float(max(m.area, 1u)) + 0.5);
    const float outline = ink(abs(box(at, lo, hi)), halfWidth);
    if (featureOn(kMarksBoxes) && u.style == 1u) {
      cover = max(cover, outline);
    } else if (featureOn(kMarksBrackets) && u.style == 2u) {
      const vec2 reach = vec2(0.25 * min(hi.x - lo.x, hi.y - lo.y) + halfWidth);
      const vec2 fromCorner = min(at - lo, hi - at);
      if (all(lessThanEqual(fromCorner, reach))) cover = max(cover, outline);
    }
    if (featureOn(kMarksCrosses) && (u.style == 3u || u.centers != 0u)) cover = max(cover, cross(at, centre, arm, halfWidth));
    if (featureOn(kMarksLinks) && u.links != 0u && k > 0u) cover = max(cover, ink(segment(at, previousCentre, centre), halfWidth));
    cover = max(cover, label(at, k));
    previousCentre = centre;
  }
  const vec3 marked = mix(c.rgb, vec3(u.red, u.green, u.blue), u.mix * cover);
  OV_STORE(outputPicture, p, vec4(marked, c.a));
}
