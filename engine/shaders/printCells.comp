// printCells: what a print's cells hold, worked out once for the many pixels
// that look at them: the picture's colour over each halftone cell, the two
// inks' shares over each cell of a risograph's two screens (the second's
// below the first's), each stipple cell's dot centre (in cells) and the
// tone of the picture there (and its dot's radius in the print's ink), the
// tone over each dither cell.
// texture 0 picture sampled
// texture 1 cells write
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
layout(set = 0, binding = 1, rgba32f) uniform writeonly image2D cells;
OV_RECORD_BUFFER(32, Print) { PrintUniforms pr; };
OV_RECORD_BUFFER(33, Uniforms) { TubeUniforms u; };

#include "orvelune/tube_face.glsl"
#include "orvelune/print.glsl"

void main() {
  const ivec2 i = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(i, imageSize(cells)))) return;
  const float size = max(pr.size, 2.0);  // the screens' cells
  vec4 held = vec4(0.0);
  if (featureOn(kPrintHalftone) && pr.style == 1u) {
    const vec2 cell = vec2(i + firstCell(size, pr.angle, vec2(0.0)));
    held.rgb = screenedAt(cellCentre(cell, size, pr.angle), size);
  } else if (featureOn(kPrintRisograph) && pr.style == 3u) {
    const int rows = imageSize(cells).y / 2;  // a screen's
    const vec3 paper = paperColour(), ink1 = inkColour(pr.ink), ink2 = inkColour(pr.ink2);
    if (i.y < rows) {
      const vec2 cell = vec2(i + firstCell(size, pr.angle, vec2(0.0)));
      held.x = riso(cellCentre(cell, size, pr.angle), size, paper, ink1, ink2).x;
    } else {
      const vec2 offset = risoOffset();
      const vec2 cell = vec2(i - ivec2(0, rows) + firstCell(size, secondScreenAngle(), offset));
      held.x = riso(cellCentre(cell, size, secondScreenAngle()) - offset, size, paper, ink1, ink2).y;
    }
  } else if (featureOn(kPrintStipple) && pr.style == 2u) {
    // The local tone decides, so that dots follow the picture's detail.
    const vec2 k = vec2(i + firstCell(stippleCell(), 0.0, vec2(0.0)));
    const vec2 centre = stippleCentre(k);
    held.xyz = vec3(centre, tone(lineFree(centre * stippleCell())));
    held.w = stippleDot(k, held.z, paperAndInk(inkColour(pr.ink)));
  } else if (featureOn(kPrintDither) && pr.style == 4u) {
    const float cellSize = max(pr.size, 1.0);
    held.x = ditherTone(vec2(i + firstCell(cellSize, 0.0, vec2(0.0))), cellSize);
  }
  imageStore(cells, i, held);
}
