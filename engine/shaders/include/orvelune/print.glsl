// What the print's kernels share: the picture as the page sees it, the tone
// it asks for, the seeded hash of a cell and the stipple's cells. Expects
// the print record as `pr`, the tube record as `u`, the picture as
// `picture`, and colour.glsl and tube_face.glsl.
#ifndef ORVELUNE_PRINT_GLSL
#define ORVELUNE_PRINT_GLSL

// The picture's own colour at a point of the print (display units down the
// page).
vec3 pictureAt(vec2 p) {
  vec2 at = vec2(p.x / pr.pixelAspect, p.y);
  if (u.rowZeroIsBottom != 0u) at.y = outputSize().y - at.y;
  return textureLod(sampler2D(picture, linearClamp), at / outputSize(), 0.0).rgb;
}

// The tone to print, 0 black to 1 white, after the print's contrast.
float tone(vec3 colour) { return clamp((luma(colour) - 0.5) * pr.contrast + 0.5, 0.0, 1.0); }

// The picture without its scan lines: two reads half a line apart.
vec3 lineFree(vec2 p) {
  const float pitch = u.screenZoom * float(u.outputHeight) / float(max(u.lines, 1u));
  return 0.5 * (pictureAt(p - vec2(0.0, 0.25 * pitch)) + pictureAt(p + vec2(0.0, 0.25 * pitch)));
}

float hashAt(vec2 cell, uint salt) { return hash01(uvec3(uvec2(ivec2(cell) + 0x40000), salt ^ (pr.seed << 8))); }

// The stipple's cells, in display units, and where cell k's dot lies (in
// cells), jittered by the seed.
float stippleCell() { return max(0.6 * pr.size, 1.5); }
vec2 stippleCentre(vec2 k) { return k + 0.5 + 0.8 * (vec2(hashAt(k, 0x71u), hashAt(k, 0x72u)) - 0.5); }

// The image of the stipple's cells holds cell k at k + kStippleMargin, so
// that the cells a page's edge reaches past it are there too.
const int kStippleMargin = 2;

#endif
