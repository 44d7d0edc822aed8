// lineProcess: the bent box's line circuits, walked along each line in the
// order a signal meets them: the enhancer's ringing to the right of edges,
// a tapped delay line repeating the picture further along the line, an
// echo loop feeding the output back into itself, a high-gain boost into
// the amplifier's rails, the smear of a slow amplifier, and the sag of an
// overloaded supply after bright parts. How far the line's own signal
// reaches down towards sync level (where a sync separator would take it
// for a pulse) is left in line-info for the sync pass.
// texture 0 inputPicture read
// texture 1 outputPicture readwrite
// texture 6 lineInfo write
// buffer 0 u AnalogUniforms
// buffer 2 lineMod float[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_WALKER_THREADGROUP

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1, rgba32f) uniform image2D outputPicture;
layout(set = 0, binding = 6) uniform writeonly image2D lineInfo;
OV_RECORD(AnalogUniforms);
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };

#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"
#include "orvelune/wire.glsl"
#include "orvelune/subcarrier.glsl"
#include "orvelune/line_records.glsl"
#include "orvelune/analog_clip.glsl"
#include "orvelune/ringing.glsl"

// Below black towards the sync tip, where a separator starts to see sync.
const float kSyncThreshold = -0.1;

vec3 inputAt(float x, int y) {
  if (x < 0.0) return vec3(0.0);
  const float i = floor(x);
  const vec3 a = imageLoad(inputPicture, ivec2(int(i), y)).rgb;
  const vec3 b = imageLoad(inputPicture, ivec2(min(int(i) + 1, int(u.gridWidth) - 1), y)).rgb;
  return mix(a, b, x - i);
}

// The output already written at position x (< the sample being made).
vec3 outputAt(float x, int y, int now) {
  if (x < 0.0) return vec3(0.0);
  const float i = floor(x);
  const vec3 a = imageLoad(outputPicture, ivec2(int(i), y)).rgb;
  if (int(i) + 1 >= now) return a;
  return mix(a, imageLoad(outputPicture, ivec2(int(i) + 1, y)).rgb, x - i);
}

void main() {
  OV_READ_RECORD();
  const int y = int(gl_GlobalInvocationID.x);
  if (y >= int(u.lines)) return;
  const int width = int(u.gridWidth);
  const bool enhance = featureOn(kCircuitEnhance) && u.enhanceOn != 0u && u.enhanceDir == 0u;
  const vec3 coefficients = vec3(u.ringA1, u.ringA2, u.enhanceGain);
  const float wander = ringWander(uint(y));
  const float delay = max(u.echoDelay + lineOffset(y, kLineEchoDelay), 1.0);
  const bool echoOn = featureOn(kCircuitEcho) && u.echoOn != 0u && u.echo != 0.0;

  Resonator ring = restingResonator(wireLuma(inputAt(0.0, y)));
  vec3 smeared = inputAt(0.0, y);
  // The delay paths are coupled through capacitors: they repeat changes,
  // not the level, which follows the input's and the output's running
  // means (over about a quarter of a line).
  const float coupling = 1.0 / max(0.25 * float(width), 8.0);
  vec3 inputLevel = smeared, outputLevel = smeared;
  float supply = 0.0, toSync = 0.0;
  for (int x = 0; x < width; ++x) {
    // The sample's own input, loaded once: inputAt would mix in the next
    // sample by a weight of nothing.
    const vec3 source = imageLoad(inputPicture, ivec2(x, y)).rgb;
    vec3 v = source;
    if (enhance) {
      const float r = ringStep(ring, wireLuma(source), 0.0, coefficients, wander,
                               uvec3(uint(x), uint(y), u.frameIndex));
      v = addRing(v, r, subcarrierTurns(float(x), y), vSwitch(y));
    }
    // Without taps the loop is left out: a software device runs a loop's
    // first pass whole even when every lane leaves it at once.
    if (featureOn(kCircuitTaps) && u.echoTaps > 0u) {
      float gain = u.tapGain;
      for (uint k = 1u; k <= u.echoTaps; ++k, gain *= u.tapDecay) {
        const float at = float(x) - float(k) * delay;
        if (at >= 0.0) v += gain * (inputAt(at, y) - inputLevel);
      }
    }
    inputLevel += coupling * (source - inputLevel);
    if (echoOn && float(x) >= delay) v += u.echo * (outputAt(float(x) - delay, y, x) - outputLevel);
    if (featureOn(kCircuitBoost) && u.bendBoost > 0.0) v = wireWithLuma(v, clipSignal(0.5 + (wireLuma(v) - 0.5) * u.bendBoost));
    smeared = mix(v, smeared, u.smear);
    v = smeared;
    if (featureOn(kCircuitOverload) && u.overload > 0.0) {
      // The supply takes some fifty samples to sag and to recover.
      supply += 0.02 * (wireLuma(v) - supply);
      v = wireAddLuma(v, -0.9 * u.overload * max(supply - 0.55, 0.0));
    }
    toSync += max(kSyncThreshold - wireLuma(v), 0.0) + u.overload * max(supply - 0.55, 0.0);
    outputLevel += coupling * (v - outputLevel);
    imageStore(outputPicture, ivec2(x, y), vec4(v, 1.0));
  }
  imageStore(lineInfo, ivec2(y, 0), vec4(0.0, 0.0, 4.0 * toSync / float(width), 0.0));
}
