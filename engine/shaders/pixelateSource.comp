// pixelateSource: the picture in blocks, as a digital effects unit or an
// overloaded codec shows it. Blocks are `cellHeight` of the picture high and
// `blockAspect` times as wide; each shows its centre sample or the mean of
// the block. A mask can confine the blocks to the picture's edges (where
// the luma changes across `edgeRadius`), to drifting patches of fractal
// noise covering `coverage` of the picture, or to both; the mask is decided
// per block, so whole blocks switch, with `softness` blending them in.
// texture 0 source sampled
// texture 1 outputPicture write
// buffer 0 u PixelateUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(PixelateUniforms);

vec3 at(vec2 uv) { return textureLod(sampler2D(source, linearClamp), uv, 0.0).rgb; }

// The luma change across the edge width around `uv`.
float edgeStrength(vec2 uv, vec2 reach) {
  const float dx = luma(at(uv + vec2(reach.x, 0.0))) - luma(at(uv - vec2(reach.x, 0.0)));
  const float dy = luma(at(uv + vec2(0.0, reach.y))) - luma(at(uv - vec2(0.0, reach.y)));
  return length(vec2(dx, dy));
}

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) OV_SKIP;
  const vec2 grid = vec2(u.gridWidth, u.lines);
  // Block size in normalised units; the picture is `aspect` heights wide.
  const float height = max(u.cellHeight, 0.5 / grid.y);
  const vec2 block = vec2(height * u.blockAspect / max(u.aspect, 1e-3), height);
  const vec2 uv = (vec2(p) + 0.5) / grid;
  const vec2 cell = floor(uv / block);
  const vec2 centre = (cell + 0.5) * block;

  vec3 blocky;
  if (pathOn(kPixelatePoint, kPixelateMean, u.sampling == 1u)) {
    blocky = at(centre);
  } else {
    // A fixed 5 × 5 spread of filtered reads stands for the block's mean.
    blocky = vec3(0.0);
    for (int j = 0; j < 5; ++j) {
      for (int i = 0; i < 5; ++i) blocky += at((cell + (vec2(i, j) + 0.5) / 5.0) * block);
    }
    blocky /= 25.0;
  }

  float mask = 1.0;
  if (u.mask != 0u) {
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
    mask = max(edges, patches);
  }
  const vec3 c = texelFetch(sampler2D(source, nearestClamp), p, 0).rgb;
  OV_STORE(outputPicture, p, vec4(mix(c, blocky, u.amount * mask), 1.0));
}
