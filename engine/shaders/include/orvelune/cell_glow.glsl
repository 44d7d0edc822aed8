// The share of a phosphor cell's light that its glow sheds around it: it
// grows with the cell's brightest channel and saturates; `cellGlow` is the
// tube record's.
#ifndef ORVELUNE_CELL_GLOW_GLSL
#define ORVELUNE_CELL_GLOW_GLSL

float cellShare(vec3 e, float cellGlow) {
  const vec3 c = max(e, 0.0);
  const float m = max(c.r, max(c.g, c.b));
  return cellGlow * m / (m + 0.25);
}

#endif
