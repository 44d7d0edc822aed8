// printCells: the stipple's cells, worked out once for the many pixels that
// look for dots in them: each cell's dot centre (in cells) and the tone of
// the picture there.
// texture 0 picture sampled
// texture 1 cells write
// buffer 0 pr PrintUniforms
// buffer 1 u TubeUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1, rgba32f) uniform writeonly image2D cells;
OV_RECORD_BUFFER(32, Print) { PrintUniforms pr; };
OV_RECORD_BUFFER(33, Uniforms) { TubeUniforms u; };

#include "orvelune/tube_face.glsl"
#include "orvelune/print.glsl"

void main() {
  const ivec2 i = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(i, imageSize(cells)))) return;
  const vec2 k = vec2(i - kStippleMargin);
  const vec2 centre = stippleCentre(k);
  const float t = tone(lineFree(centre * stippleCell()));
  imageStore(cells, i, vec4(centre, t, 0.0));
}
