// syncTimebase: the set's horizontal timing, one thread walking the lines of
// the field. Each line's sync pulse arrives a little off (jitter, a tape's
// timebase wobble, a tear where the sync is disturbed, false pulses from an
// overdriven signal); the set's flywheel oscillator follows the pulses it
// sees with a lag of pllTime lines, as far as its hold range allows, and
// drifts by the hold error between them, missing pulses when the sync is
// weak. A line shows displaced by the
// difference between its pulse and the oscillator, wrapped into the whole
// line with its blanking, so that a lost hold tears the picture into
// diagonal bands. After the heads switch, the oscillator starts the field
// off and bends the top lines (flagging); the tape's own skew at the bottom
// and in a mistracking band goes into the tape shift when the timebase
// shift pass applies it, else with the rest.
// texture 6 lineInfo readwrite
// buffer 0 u SyncUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"

OV_THREADGROUP(1, 1, 1)

layout(set = 0, binding = 6, rgba32f) uniform image2D lineInfo;
OV_RECORD(SyncUniforms);

const float kTwoPi = 6.283185307179586;
// The whole line, blanking included, in active lines.
const float kLinePeriod = 1.21;
// The most the flywheel corrects in one line, in active lines.
const float kHoldRange = 0.0012;

// The tape's timebase error down the field: octaves of slow waves that move
// with time.
float wobble(float v) {
  float sum = 0.0, amplitude = 1.0, frequency = 1.7;
  for (int octave = 0; octave < 5; ++octave) {
    const float weight = clamp(u.waveDetail - float(octave), 0.0, 1.0);
    if (weight <= 0.0) break;
    const float phase = hash01(uvec3(uint(octave), 0x243f6a88u, 0x85a308d3u));
    const float drift = u.waveSpeed * float(u.frameIndex % 100000u) * (1.0 + 0.6 * float(octave));
    sum += weight * amplitude * sin(kTwoPi * (frequency * v + drift + phase));
    amplitude *= 0.5;
    frequency *= 2.3;
  }
  return sum;
}

void main() {
  OV_READ_RECORD();
  if (gl_GlobalInvocationID.x != 0u) return;
  const int lines = int(u.lines);
  const float rows = float(max(u.lines, 1u));
  const bool rolling = u.syncMiss > 0.98;
  const bool tape = u.tapeOn != 0u;
  const float pll = max(u.pllTime, 1.0);
  // A missed pulse lets the oscillator run at its own rate.
  const float freeRun = u.hHold + 0.002 * hashSigned(uvec3(u.frameIndex, 0x13198a2eu, 7u));
  const int tearLine = int(hash01(uvec3(u.frameIndex, 0x03707344u, 1u)) * rows);
  const float tearSign = hash01(uvec3(u.frameIndex, 0x03707344u, 2u)) < 0.5 ? -1.0 : 1.0;

  float oscillator = u.hPhaseStart;
  if (tape) oscillator += 0.03 * u.headSwitch;
  for (int y = 0; y < lines; ++y) {
    const vec4 texel = imageLoad(lineInfo, ivec2(y, 0));
    const float v = (float(y) + 0.5) / rows;
    float pulse = 0.012 * u.jitter * gaussianNoise(uvec3(uint(y), u.frameIndex, 0x299f31d0u));
    if (tape) pulse += 0.008 * u.timebase * wobble(v);
    if (u.tear > 0.0 && y >= tearLine) pulse += 0.2 * u.tear * tearSign * exp(-float(y - tearLine) / 6.0);
    if (u.falseSyncGain > 0.0) pulse += u.falseSyncGain * texel.b;

    const bool seen = !rolling && hash01(uvec3(uint(y), u.frameIndex, 0xa4093822u)) >= u.syncMiss;
    oscillator += seen ? u.hHold : freeRun;
    // The correction is bounded (the hold range): a hold error beyond it
    // slips a little on every line and shears the picture.
    if (seen) oscillator += clamp((pulse - oscillator) / pll, -kHoldRange, kHoldRange);
    float shift = pulse - oscillator;

    float tapeShift = 0.0;
    if (tape) {
      const float switched = float(y) + 1.0 - (rows - u.headSwitchLines);
      if (u.headSwitchLines > 0.0 && switched > 0.0) {
        const float s = min(switched / u.headSwitchLines, 1.0);
        tapeShift += 0.15 * u.headSwitch * s * s;
      }
      if (u.tracking > 0.0) {
        float d = abs(v - u.trackingPos);
        d = min(d, 1.0 - d);
        const float halfWidth = 0.02 + 0.12 * u.tracking;
        if (d < halfWidth) {
          tapeShift += 0.03 * u.tracking * (1.0 - d / halfWidth) *
                       hashSigned(uvec3(uint(y), u.frameIndex, 0x082efa98u));
        }
      }
    }
    if (u.signalShift == 0u) {
      shift += tapeShift;
      tapeShift = 0.0;
    }
    shift -= kLinePeriod * floor(shift / kLinePeriod + 0.5);
    imageStore(lineInfo, ivec2(y, 0), vec4(shift, tapeShift, texel.b, texel.a));
  }
}
