// The colour subcarrier on the signal grid, for kernels whose record `u` is
// an AnalogUniforms. Its phase (in turns) advances cyclesPerSample along a
// line, linePhase from one line of a field to the next, half of that
// between the two fields of an interlaced frame, and framePhase per frame;
// a kernel defining OV_COUNTED counts frames modulo framePeriod instead
// (the short sequences of game consoles).
#ifndef ORVELUNE_SUBCARRIER_GLSL
#define ORVELUNE_SUBCARRIER_GLSL

// Grid rows between two neighbouring lines of one field.
uint fieldLineStride() { return max(u.combStride >> u.pal, 1u); }

uint fieldLine(int y) { return uint(y) / fieldLineStride(); }

float frameTurns() {
#ifdef OV_COUNTED
  const uint step = u.framePeriod > 0u ? u.frameIndex % u.framePeriod : 0u;
#else
  // Every phase step of the broadcast sequences is a multiple of 1/12.
  const uint step = u.frameIndex % 12u;
#endif
  return fract(u.framePhase * float(step));
}

float lineTurns(int y) {
  const uint stride = fieldLineStride();
  const uint line = uint(y) / stride, field = uint(y) % stride;
  return fract(u.linePhase * float(line % 12u) + 0.5 * u.linePhase * float(field) + frameTurns());
}

float subcarrierTurns(float x, int y) { return u.cyclesPerSample * x + lineTurns(y); }

// PAL sends the second chroma axis with its sign switched on every other
// line; NTSC does not.
float vSwitch(int y) { return u.pal != 0u && (fieldLine(y) & 1u) != 0u ? -1.0 : 1.0; }

#endif
