// The colour mask and the phosphor coating: how much of each gun's light
// reaches the glass at a point of the face. Expects the tube record as `u`
// and tube_face.glsl included before.
#ifndef ORVELUNE_TUBE_MASK_GLSL
#define ORVELUNE_TUBE_MASK_GLSL

#include "features.glsl.h"
#include "noise.glsl"

const float kSinSixty = 0.8660254;

// Dots on a triangular lattice, each colour on its own sub-lattice, so that
// every three neighbours form a red, green and blue triad; same-colour dots
// lie one triad apart. `m` is in triads.
void shadowMask(vec2 m, float edge, out vec3 pattern, out vec3 average, out ivec2 cell) {
  const float s = 1.0 / sqrt(3.0);
  const float row = m.y / (s * kSinSixty);
  const ivec2 base = ivec2(floor(vec2(m.x / s - 0.5 * row, row)));
  const float radius = 0.5 * s * min(0.95 * u.maskFill * (1.0 + 0.5 * u.maskLens), 1.15);
  pattern = vec3(0.0);
  float nearest = 1e9;
  cell = base;
  // The cells of the rhombus m lies in, and around them those a dot may
  // reach from: where the look's dots cannot reach past the rhombus's four
  // (the others lie 0.87 of a spacing or more from m) the pipeline leaves
  // the rest out.
  const int around = featureOn(kTubeShadowWide) ? 1 : 0;
  for (int dr = -around; dr <= 1 + around; ++dr) {
    for (int di = -around; di <= 1 + around; ++di) {
      const ivec2 k = base + ivec2(di, dr);
      vec2 centre = vec2(s * (float(k.x) + 0.5 * float(k.y)), s * kSinSixty * float(k.y));
      if (featureOn(kTubeCellNoise) && u.cellIrregularity > 0.0) {
        // Hand-made screens: every dot a little off its place.
        const uvec2 key = noiseCell(k);
        centre += 0.12 * s * u.cellIrregularity *
                  (vec2(hash01(uvec3(key, 0x31u)), hash01(uvec3(key, 0x32u))) - 0.5);
      }
      const float d = length(m - centre);
      const int colour = ((k.x - k.y) % 3 + 3) % 3;
      const float dot = 1.0 - smoothstep(radius - 0.5 * edge, radius + 0.5 * edge, d);
      pattern[colour] = max(pattern[colour], dot);
      if (d < nearest) {
        nearest = d;
        cell = k;
      }
    }
  }
  average = vec3(kPi * radius * radius / (3.0 * kSinSixty * s * s));
}

// The mask's transmission for each gun at face position q (picture heights
// from the centre) before any fading: the cells' pattern over its average,
// so that a field too fine to resolve keeps its brightness.
vec3 maskPattern(vec2 q, out ivec2 cell) {
  const vec2 m = q * u.triadsPerPH;
  const float triadsPerPixel = u.maskFootprint / 1.5;
  const float edge = sqrt(sq(u.phosphorEdge * (1.0 + u.maskLens)) + sq(triadsPerPixel));
  vec3 pattern, average;
  if (pathOn(kTubeShadowMask, kTubeStripeMask, u.maskType == 3u)) {
    shadowMask(m, edge, pattern, average, cell);
  } else {
    // Vertical phosphor stripes, red, green, blue in every triad.
    const float width = min(0.8 * u.maskFill * (1.0 + 0.5 * u.maskLens), 0.98) / 3.0;
    const float column = floor(m.x);
    cell = ivec2(column, 0);
    for (int c = 0; c < 3; ++c) {
      const float d = abs(fract(m.x - (float(c) + 0.5) / 3.0 + 0.5) - 0.5);
      pattern[c] = 1.0 - smoothstep(0.5 * (width - edge), 0.5 * (width + edge), d);
    }
    average = vec3(width);
    if (featureOn(kTubeSlotMask) && u.maskType == 2u) {
      // Slot mask: the stripes break into slots, staggered column by column.
      const float gap = clamp(0.18 * (2.0 - u.maskFill), 0.05, 0.4);
      const float shifted = m.y + 0.5 * mod(column, 2.0);
      const float d = abs(fract(shifted) - 0.5);
      const float open = 0.5 * (1.0 - gap);
      pattern *= 1.0 - smoothstep(open - 0.5 * edge, open + 0.5 * edge, 0.5 - d);
      pattern = min(pattern, vec3(1.0));
      average *= 1.0 - gap;
      cell.y = int(floor(shifted));
    }
  }
  if (featureOn(kTubeCellNoise) && (u.maskGrain > 0.0 || u.cellIrregularity > 0.0)) {
    // Coating grain and hand-made unevenness: each cell its own strength.
    const uvec2 key = noiseCell(cell);
    const float grain = hash01(uvec3(key, 0x51u));
    const float uneven = hash01(uvec3(key, 0xa3u)) - 0.5;
    pattern *= (1.0 - 0.35 * u.maskGrain * grain) * (1.0 + 0.6 * u.cellIrregularity * uneven);
  }
  return pattern / max(average, vec3(1e-3));
}

// How visible the mask can be: cells much smaller than a pixel cannot be
// drawn and fade to their mean.
float maskVisibility() {
  if (!featureOn(kTubeMask) || u.maskType == 0u || u.maskStrength <= 0.0) return 0.0;
  return u.maskStrength * (1.0 - smoothstep(0.35, 0.9, u.maskFootprint));
}

// How much of each gun's light the mask lets through at q.
vec3 maskFactor(vec2 q, vec3 light) {
  const float strength = maskVisibility();
  if (strength <= 0.0) return vec3(1.0);
  ivec2 cell;
  const vec3 factor = mix(vec3(1.0), maskPattern(q, cell), strength);
  // Bright cells swell into their neighbours: the texture fades in highlights.
  return mix(factor, vec3(1.0), u.cellBloom * clamp(light, 0.0, 1.0));
}

// Thin horizontal wires across an aperture grille, a third of the way from
// the top and from the bottom.
float damperShade(vec2 q) {
  if (!featureOn(kTubeDamper) || u.damperWires == 0u || u.maskType != 1u) return 1.0;
  const float width = max(u.damperWidthPH, u.pixelPH);
  const float cover = u.damperWidthPH / width;
  float shade = 1.0;
  for (int i = 0; i < 2; ++i) {
    const float y = i == 0 ? -1.0 / 6.0 : 1.0 / 6.0;
    shade *= 1.0 - 0.8 * cover * exp(-sq((q.y - y) / (0.5 * width)));
  }
  return shade;
}

// The phosphor coating's mottle, at the scale of its dots (two grains a
// triad), faded where the grains are finer than a pixel.
float coatingTexture(vec2 q) {
  if (!featureOn(kTubeCoating) || u.phosphorTexture <= 0.0) return 1.0;
  const float cells = 2.0 * u.triadsPerPH;
  const float visible = 1.0 - smoothstep(0.25, 0.75, cells * u.pixelPH);
  if (visible <= 0.0) return 1.0;
  return 1.0 + 2.0 * u.phosphorTexture * visible * (smoothNoise(q * cells, 0x7fu) - 0.5);
}

#endif
