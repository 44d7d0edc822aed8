// The line-info texture: (lines + 1) × 1 texels, RGBA32Float. Texel y < lines
// describes scan line y (0 at the top):
//   r  horizontal displacement of the line, as a fraction of the active line
//      (positive moves the picture right), from sync and timebase errors
//   g, b, a  zero unless a pass that writes them says otherwise
// Texel `lines` describes the frame as a whole and is zero unless written.
#ifndef ORVELUNE_LINE_INFO_GLSL
#define ORVELUNE_LINE_INFO_GLSL

float lineShift(texture2D lineInfo, int line) {
  return texelFetch(sampler2D(lineInfo, nearestClamp), ivec2(line, 0), 0).r;
}

#endif
