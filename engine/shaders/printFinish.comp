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
// texture 7 source sampled
// buffer 0 pr PrintUniforms
// buffer 1 u TubeUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(set = 0, binding = 7) uniform texture2D source;
layout(std430, set = 0, binding = 32) readonly buffer Print { PrintUniforms pr; };
layout(std430, set = 0, binding = 33) readonly buffer Uniforms { TubeUniforms u; };

#include "orvelune/tube_face.glsl"
#include "orvelune/tube_finish.glsl"

const vec3 kInks[7] = vec3[](vec3(0.10, 0.10, 0.11), vec3(0.00, 0.47, 0.75), vec3(1.00, 0.33, 0.62),
                             vec3(0.00, 0.66, 0.47), vec3(1.00, 0.69, 0.12), vec3(0.89, 0.16, 0.20),
                             vec3(0.96, 0.96, 0.94));
const vec3 kPapers[5] = vec3[](vec3(0.96, 0.96, 0.94), vec3(0.96, 0.92, 0.80), vec3(0.84, 0.82, 0.76),
                               vec3(0.70, 0.56, 0.40), vec3(0.07, 0.07, 0.08));

vec3 srgbLinear(vec3 c) { return decodeTransfer(c, 0u); }
vec3 linearToDisplay(vec3 c) { return encodeTransfer(c, 0u); }
vec3 inkColour(uint i) { return srgbLinear(kInks[min(i, 6u)]); }
vec3 paperColour() { return srgbLinear(kPapers[min(pr.paper, 4u)]); }

// The picture's own colour at a point of the print (display units down the
// page).
vec3 pictureAt(vec2 p) {
  vec2 at = vec2(p.x / pr.pixelAspect, p.y);
  if (u.rowZeroIsBottom != 0u) at.y = outputSize().y - at.y;
  return textureLod(sampler2D(picture, linearClamp), at / outputSize(), 0.0).rgb;
}

// The tone to print, 0 black to 1 white, after the print's contrast.
float tone(vec3 colour) { return clamp((luma(colour) - 0.5) * pr.contrast + 0.5, 0.0, 1.0); }

// How much of the paper an ink must cover to give `t`: dark ink on light
// paper covers the darks, light ink on dark paper the lights.
float coverageFor(float t, vec3 ink) {
  const float lp = luma(linearToDisplay(paperColour())), li = luma(linearToDisplay(ink));
  if (abs(lp - li) < 0.05) return 1.0 - t;
  return clamp((t - lp) / (li - lp), 0.0, 1.0);
}

vec2 rotate(vec2 v, float a) { return mat2(cos(a), sin(a), -sin(a), cos(a)) * v; }

float hashAt(vec2 cell, uint salt) { return hash01(uvec3(uvec2(ivec2(cell) + 0x40000), salt ^ (pr.seed << 8))); }

// Round halftone dots of coverage c at print position p (pixels) on a
// screen of `size` pixels turned by `angle`; antialiased over a pixel.
float halftone(vec2 p, float c, float size, float angle) {
  const vec2 f = fract(rotate(p, -angle) / size) - 0.5;
  float edge;  // distance inside the ink, in cells
  if (c <= 0.5) {
    edge = sqrt(c / kPi) - length(f);
  } else {
    // Past half the dots merge: the paper shows as round holes at the
    // cells' corners.
    edge = length(0.5 - abs(f)) - sqrt((1.0 - c) / kPi);
  }
  if (c <= 0.0) return 0.0;
  if (c >= 1.0) return 1.0;
  return clamp(0.5 + edge * size, 0.0, 1.0);
}

// Uneven ink: a soft, blotchy density at a few times the dot size.
float inkDensity(vec2 p) {
  if (pr.grain <= 0.0) return 1.0;
  const vec2 at = p / (6.0 * max(pr.size, 1.0));
  const vec2 i = floor(at), f = fract(at);
  const vec2 w = f * f * (3.0 - 2.0 * f);
  const float n = mix(mix(hashAt(i, 0x61u), hashAt(i + vec2(1, 0), 0x61u), w.x),
                      mix(hashAt(i + vec2(0, 1), 0x61u), hashAt(i + vec2(1, 1), 0x61u), w.x), w.y);
  return 1.0 - 0.45 * pr.grain * n;
}

// Flecks in the paper: tiny specks where ink would not take.
float paperFleck(vec2 p) {
  if (pr.grain <= 0.0) return 0.0;
  return hashAt(floor(p), 0x62u) < 0.015 * pr.grain ? 1.0 : 0.0;
}

// Stippled dots of one size, scattered by the seed; a cell keeps its dot
// with the probability its coverage asks, larger dots once every cell has
// one.
float stipple(vec2 p, float c, float size) {
  const float cell = max(0.5 * size, 1.5);
  const vec2 at = p / cell;
  const vec2 base = floor(at);
  float ink = 0.0;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const vec2 k = base + vec2(i, j);
      const vec2 centre = k + 0.5 + 0.6 * (vec2(hashAt(k, 0x71u), hashAt(k, 0x72u)) - 0.5);
      // The local tone decides, so that dots follow the picture's detail.
      const float here = coverageFor(tone(pictureAt(centre * cell)), inkColour(pr.ink));
      if (hashAt(k, 0x73u) >= min(2.0 * here, 1.0)) continue;
      const float radius = 0.4 * sqrt(max(2.0 * here, 1.0)) * (0.85 + 0.3 * hashAt(k, 0x74u));
      ink = max(ink, clamp(0.5 + (radius - length(at - centre)) * cell, 0.0, 1.0));
    }
  }
  return ink;
}

// Chunky ordered dither: each cell of `size` pixels one of `levels` tones.
vec3 dithered(vec2 p) {
  const float size = max(pr.size, 1.0);
  const vec2 cell = floor(p / size);
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 4; ++i) sum += pictureAt((cell + 0.25 + 0.5 * vec2(i & 1, i >> 1)) * size);
  const float t = tone(sum * 0.25);
  const uvec2 b = uvec2(ivec2(cell) + 0x40000) & 7u;
  // The 8 × 8 Bayer threshold from the bits of the cell's place.
  uint bayer = 0u;
  for (uint k = 0u; k < 3u; ++k) {
    const uint x = (b.x >> k) & 1u, y = (b.y >> k) & 1u;
    bayer |= ((x ^ y) | (y << 1)) << (4u - 2u * k);
  }
  const float threshold = (float(bayer) + 0.5) / 64.0;
  const float steps = float(max(pr.levels, 2u) - 1u);
  const float q = min(floor(t * steps + threshold), steps) / steps;
  const vec3 ink = kInks[min(pr.ink, 6u)], paper = kPapers[min(pr.paper, 4u)];
  return srgbLinear(mix(ink, paper, q));
}

// Hatching strokes broken into dashes.
float dashes(vec2 p, float c, out vec3 colour) {
  const float size = max(pr.size, 2.0);
  // The picture's edges at the stroke's scale: strokes turn along them.
  const float h = 0.75 * size;
  const float gx = luma(pictureAt(p + vec2(h, 0.0))) - luma(pictureAt(p - vec2(h, 0.0)));
  const float gy = luma(pictureAt(p + vec2(0.0, h))) - luma(pictureAt(p - vec2(0.0, h)));
  const vec2 along = vec2(cos(pr.angle), sin(pr.angle));
  vec2 contour = length(vec2(gx, gy)) > 1e-4 ? normalize(vec2(-gy, gx)) : along;
  if (dot(contour, along) < 0.0) contour = -contour;
  const float follow = pr.alignment * smoothstep(0.02, 0.2, length(vec2(gx, gy)));
  const vec2 direction = normalize(mix(along, contour, follow) + 1e-5 * along);
  const vec2 local = vec2(dot(p, direction), dot(p, vec2(-direction.y, direction.x))) / size;
  const float row = floor(local.y);
  const float dash = fract(local.x / 3.6 + hashAt(vec2(row, 0.0), 0x81u));
  colour = pictureAt(p);
  if (dash > 0.8) return 0.0;
  const float width = min(c / 0.8, 1.0);
  const float edge = 0.5 * width - abs(fract(local.y) - 0.5);
  return width <= 0.0 ? 0.0 : clamp(0.5 + edge * size, 0.0, 1.0);
}

// Two inks that together best explain the colour: in linear light each
// layer multiplies the paper by its ink's transmission, so the logarithms
// add; least squares over the three channels.
vec2 twoInks(vec3 colour, vec3 paper, vec3 ink1, vec3 ink2) {
  const vec3 target = log(max(colour, 1e-3) / paper);
  const vec3 a = log(max(ink1, 1e-3) / paper), b = log(max(ink2, 1e-3) / paper);
  const float aa = dot(a, a), ab = dot(a, b), bb = dot(b, b);
  const float det = aa * bb - ab * ab;
  if (abs(det) < 1e-6) return vec2(clamp(dot(target, a) / max(aa, 1e-6), 0.0, 1.0), 0.0);
  const vec2 c = vec2(bb * dot(target, a) - ab * dot(target, b), aa * dot(target, b) - ab * dot(target, a)) / det;
  return clamp(c, 0.0, 1.0);
}

vec3 printed(vec2 p) {
  const vec3 paper = paperColour();
  const vec3 ink = inkColour(pr.ink);
  const vec3 colour = pictureAt(p);
  const float t = tone(colour);
  // With the source's colours the dots carry the picture's own colour,
  // a little deeper, as ink is.
  const vec3 own = 0.8 * clamp(decodeTransfer(colour, u.transfer), 0.0, 1.0);
  const vec3 dotColour = pr.sourceColor != 0u ? own : ink;
  switch (pr.style) {
    case 1u: {
      const float c = coverageFor(t, dotColour);
      return mix(paper, dotColour, halftone(p, c, max(pr.size, 2.0), pr.angle));
    }
    case 2u: {
      const float c = stipple(p, coverageFor(t, dotColour), pr.size) * inkDensity(p) * (1.0 - paperFleck(p));
      return mix(paper, dotColour, c);
    }
    case 3u: {
      const vec3 ink2 = inkColour(pr.ink2);
      const vec3 graded = decodeTransfer(clamp((colour - 0.5) * pr.contrast + 0.5, 0.0, 1.0), u.transfer);
      const vec2 share = twoInks(max(graded, 0.0), paper, ink, ink2);
      const float a = hashAt(vec2(float(pr.seed), 3.0), 0x91u) * 2.0 * kPi;
      const vec2 offset = pr.registration * vec2(cos(a), sin(a));
      const float size = max(pr.size, 2.0);
      const float c1 = halftone(p, share.x, size, pr.angle) * inkDensity(p);
      const float c2 = halftone(p + offset, share.y, size, pr.angle + 0.5236) * inkDensity(p + 97.0);
      const float fleck = 1.0 - paperFleck(p);
      return paper * pow(ink / paper, vec3(c1 * fleck)) * pow(ink2 / paper, vec3(c2 * fleck));
    }
    case 4u: return dithered(p);
    case 5u: {
      vec3 unused;
      const float c = dashes(p, coverageFor(t, dotColour), unused);
      return mix(paper, dotColour, c);
    }
    default: return decodeTransfer(colour, u.transfer);
  }
}

void main() {
  const uvec2 t = gl_GlobalInvocationID.xy;
  if (t.x >= pr.regionWidth || t.y >= pr.regionHeight) return;
  const uvec2 pixel = uvec2(pr.originX, pr.originY) + t;
  const uvec2 at = pr.viewport != 0u ? t : pixel;
  if (any(greaterThanEqual(at, uvec2(imageSize(destination))))) return;
  // Print positions run down the page, in display units.
  vec2 p = vec2(pixel) + 0.5;
  if (u.rowZeroIsBottom != 0u) p.y = outputSize().y - p.y;
  p.x *= pr.pixelAspect;
  const vec3 screen = decodeTransfer(
      textureLod(sampler2D(picture, linearClamp), (vec2(pixel) + 0.5) / outputSize(), 0.0).rgb, u.transfer);
  const vec3 light = mix(screen, printed(p), pr.mix);
  const vec3 c = encodeTransfer(max(light, 0.0), u.transfer);
  imageStore(destination, ivec2(at), vec4(ditherTo(mixWithSource(c, pixel), pixel), 1.0));
}
