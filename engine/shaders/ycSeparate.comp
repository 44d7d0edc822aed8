// ycSeparate: the set's luma/chroma separator. A composite signal is split
// into luma and the modulated chroma by a notch (a band-pass around the
// subcarrier, sharp or wide), a comb that subtracts a neighbouring line of
// opposite subcarrier phase (two- or three-line, with or without the
// band-pass), or an adaptive comb that falls back to the notch where the
// lines differ. What the separator lets through shows as dot crawl in the
// luma (less of it with a deeper chroma trap) and as cross-colour rainbows
// on fine detail, which the cross-colour control lets through more.
// Other inputs pass unchanged: S-Video and component arrive separated.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
// buffer 2 lineMod float[]
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

OV_THREADGROUP(8, 8, 1)

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(std430, set = 0, binding = 32) readonly buffer Uniforms { AnalogUniforms u; };
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };

#include "orvelune/colour.glsl"
#include "orvelune/wire.glsl"
#include "orvelune/line_records.glsl"
#include "orvelune/walks.glsl"
#include "orvelune/features.glsl.h"

const uint kNotch = 0u, kComb = 1u, kSharpNotch = 2u, kThreeLineComb = 3u, kComb2D = 4u, kAdaptive = 5u;

// Whether the separator works as `mode` (kAdaptive: any past kComb2D); a
// pipeline compiled for one has the others folded away.
bool separatedBy(uint mode) {
  return featureOn(kSeparateNotch << mode) &&
         (mode == kAdaptive ? u.ycSeparation > kComb2D : u.ycSeparation == mode);
}

bool crossing(float crossColor) { return featureOn(kSeparateCrossColor) && crossColor > 0.0; }

// The composite signal; blanking (0) outside the active line.
float signalAt(int x, int y) {
  if (x < 0 || x >= int(u.gridWidth)) return 0.0;
  return imageLoad(inputPicture, ivec2(x, clamp(y, 0, int(u.lines) - 1))).r;
}

// Band-pass and low-pass of a combination of rows around sample x: the
// rows `rows` weighted by `mixes`, filtered with a Gaussian window of
// `sigma` samples. The band-pass is a windowed cosine at the subcarrier with
// its response at DC taken out, so a flat field gives exactly no chroma.
struct Bands {
  float pass;  // the chroma band
  float low;   // below it
};

Bands filterRows(int x, ivec3 rows, vec3 mixes, float sigma) {
  const int reach = min(int(ceil(3.0 * sigma)), 48);
  float g = 0.0, gc = 0.0, sumC = 0.0, sumS = 0.0;
  for (int dir = 1; dir >= -1; dir -= 2) {
    int k = dir > 0 ? 0 : -1;
    GaussianWalk weight = gaussianWalk(float(k), sigma, float(dir));
    PhaseWalk carrier = phaseWalk(u.cyclesPerSample * float(k), u.cyclesPerSample * float(dir));
    for (int n = 0; n < reach + (dir > 0 ? 1 : 0); ++n, k += dir) {
      const float w = nextWeight(weight);
      const float c = nextPhase(carrier).x;
      float s = mixes.x * signalAt(x + k, rows.x);
      if (mixes.y != 0.0) s += mixes.y * signalAt(x + k, rows.y);
      if (mixes.z != 0.0) s += mixes.z * signalAt(x + k, rows.z);
      g += w;
      gc += w * c;
      sumC += w * c * s;
      sumS += w * s;
    }
  }
  const float mean = gc / g;
  return Bands(2.0 * (sumC - mean * sumS) / g, sumS / g);
}

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) return;
  const vec4 w = imageLoad(inputPicture, p);
  if (!wireIs(kWireComposite)) {
    imageStore(outputPicture, p, vec4(w.rgb, 1.0));
    return;
  }

  // Band-pass widths in microseconds: about ±1.2 MHz, or ±0.5 MHz sharp.
  const float sigma =
      clamp((u.ycSeparation == kSharpNotch ? 0.375 : 0.156) * u.sampleMHz, 0.75, 16.0);
  const int stride = int(max(u.combStride, 1u));
  const int up = p.y - stride >= 0 ? p.y - stride : p.y + stride;
  const int down = p.y + stride < int(u.lines) ? p.y + stride : up;
  // Cross-colour: luma detail taken for chroma, beyond what the separator
  // lets through by itself.
  const float crossColor = max(u.crossColor + lineOffset(p.y, kLineCrossColor), 0.0);
  const bool combOnly = separatedBy(kComb) || separatedBy(kThreeLineComb) || separatedBy(kComb2D);
  Bands line = Bands(0.0, w.r);
  if (!combOnly || crossing(crossColor)) {
    line = filterRows(p.x, ivec3(p.y, up, down), vec3(1.0, 0.0, 0.0), sigma);
  }

  float chroma = line.pass;
  if (separatedBy(kComb)) {
    chroma = filterRows(p.x, ivec3(p.y, up, down), vec3(0.5, -0.5, 0.0), sigma).pass;
  } else if (separatedBy(kThreeLineComb)) {
    chroma = 0.5 * w.r - 0.25 * (signalAt(p.x, up) + signalAt(p.x, down));
  } else if (separatedBy(kComb2D)) {
    chroma = filterRows(p.x, ivec3(p.y, up, down), vec3(0.5, -0.25, -0.25), sigma).pass;
  } else if (separatedBy(kAdaptive)) {
    // Adaptive: the comb where the neighbouring lines look alike, the notch
    // where the picture changes from line to line.
    const Bands above = filterRows(p.x, ivec3(up), vec3(1.0, 0.0, 0.0), sigma);
    const Bands below = filterRows(p.x, ivec3(down), vec3(1.0, 0.0, 0.0), sigma);
    const float change = abs(above.low - line.low) + abs(below.low - line.low);
    const float comb = 0.5 * line.pass - 0.25 * (above.pass + below.pass);
    chroma = mix(line.pass, comb, exp(-12.0 * change));
  }

  if (crossing(crossColor)) chroma += crossColor * (w.r - line.low - chroma);
  const float luma = w.r - u.chromaTrap * chroma;
  imageStore(outputPicture, p, vec4(luma, chroma, 0.0, 1.0));
}
