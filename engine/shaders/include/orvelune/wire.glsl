// The video signal on the wire between the encoder and the decoder, held in
// a picture's rgb by the kind of input the set is fed (the record `u` of
// the including kernel gives it as `mode`):
//   0 RGB        (R, G, B)
//   1 component  (Y, I, Q)
//   2 S-Video    (Y, C, 0): luma and the modulated chroma on their own wires
//   3 composite  (Y + C, 0, 0)
// Passes between the encoder and the decoder work on the luma-carrying part
// through these helpers, so that they behave alike for every input.
#ifndef ORVELUNE_WIRE_GLSL
#define ORVELUNE_WIRE_GLSL

#include "features.glsl.h"

const uint kWireRGB = 0u;
const uint kWireComponent = 1u;
const uint kWireSVideo = 2u;
const uint kWireComposite = 3u;
const float kTwoPi = 6.283185307179586;

// Whether the set is fed through `mode`; a pipeline compiled for one kind
// of input has the others' paths folded away.
bool wireIs(uint mode) { return featureOn(kInputRGB << mode) && u.mode == mode; }

float wireLuma(vec3 w) { return wireIs(kWireRGB) ? luma(w) : w.r; }

vec3 wireAddLuma(vec3 w, float d) { return wireIs(kWireRGB) ? w + d : vec3(w.r + d, w.gb); }

vec3 wireWithLuma(vec3 w, float y) { return wireAddLuma(w, y - wireLuma(w)); }

// Chroma (I, Q) added at a subcarrier phase of `turns`; `vSign` is PAL's
// line-by-line switch of the second axis (1 for NTSC).
float modulate(vec2 iq, float turns, float vSign) {
  const float a = kTwoPi * fract(turns);
  return iq.x * cos(a) + vSign * iq.y * sin(a);
}

vec3 wireAddChroma(vec3 w, vec2 iq, float turns, float vSign) {
  if (wireIs(kWireRGB)) return w + fromYIQ(vec3(0.0, iq));
  if (wireIs(kWireComponent)) return w + vec3(0.0, iq);
  const float c = modulate(iq, turns, vSign);
  return wireIs(kWireSVideo) ? w + vec3(0.0, c, 0.0) : w + vec3(c, 0.0, 0.0);
}

vec3 encodeWire(vec3 rgb, float turns, float vSign) {
  const vec3 yiq = toYIQ(rgb);
  if (wireIs(kWireRGB)) return rgb;
  if (wireIs(kWireComponent)) return yiq;
  const float c = modulate(yiq.yz, turns, vSign);
  return wireIs(kWireSVideo) ? vec3(yiq.x, c, 0.0) : vec3(yiq.x + c, 0.0, 0.0);
}

// Channels that carry luma (and take bias, clipping and black level).
vec3 lumaChannels() { return wireIs(kWireRGB) ? vec3(1.0) : vec3(1.0, 0.0, 0.0); }

#endif
