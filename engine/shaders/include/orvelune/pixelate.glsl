// Shared by the pixelate kernels: a block's colour and whether the mask
// takes it, the same whether a block is worked out once (pixelateCells) or
// by each of its pixels. Expects `source` (sampled), `u` (PixelateUniforms)
// and the features to be declared.
#ifndef ORVELUNE_PIXELATE_GLSL
#define ORVELUNE_PIXELATE_GLSL

#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"

vec3 at(vec2 uv) { return texture(sampler2D(source, linearClamp), uv).rgb; }

// The luma change across the edge width around `uv`.
float edgeStrength(vec2 uv, vec2 reach) {
  const float dx = luma(at(uv + vec2(reach.x, 0.0))) - luma(at(uv - vec2(reach.x, 0.0)));
  const float dy = luma(at(uv + vec2(0.0, reach.y))) - luma(at(uv - vec2(0.0, reach.y)));
  return length(vec2(dx, dy));
}

// Block size in normalised units; the picture is `aspect` heights wide.
vec2 pixelateBlock() {
  const float height = max(u.cellHeight, 0.5 / float(u.lines));
  return vec2(height * u.blockAspect / max(u.aspect, 1e-3), height);
}

// What block `cell` shows: its centre sample, or its mean.
vec3 blockColour(vec2 cell, vec2 block) {
  if (pathOn(kPixelatePoint, kPixelateMean, u.sampling == 1u)) return at((cell + 0.5) * block);
  // A fixed 5 × 5 spread of filtered reads stands for the block's mean.
  vec3 blocky = vec3(0.0);
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) blocky += at((cell + (vec2(i, j) + 0.5) / 5.0) * block);
  }
  return blocky / 25.0;
}

// How much of block `cell` the mask lets through.
float blockMask(vec2 cell, vec2 block) {
  if (u.mask == 0u) return 1.0;
  const vec2 centre = (cell + 0.5) * block;
  const float soft = 0.5 * max(u.softness, 1e-3);
  float edges = 0.0, patches = 0.0;
  if (featureOn(kPixelateEdges) && (u.mask == 1u || u.mask == 3u)) {
    const vec2 reach = vec2(u.edgeRadius / max(u.aspect, 1e-3), u.edgeRadius);
    edges = smoothstep(u.edgeThreshold - soft, u.edgeThreshold + soft, edgeStrength(centre, reach));
  }
  if (featureOn(kPixelatePatches) && (u.mask == 2u || u.mask == 3u)) {
    const vec2 at = centre * vec2(u.aspect, 1.0) * u.noiseScale;
    const float n = evenNoise(vec3(at, u.time), u.noiseDetail, 0x51u);
    patches = coverageMask(n, u.coverage, soft);
  }
  return max(edges, patches);
}

#endif
