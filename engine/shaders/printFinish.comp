// printFinish: the finished picture printed on paper. Ink covers a share of
// each area of the paper that matches the tone it must reproduce; how it is
// laid down is the style:
//   Halftone  round dots on a screen turned by `angle`, growing with the
//             tone until they merge and leave round holes;
//   Stipple   dots of one size scattered at random, denser in the darks;
//   Risograph two inks, each the share of the picture it best explains
//             (layers of ink darken the paper multiplicatively), each
//             screened at its own angle, the second out of register;
//   Dither    chunky cells in `levels` tones between ink and paper, ordered
//             dither;
//   Dash      hatching strokes broken into dashes, thicker in the darks,
//             turning to follow the picture's edges by `alignment`.
// Stipple and Risograph show paper flecks and uneven ink by `grain`. Inks
// and paper mix in linear light; the picture's intensity against the
// source and dither come last, from the tube record.
// texture 0 picture sampled
// texture 1 destination write
// texture 3 cells read
// texture 7 source sampled
// buffer 0 pr PrintUniforms
// buffer 1 u TubeUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(set = 0, binding = 3, rgba32f) uniform readonly image2D cells;
layout(set = 0, binding = 7) uniform texture2D source;
OV_RECORD_BUFFER(32, Print) { PrintUniforms pr; };
OV_RECORD_BUFFER(33, Uniforms) { TubeUniforms u; };

#include "orvelune/tube_face.glsl"
#include "orvelune/tube_finish.glsl"
#include "orvelune/print.glsl"

// A round halftone dot of coverage c at place f of its cell, antialiased
// over a pixel.
float halftoneDot(vec2 f, float c, float size) {
  if (c <= 0.0) return 0.0;
  if (c >= 1.0) return 1.0;
  float edge;  // distance inside the ink, in cells
  if (c <= 0.5) {
    edge = sqrt(c / kPi) - length(f);
  } else {
    // Past half the dots merge: the paper shows as round holes at the
    // cells' corners.
    edge = length(0.5 - abs(f)) - sqrt((1.0 - c) / kPi);
  }
  return clamp(0.5 + edge * size, 0.0, 1.0);
}

// What printCells worked out for a cell of a screen whose first cell is
// `first`; a risograph's second screen lies `below` rows down.
vec4 heldCell(vec2 cell, ivec2 first, int below) {
  return imageLoad(cells, clamp(ivec2(cell) - first + ivec2(0, below), ivec2(0), imageSize(cells) - 1));
}

// Uneven ink: a soft, blotchy density over a few dot sizes, two octaves.
float inkDensity(vec2 p) {
  if (pr.grain <= 0.0) return 1.0;
  float n = 0.0;
  for (int octave = 0; octave < 2; ++octave) {
    const vec2 at = p / ((octave == 0 ? 7.0 : 2.5) * max(pr.size, 1.0)) + 13.0 * float(octave);
    const vec2 i = floor(at), f = fract(at);
    const vec2 w = f * f * (3.0 - 2.0 * f);
    const uint salt = 0x61u + uint(octave);
    n += (octave == 0 ? 0.65 : 0.35) *
         mix(mix(hashAt(i, salt), hashAt(i + vec2(1, 0), salt), w.x),
             mix(hashAt(i + vec2(0, 1), salt), hashAt(i + vec2(1, 1), salt), w.x), w.y);
  }
  return 1.0 - 0.3 * pr.grain * n;
}

// Flecks in the paper: tiny specks where ink would not take.
float paperFleck(vec2 p) {
  if (pr.grain <= 0.0) return 0.0;
  return hashAt(floor(p), 0x62u) < 0.015 * pr.grain ? 1.0 : 0.0;
}

// Stippled dots of one size (about `size` across) scattered by the seed on
// a jittered grid of cells (printCells), overlaps counted.
float stipple(vec2 p, vec3 ink, bool ownColours) {
  const float cell = stippleCell();
  const vec2 at = p / cell;
  const vec2 base = floor(at);
  const vec2 lumas = paperAndInk(ink);
  const ivec2 first = firstCell(cell, 0.0, vec2(0.0));
  float covered = 0.0;
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      const vec2 k = base + vec2(i, j);
      const vec4 held = heldCell(k, first, 0);
      // The cells hold each dot in the print's one ink.
      const float r = ownColours ? stippleDot(k, held.z, lumas) : held.w;
      if (r < 0.0) continue;
      covered = max(covered, clamp(0.5 + (r - length(at - held.xy)) * cell, 0.0, 1.0));
    }
  }
  return covered;
}

// Chunky ordered dither: each cell of `size` pixels one of `levels` tones.
vec3 dithered(vec2 p) {
  const float size = max(pr.size, 1.0);
  const vec2 cell = floor(p / size);
  const float t = heldCell(cell, firstCell(size, 0.0, vec2(0.0)), 0).x;
  const uvec2 b = uvec2(ivec2(cell) + 0x40000) & 7u;
  // The 8 × 8 Bayer threshold from the bits of the cell's place.
  uint bayer = 0u;
  for (uint k = 0u; k < 3u; ++k) {
    const uint x = (b.x >> k) & 1u, y = (b.y >> k) & 1u;
    bayer |= (((x ^ y) << 1) | y) << (4u - 2u * k);
  }
  const float threshold = (float(bayer) + 0.5) / 64.0;
  const float steps = float(max(pr.levels, 2u) - 1u);
  const float q = min(floor(t * steps + threshold), steps) / steps;
  const vec3 ink = kInks[min(pr.ink, 6u)], paper = kPapers[min(pr.paper, 4u)];
  return srgbLinear(mix(ink, paper, q));
}

// Hatching strokes broken into dashes.
float dashes(vec2 p, float c) {
  const float size = max(pr.size, 2.0);
  // The picture's edges at the stroke's scale: strokes turn along them.
  const float h = 0.75 * size;
  const float gx = luma(lineFree(p + vec2(h, 0.0))) - luma(lineFree(p - vec2(h, 0.0)));
  const float gy = luma(lineFree(p + vec2(0.0, h))) - luma(lineFree(p - vec2(0.0, h)));
  const vec2 along = vec2(cos(pr.angle), sin(pr.angle));
  vec2 contour = length(vec2(gx, gy)) > 1e-4 ? normalize(vec2(-gy, gx)) : along;
  if (dot(contour, along) < 0.0) contour = -contour;
  const float follow = pr.alignment * smoothstep(0.02, 0.2, length(vec2(gx, gy)));
  const vec2 direction = normalize(mix(along, contour, follow) + 1e-5 * along);
  const vec2 local = vec2(dot(p, direction), dot(p, vec2(-direction.y, direction.x))) / size;
  const float row = floor(local.y);
  const float dash = fract(local.x / 3.6 + hashAt(vec2(row, 0.0), 0x81u));
  if (dash > 0.8) return 0.0;
  const float width = min(c / 0.8, 1.0);
  const float edge = 0.5 * width - abs(fract(local.y) - 0.5);
  return width <= 0.0 ? 0.0 : clamp(0.5 + edge * size, 0.0, 1.0);
}

// The dot colour where the source's colours print: the picture's own
// colour, a little deeper, as ink is.
vec3 ownInk(vec3 colour) { return 0.8 * clamp(decodeTransfer(colour, u.transfer), 0.0, 1.0); }
bool inOwnColours() { return featureOn(kPrintOwnInk) && pr.sourceColor != 0u; }

vec3 printed(vec2 p) {
  const vec3 paper = paperColour();
  const vec3 ink = inkColour(pr.ink);
  const float size = max(pr.size, 2.0);
  // Each style's path only where the pipeline keeps it.
  if (featureOn(kPrintHalftone) && pr.style == 1u) {
    // Each cell's dot from the tone over the cell.
    vec2 cell;
    const vec2 f = screenCell(p, size, pr.angle, cell);
    const vec3 colour = heldCell(cell, firstCell(size, pr.angle, vec2(0.0)), 0).rgb;
    const vec3 dotColour = inOwnColours() ? ownInk(colour) : ink;
    return mix(paper, dotColour, halftoneDot(f, coverageFor(tone(colour), paperAndInk(dotColour)), size));
  }
  if (featureOn(kPrintStipple) && pr.style == 2u) {
    const bool own = inOwnColours();
    const vec3 dotColour = own ? ownInk(screenedAt(p, size)) : ink;
    const float c = stipple(p, dotColour, own) * inkDensity(p) * (1.0 - paperFleck(p));
    return mix(paper, dotColour, c);
  }
  if (featureOn(kPrintRisograph) && pr.style == 3u) {
    // Two screens, the second turned by 30 degrees and out of register.
    const vec3 ink2 = inkColour(pr.ink2);
    const vec2 offset = risoOffset();
    vec2 cell1, cell2;
    const vec2 f1 = screenCell(p, size, pr.angle, cell1);
    const vec2 f2 = screenCell(p + offset, size, secondScreenAngle(), cell2);
    const ivec2 first1 = firstCell(size, pr.angle, vec2(0.0)), first2 = firstCell(size, secondScreenAngle(), offset);
    const float c1 = halftoneDot(f1, heldCell(cell1, first1, 0).x, size) * inkDensity(p);
    const float c2 = halftoneDot(f2, heldCell(cell2, first2, imageSize(cells).y / 2).x, size) * inkDensity(p + 97.0);
    const float fleck = 1.0 - paperFleck(p);
    // Each layer of ink passes its own share of the light.
    return paper * exp(c1 * fleck * log(max(ink, 1e-3) / paper) + c2 * fleck * log(max(ink2, 1e-3) / paper));
  }
  if (featureOn(kPrintDither) && pr.style == 4u) return dithered(p);
  if (featureOn(kPrintDash) && pr.style == 5u) {
    const vec3 colour = screenedAt(p, size);
    const vec3 dotColour = inOwnColours() ? ownInk(colour) : ink;
    return mix(paper, dotColour, dashes(p, coverageFor(tone(colour), paperAndInk(dotColour))));
  }
  return decodeTransfer(pictureAt(p), u.transfer);
}

void main() {
#ifdef OV_FRAGMENT
  // Drawn over the pixels the threads store to, from where they start.
  const uvec2 t = OV_INVOCATION.xy - (pr.viewport != 0u ? uvec2(0u) : uvec2(pr.originX, pr.originY));
#else
  const uvec2 t = gl_GlobalInvocationID.xy;
#endif
  if (t.x >= pr.regionWidth || t.y >= pr.regionHeight) OV_SKIP;
  const uvec2 pixel = uvec2(pr.originX, pr.originY) + t;
  const uvec2 at = pr.viewport != 0u ? t : pixel;
  if (any(greaterThanEqual(at, uvec2(imageSize(destination))))) OV_SKIP;
  // Print positions run down the page, in display units.
  vec2 p = vec2(pixel) + 0.5;
  if (u.rowZeroIsBottom != 0u) p.y = outputSize().y - p.y;
  p.x *= pr.pixelAspect;
  const vec3 screen = decodeTransfer(
      texture(sampler2D(picture, linearClamp), (vec2(pixel) + 0.5) / outputSize()).rgb, u.transfer);
  const vec3 light = mix(screen, printed(p), pr.mix);
  const vec3 c = encodeTransfer(max(light, 0.0), u.transfer);
  OV_STORE(destination, ivec2(at), vec4(ditherTo(mixWithSource(c, pixel), pixel), 1.0));
}
