// The per-line offsets of the line modulators: nine floats a scan line at
// buffer 2, added to a parameter's frame value on that line. A kernel that
// includes this declares `lineMod` (the buffer) and a record `u` whose
// `lineMod` member holds the mask of the channels that are written.
#ifndef ORVELUNE_LINE_RECORDS_GLSL
#define ORVELUNE_LINE_RECORDS_GLSL

const uint kLineHHold = 0u;
const uint kLineDrive = 1u;
const uint kLineEchoDelay = 2u;  // samples
const uint kLineBurstPhase = 3u;  // radians
const uint kLineCrossColor = 4u;
const uint kLineChromaDrive = 5u;
const uint kLineBrightness = 6u;
const uint kLineSaturation = 7u;
const uint kLineHue = 8u;

float lineOffset(int y, uint channel) {
  const uint index = uint(y) * 9u + channel;
  return (u.lineMod & (1u << channel)) != 0u && index < uint(lineMod.length()) ? lineMod[index] : 0.0;
}

#endif
