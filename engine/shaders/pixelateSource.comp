// pixelateSource: the picture in blocks, as a digital effects unit or an
// overloaded codec shows it. Blocks are `cellHeight` of the picture high and
// `blockAspect` times as wide; each shows its centre sample or the mean of
// the block. A mask can confine the blocks to the picture's edges (where
// the luma changes across `edgeRadius`), to drifting patches of fractal
// noise covering `coverage` of the picture, or to both; the mask is decided
// per block, so whole blocks switch, with `softness` blending them in.
// Where pixelateCells has worked each block out (a picture of cells wider
// than one), its pixels read it there.
// texture 0 source sampled
// texture 1 outputPicture write
// texture 3 cells read
// buffer 0 u PixelateUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 3, rgba32f) uniform readonly image2D cells;
OV_RECORD(PixelateUniforms);

#include "orvelune/pixelate.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) OV_SKIP;
  const vec2 grid = vec2(u.gridWidth, u.lines);
  const vec2 block = pixelateBlock();
  const vec2 uv = (vec2(p) + 0.5) / grid;
  const vec2 cell = floor(uv / block);
  // A pipeline built for the cells has the blocks' own work folded away.
  vec4 held = vec4(0.0);
  if (featureOn(kPixelateCells) && imageSize(cells).x > 1) {
    held = imageLoad(cells, clamp(ivec2(cell), ivec2(0), imageSize(cells) - 1));
  } else if (featureOn(kPixelatePoint) || featureOn(kPixelateMean)) {
    held = vec4(blockColour(cell, block), blockMask(cell, block));
  }
  const vec3 c = texelFetch(sampler2D(source, nearestClamp), p, 0).rgb;
  OV_STORE(outputPicture, p, vec4(mix(c, held.rgb, u.amount * held.a), 1.0));
}
