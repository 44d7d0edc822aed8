// beamCurrent: the beam's strength along every scan line, once for each of
// a row of places across the line, for the tube to read instead of working
// it out again for every output pixel and every line it gathers (where
// lines are sparser than pixels). A place
// averages the signal over the width of an output pixel and raises it to
// the tube gamma; interlaced, the other field's lines come from the
// previous picture, faded, or stay dark. There are at least two places to
// an output pixel and, where a pixel spans less than two signal samples,
// two to a sample, so that reading between them stays close to the beam
// worked out at the pixel itself. The count fixes the signal samples a place
// averages.
// texture 1 current write
// texture 2 signal read
// texture 5 previousField read
// buffer 0 u TubeUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/image_filter.glsl"

OV_THREADGROUP(64, 1, 1)

layout(set = 0, binding = 1) uniform writeonly image2D current;
layout(set = 0, binding = 2, rgba32f) uniform readonly image2D signal;
layout(set = 0, binding = 5, rgba32f) uniform readonly image2D previousField;
OV_RECORD(TubeUniforms);

OV_ALONG_ROW(signalAlong, signal)
OV_ALONG_ROW(previousAlong, previousField)

void main() {
  OV_READ_RECORD();
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  const ivec2 size = imageSize(current);
  if (any(greaterThanEqual(p, size))) OV_SKIP;
  const ivec2 grid = imageSize(signal);
  // Interlaced, the current field draws its own lines and the other field's
  // still glow from the previous picture; at field rate only one shows.
  float gain = 1.0;
  bool fromPrevious = false;
  if (featureOn(kTubeInterlace) && u.interlaceMode != 0u && (uint(p.y) & 1u) != u.fieldParity) {
    gain = u.interlaceMode == 2u ? 0.0 : u.previousFieldGain;
    fromPrevious = true;
  }
  if (gain <= 0.0) {
    OV_STORE(current, p, vec4(0.0));
    return;
  }
  // A pixel spans this much of the line.
  const float spread = u.pixelPH / (u.aspect * u.overscanScale);
  const int taps = fixedCount(clamp(int(ceil(0.5 * spread * float(grid.x))), 1, 8));
  const float x = (float(p.x) + 0.5) / float(size.x);
  vec3 s = vec3(0.0);
  for (int i = 0; i < taps; ++i) {
    const float at = x + ((float(i) + 0.5) / float(taps) - 0.5) * spread;
    s += fromPrevious ? previousAlong(at, p.y).rgb : signalAlong(at, p.y).rgb;
  }
  OV_STORE(current, p, vec4(gain * pow(max(s / float(taps), 0.0), vec3(u.tubeGamma)), 1.0));
}
