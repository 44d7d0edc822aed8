// The body of analogEncode, analogEncodeCounted (which defines OV_COUNTED)
// and analogEncodeScanned (OV_SCANNED): the picture becomes the video
// signal of the set's input, line by line, and picks up what happens on the
// way: the drive, bias and clipping of the amplifier, a multipath ghost,
// noise and sparkles.
// Expects inputPicture (0), outputPicture (1), u (AnalogUniforms) and
// lineMod (2) to be declared; a scanned kernel declares the scan's source
// and record (signal_scan.glsl) in place of inputPicture, and a looped one
// (OV_LOOPED) the trip before and the loop's record (loop_mix.glsl) as well;
// a glowed one (OV_PRE_GLOWED) the glow and its record (pre_glow.glsl). With OV_TAPE_FIRST
// defined only the per-sample parts are declared, for tapeDeckEncode to call
// on each sample its deck plays back.
#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"
#include "orvelune/wire.glsl"
#include "orvelune/subcarrier.glsl"
#include "orvelune/line_records.glsl"
#include "orvelune/analog_clip.glsl"

// What the encoder takes from a line for each of its samples: the
// subcarrier's phase at the line's start, PAL's switch and the amplifier's
// drive. A kernel that encodes a run along a line works them out once for
// it: a software device repeats their divisions and buffer reads lane by
// lane in every step of a loop.
struct WireLine {
  float turns, vSign, drive;
};

WireLine wireLine(int y) {
  return WireLine(lineTurns(y), vSwitch(y), max(u.drive + lineOffset(y, kLineDrive), 0.0));
}

// The amplifier: gain and bias on the signal, into its rails.
vec3 amplify(vec3 w, float drive) {
  const vec3 lumaMask = lumaChannels();
  w = (w + u.driveBias * lumaMask) * drive;
  return mix(w, clipSignal(w), lumaMask);
}

// The amplified signal of the picture's sample at x on `line`.
vec3 wireOf(vec3 picture, int x, WireLine line) {
  return amplify(encodeWire(picture, u.cyclesPerSample * float(x) + line.turns, line.vSign), line.drive);
}

vec3 wireOf(vec3 picture, int x, int y) { return wireOf(picture, x, wireLine(y)); }

// Receiver noise: grains about one picture element long, stretched along
// the line into streaks, with finer octaves for detail.
float grain(float x, uvec2 key) {
  const float cell = max(u.snowScale, 1.0) * (1.0 + u.noiseStreak);
  float n = valueNoise(x, cell, key);
  float norm = 1.0;
  // Without the finer octaves the loop is left out: a software device runs
  // a loop's first pass whole even when every lane leaves it at once.
  if (!featureOn(kEncodeNoiseDetail)) return n * inversesqrt(norm);
  for (uint octave = 1u; octave <= 4u; ++octave) {
    const float weight = clamp(u.noiseDetail - float(octave - 1u), 0.0, 1.0);
    if (weight <= 0.0) break;
    const float a = weight * exp2(-0.5 * float(octave));
    n += a * valueNoise(x, cell * exp2(-float(octave)), key + uvec2(0u, octave * 0x3c6ef372u));
    norm += a * a;
  }
  return n * inversesqrt(norm);
}

// Sparkles: short bright or dark comets where the demodulator clicks, most
// of them on some lines when they clump.
float sparkles(int x, int y) {
  const float cell = max(u.snowScale, 1.0);
  const float at = float(x) / cell;
  const int first = int(floor(at));
  const uvec3 row = uvec3(uint(y), u.frameIndex, 0x51ed270bu);
  const float clumped = hash01(row) < 0.25 ? 4.0 : 0.0;
  const float rate = 0.35 * u.snow * mix(1.0, clumped, u.snowClumping);
  float s = 0.0;
  for (int c = first - 3; c <= first; ++c) {
    const uvec3 key = uvec3(uint(c), uint(y), u.frameIndex ^ 0x2545f491u);
    if (hash01(key) >= rate) continue;
    const float strength = 0.6 + 0.5 * hash01(key + uvec3(0u, 0u, 1u));
    const float sign = hash01(key + uvec3(0u, 0u, 2u)) < 0.7 ? 1.0 : -1.0;
    s += sign * strength * exp(-(at - float(c)) / 1.2);
  }
  return s;
}

// The signal w at p as the set receives it: with its noise and sparkles.
vec3 received(ivec2 p, vec3 w) {
  const vec3 lumaMask = lumaChannels();
  if (featureOn(kEncodeNoise) && u.noise > 0.0) {
    const float sigma = 0.25 * u.noise;
    const uvec2 key = uvec2(uint(p.y), u.frameIndex);
    vec3 n = vec3(grain(float(p.x), key));
    if (wireIs(kWireRGB)) {
      n.g = grain(float(p.x), key ^ uvec2(0u, 0x9e3779b9u));
      n.b = grain(float(p.x), key ^ uvec2(0u, 0x7f4a7c15u));
    } else if (wireIs(kWireComponent)) {
      n.gb = 0.5 * vec2(grain(float(p.x), key ^ uvec2(0u, 0x9e3779b9u)),
                        grain(float(p.x), key ^ uvec2(0u, 0x7f4a7c15u)));
    } else if (wireIs(kWireSVideo)) {
      n.g = grain(float(p.x), key ^ uvec2(0u, 0x9e3779b9u));
      n.b = 0.0;
    } else {
      n.gb = vec2(0.0);
    }
    w += u.noisePedestal * lumaMask + sigma * n;
  }
  if (featureOn(kEncodeSnow) && u.snow > 0.0) w += sparkles(p.x, p.y) * lumaMask;
  return w;
}

#ifndef OV_TAPE_FIRST
#if defined(OV_LOOPED) && defined(OV_SCANNED)
// The grid's sample, scanned here and mixed with the trip before.
vec3 picture(int x, int y) {
  const ivec2 q = ivec2(clamp(x, 0, int(u.gridWidth) - 1), y);
  return loopMixed(gridSignal(q), q);
}
#elif defined(OV_LOOPED)
// The grid's sample mixed with the trip before.
vec3 picture(int x, int y) {
  const ivec2 q = ivec2(clamp(x, 0, int(u.gridWidth) - 1), y);
  return loopMixed(imageLoad(inputPicture, q).rgb, q);
}
#elif defined(OV_PRE_GLOWED)
// The grid's sample with the glow added.
vec3 picture(int x, int y) {
  const ivec2 q = ivec2(clamp(x, 0, int(u.gridWidth) - 1), y);
  return preGlowed(imageLoad(inputPicture, q).rgb, q, vec2(imageSize(outputPicture)), preGlow);
}
#elif defined(OV_SCANNED)
// The grid's sample, scanned here from the source instead of read back.
vec3 picture(int x, int y) { return gridSignal(ivec2(clamp(x, 0, int(u.gridWidth) - 1), y)); }
#else
vec3 picture(int x, int y) {
  return imageLoad(inputPicture, ivec2(clamp(x, 0, int(u.gridWidth) - 1), y)).rgb;
}
#endif

vec3 wireAt(int x, int y) { return wireOf(picture(x, y), x, y); }

void main() {
  OV_READ_RECORD();
#ifdef OV_SCANNED
  scan = scanRecord;
#endif
#ifdef OV_LOOPED
  loop = loopRecord;
#endif
#ifdef OV_PRE_GLOWED
  preGlow = glowRecord;
#endif
  const ivec2 p = ivec2(OV_INVOCATION.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) OV_SKIP;
  vec3 w = wireAt(p.x, p.y);

  if (featureOn(kEncodeGhost) && u.ghost > 0.0) {
    // A reflection arrives ghostDelay later, weaker; its chroma comes with
    // the phase of where it left, so a ghost's colour is off.
    const float at = float(p.x) - u.ghostDelay;
    const float i = floor(at);
    const vec3 echo = at < 0.0 ? vec3(0.0)
                               : mix(wireAt(int(i), p.y), wireAt(int(i) + 1, p.y), at - i);
    w += u.ghost * echo;
  }
  OV_STORE(outputPicture, p, vec4(received(p, w), 1.0));
}
#endif
