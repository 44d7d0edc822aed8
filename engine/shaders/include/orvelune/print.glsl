// What the print's kernels share: inks and paper, the picture as the page
// and its screens see it, the tone it asks for, the seeded hash of a cell,
// and the cells that printCells works out once for the many pixels that
// look at them. Expects the print record as `pr`, the tube record as `u`,
// the picture as `picture`, and colour.glsl and tube_face.glsl.
#ifndef ORVELUNE_PRINT_GLSL
#define ORVELUNE_PRINT_GLSL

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
  return texture(sampler2D(picture, linearClamp), at / outputSize()).rgb;
}

// The tone to print, 0 black to 1 white, after the print's contrast.
float tone(vec3 colour) { return clamp((luma(colour) - 0.5) * pr.contrast + 0.5, 0.0, 1.0); }

// The picture without its scan lines: two reads half a line apart.
vec3 lineFree(vec2 p) {
  const float pitch = u.screenZoom * float(u.outputHeight) / float(max(u.lines, 1u));
  return 0.5 * (pictureAt(p - vec2(0.0, 0.25 * pitch)) + pictureAt(p + vec2(0.0, 0.25 * pitch)));
}

float hashAt(vec2 cell, uint salt) { return hash01(uvec3(uvec2(ivec2(cell) + 0x40000), salt ^ (pr.seed << 8))); }

// The picture as a screen of cells `size` wide sees it: finer detail
// averages out, larger forms stay.
vec3 screenedAt(vec2 p, float size) {
  const float step = 0.25 * size;
  return 0.25 * (lineFree(p + step * vec2(-1.0, -1.0)) + lineFree(p + step * vec2(1.0, -1.0)) +
                 lineFree(p + step * vec2(-1.0, 1.0)) + lineFree(p + step * vec2(1.0, 1.0)));
}

vec2 rotate(vec2 v, float a) { return mat2(cos(a), sin(a), -sin(a), cos(a)) * v; }

// The cell of a screen of `size` pixels turned by `angle` that holds p:
// p's place in the cell (-0.5 … 0.5), and the cell.
vec2 screenCell(vec2 p, float size, float angle, out vec2 cell) {
  const vec2 local = rotate(p, -angle) / size;
  cell = floor(local);
  return local - (cell + 0.5);
}

// The centre of a screen's cell.
vec2 cellCentre(vec2 cell, float size, float angle) { return rotate((cell + 0.5) * size, angle); }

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

// The two inks' shares of the picture over the cell at `centre`.
vec2 riso(vec2 centre, float size, vec3 paper, vec3 ink1, vec3 ink2) {
  const vec3 colour = screenedAt(centre, size);
  const vec3 graded = decodeTransfer(clamp((colour - 0.5) * pr.contrast + 0.5, 0.0, 1.0), u.transfer);
  return twoInks(max(graded, 0.0), paper, ink1, ink2);
}

// The risograph's second screen: turned by 30 degrees from the first, and
// printed out of register by risoOffset.
float secondScreenAngle() { return pr.angle + 0.5236; }

// How far out of register the risograph's second screen is printed.
vec2 risoOffset() {
  const float a = hashAt(vec2(float(pr.seed), 3.0), 0x91u) * 2.0 * kPi;
  return pr.registration * vec2(cos(a), sin(a));
}

// The tone over a dither cell of `size` pixels.
float ditherTone(vec2 cell, float size) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 4; ++i) sum += lineFree((cell + 0.25 + 0.5 * vec2(i & 1, i >> 1)) * size);
  return tone(sum * 0.25);
}

// The display lumas of the paper and of an ink, worked out once for the
// many tones a pixel's neighbourhood may ask of them.
vec2 paperAndInk(vec3 ink) { return vec2(luma(linearToDisplay(paperColour())), luma(linearToDisplay(ink))); }

// How much of the paper an ink must cover to give `t`: dark ink on light
// paper covers the darks, light ink on dark paper the lights.
float coverageFor(float t, vec2 lumas) {
  const float lp = lumas.x, li = lumas.y;
  if (abs(lp - li) < 0.05) return 1.0 - t;
  return clamp((t - lp) / (li - lp), 0.0, 1.0);
}

// The stipple's cells, in display units, and where cell k's dot lies (in
// cells), jittered by the seed.
float stippleCell() { return max(0.6 * pr.size, 1.5); }
vec2 stippleCentre(vec2 k) { return k + 0.5 + 0.8 * (vec2(hashAt(k, 0x71u), hashAt(k, 0x72u)) - 0.5); }

// The radius (in cells) of cell k's dot where the picture's tone there is
// t, or -1 where the cell keeps none: a cell keeps its dot with the
// probability that gives the coverage the tone asks, and the darkest tones
// swell the dots.
float stippleDot(vec2 k, float t, vec2 lumas) {
  const float radius = 0.75 * stippleCell();
  const float full = kPi * radius * radius;  // a dot's area in cells
  const float c = coverageFor(t, lumas);
  const float density = -log(max(1.0 - c, 1e-3));  // dots a cell for coverage c
  if (hashAt(k, 0x73u) >= min(density / full, 1.0)) return -1.0;
  return radius * sqrt(max(density / full, 1.0)) * (0.85 + 0.3 * hashAt(k, 0x74u));
}

// The image of cells holds a screen's cells from `firstCell` on.
const int kCellMargin = 2;

// The first cell a screen of `size` turned by `angle` reaches over the page
// moved by `shift`, less kCellMargin, so that the cells a pixel looks at
// past the page's edge are there too.
ivec2 firstCell(float size, float angle, vec2 shift) {
  const vec2 page = vec2(float(u.outputWidth) * pr.pixelAspect, float(u.outputHeight));
  const vec2 a = rotate(shift, -angle) / size, b = rotate(vec2(page.x, 0.0) + shift, -angle) / size;
  const vec2 c = rotate(vec2(0.0, page.y) + shift, -angle) / size, d = rotate(page + shift, -angle) / size;
  return ivec2(floor(min(min(a, b), min(c, d)))) - kCellMargin;
}

#endif
