// The share of a phosphor cell's light that its glow sheds around it: it
// grows with the cell's brightest channel and saturates. Expects the tube
// record as `u`.
#ifndef ORVELUNE_CELL_GLOW_GLSL
#define ORVELUNE_CELL_GLOW_GLSL

float cellShare(vec3 e) {
  const vec3 c = max(e, 0.0);
  const float m = max(c.r, max(c.g, c.b));
  return u.cellGlow * m / (m + 0.25);
}

#endif
