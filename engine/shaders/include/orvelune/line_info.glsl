// The line-info texture: (lines + 1) × 1 texels, RGBA32Float. Texel y < lines
// describes scan line y (0 at the top):
//   r  horizontal displacement of the line, as a fraction of the active line
//      (positive moves the picture right), from sync and timebase errors;
//      the final filter places each line by it
//   g  the tape's own timing error of the line (head switching, tracking),
//      which the timebase shift applies to the signal before decoding
//   b  how much the line's own signal disturbs the sync separator (false
//      sync from an overdriven or echoing signal), from line processing
//   a  the raster statistics: the line's mean beam load, then the load the
//      high voltage carries when the line is drawn; zero when they do not run
// Texel `lines` describes the frame as a whole and is zero unless written;
// its a is the frame's mean beam load (raster statistics).
#ifndef ORVELUNE_LINE_INFO_GLSL
#define ORVELUNE_LINE_INFO_GLSL

float lineShift(texture2D lineInfo, int line) {
  return texelFetch(sampler2D(lineInfo, nearestClamp), ivec2(line, 0), 0).r;
}

float tapeShift(texture2D lineInfo, int line) {
  return texelFetch(sampler2D(lineInfo, nearestClamp), ivec2(line, 0), 0).g;
}

float rasterLineLoad(texture2D lineInfo, int line) {
  return texelFetch(sampler2D(lineInfo, nearestClamp), ivec2(line, 0), 0).a;
}

float rasterFrameLoad(texture2D lineInfo, int lines) {
  return texelFetch(sampler2D(lineInfo, nearestClamp), ivec2(lines, 0), 0).a;
}

#endif
