// The body of loopMix, and of analogEncodeLooped, which mixes the trip
// before into the picture it scans and encodes without writing either: the
// picture of the trip before comes back delayed along the line by the cable
// (shiftSamples), in light rather than signal (invGamma), with its colour
// turned by the phase the loop adds (hue), and is mixed under the current
// picture by the loop gain, limited as an amplifier would clip it.
// Expects `previous` (an rgba32f image the size of the grid) and `loop`
// (LoopUniforms) to be declared.
#ifndef ORVELUNE_LOOP_MIX_GLSL
#define ORVELUNE_LOOP_MIX_GLSL

#include "orvelune/colour.glsl"

// The trip before, delayed along its line: between its two samples either
// side, the edge sample past the line's ends. The delay never leaves the
// line, so the line below would weigh nothing.
vec3 delayedTrip(ivec2 p) {
  const float at = (float(p.x) + 0.5 - loop.shiftSamples) - 0.5;
  const float i = floor(at);
  const int last = imageSize(previous).x - 1;
  const vec3 a = imageLoad(previous, ivec2(clamp(int(i), 0, last), p.y)).rgb;
  const vec3 b = imageLoad(previous, ivec2(clamp(int(i) + 1, 0, last), p.y)).rgb;
  return mix(a, b, at - i);
}

vec3 loopMixed(vec3 c, ivec2 p) {
  const vec3 back = delayedTrip(p);
  const vec3 q = pow(max(back, 0.0), vec3(loop.invGamma));
  const vec3 yiq = toYIQ(q);
  const vec2 turned = vec2(loop.hueCos * yiq.y - loop.hueSin * yiq.z, loop.hueSin * yiq.y + loop.hueCos * yiq.z);
  const vec3 returned = fromYIQ(vec3(yiq.x, turned));
  const vec3 mixed = (1.0 - 0.5 * min(loop.gain, 1.0)) * c + 0.5 * loop.gain * returned;
  return clamp(mixed, -0.4, 1.8);
}

#endif
