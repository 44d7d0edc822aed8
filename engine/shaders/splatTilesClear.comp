// splatTilesClear: no chunk counted yet in any tile of the beam picture.
// buffer 8 bins uint[] readwrite
// buffer 0 u SplatUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/splat.glsl.h"

OV_THREADGROUP(16, 4, 1)

OV_RECORD(SplatUniforms);
#include "orvelune/splat_tiles.glsl"

void main() {
  OV_READ_RECORD();
  const ivec2 at = ivec2(gl_GlobalInvocationID.xy), tiles = splatTileGrid();
  if (at.x < tiles.x && at.y < tiles.y) bins[at.y * tiles.x + at.x] = 0u;
}
