// The body of the set's luma/chroma separator (ycSeparate, and
// ycSeparateDecode, which decodes what it separates without writing it).
// Expects inputPicture (0, the signal), u (AnalogUniforms) and lineMod (2)
// to be declared. It can lead a merged kernel: its paths test leadOn.
#ifndef ORVELUNE_YC_SEPARATE_GLSL
#define ORVELUNE_YC_SEPARATE_GLSL

#include "orvelune/colour.glsl"
#include "orvelune/wire.glsl"
#include "orvelune/line_records.glsl"
#include "orvelune/walks.glsl"
#include "orvelune/features.glsl.h"

const uint kNotch = 0u, kComb = 1u, kSharpNotch = 2u, kThreeLineComb = 3u, kComb2D = 4u, kAdaptive = 5u;

// Whether the separator works as `mode` (kAdaptive: any past kComb2D); a
// pipeline compiled for one has the others folded away.
bool separatedBy(uint mode) {
  return leadOn(kSeparateNotch << mode) &&
         (mode == kAdaptive ? u.ycSeparation > kComb2D : u.ycSeparation == mode);
}

bool crossing(float crossColor) { return leadOn(kSeparateCrossColor) && crossColor > 0.0; }

// The composite signal; blanking (0) outside the active line.
float signalAt(int x, int y) {
  if (x < 0 || x >= int(u.gridWidth)) return 0.0;
  return imageLoad(inputPicture, ivec2(x, clamp(y, 0, int(u.lines) - 1))).r;
}

// Band-pass and low-pass of a combination of rows around samples x0, x0 +
// 1, … (kSeparateRun of them): the rows `rows` weighted by `mixes`, filtered with a
// Gaussian window of `sigma` samples. The band-pass is a windowed cosine at
// the subcarrier with its response at DC taken out, so a flat field gives
// exactly no chroma. The window is the same for every sample, so each tap
// is read once for all the samples whose windows hold it.
struct Bands {
  float pass;  // the chroma band
  float low;   // below it
};

const int kSeparateMostTaps = 97;  // 2 × the largest reach + 1

// Band-pass widths in microseconds: about ±1.2 MHz, or ±0.5 MHz sharp.
float separatorSigma() {
  return clamp((u.ycSeparation == kSharpNotch ? 0.375 : 0.156) * u.sampleMHz, 0.75, 16.0);
}

int separatorReach(float sigma) {
  return kCount != kAnyCount ? kCount % kSecondReach : min(int(ceil(3.0 * sigma)), 48);
}

// The window and the windowed cosine, the same for every run of every line:
// a thread works them out once (separatorWindow) for all the runs it filters.
float windowW[kSeparateMostTaps], windowWC[kSeparateMostTaps];
float windowG, windowGC;

void separatorWindow() {
  const float sigma = separatorSigma();
  const int reach = separatorReach(sigma);
  windowG = windowGC = 0.0;
  // From the middle outwards.
  OV_UNROLL for (int dir = 1; dir >= -1; dir -= 2) {
    int k = dir > 0 ? 0 : -1;
    GaussianWalk weight = gaussianWalk(float(k), sigma, float(dir));
    PhaseWalk carrier = phaseWalk(u.cyclesPerSample * float(k), u.cyclesPerSample * float(dir));
    OV_UNROLL for (int n = 0; n < reach + (dir > 0 ? 1 : 0); ++n, k += dir) {
      windowW[reach + k] = nextWeight(weight);
      windowWC[reach + k] = windowW[reach + k] * nextPhase(carrier).x;
      windowG += windowW[reach + k];
      windowGC += windowWC[reach + k];
    }
  }
}

void filterRows(int x0, ivec3 rows, vec3 mixes, float sigma, out Bands bands[kSeparateRun]) {
  const int reach = separatorReach(sigma);
  const int taps = 2 * reach + 1, first = x0 - reach;
  // lagW[k], lagWC[k]: sample k's weights for the tap at hand (none outside
  // its window).
  float lagW[kSeparateRun], lagWC[kSeparateRun], sumC[kSeparateRun], sumS[kSeparateRun];
  for (int k = 0; k < kSeparateRun; ++k) lagW[k] = lagWC[k] = sumC[k] = sumS[k] = 0.0;
  OV_UNROLL for (int n = 0; n < taps + kSeparateRun - 1; ++n) {
    for (int k = kSeparateRun - 1; k > 0; --k) {
      lagW[k] = lagW[k - 1];
      lagWC[k] = lagWC[k - 1];
    }
    lagW[0] = n < taps ? windowW[n] : 0.0;
    lagWC[0] = n < taps ? windowWC[n] : 0.0;
    const int x = first + n;
    float s = mixes.x * signalAt(x, rows.x);
    if (mixes.y != 0.0) s += mixes.y * signalAt(x, rows.y);
    if (mixes.z != 0.0) s += mixes.z * signalAt(x, rows.z);
    for (int k = 0; k < kSeparateRun; ++k) {
      sumC[k] += lagWC[k] * s;
      sumS[k] += lagW[k] * s;
    }
  }
  const float mean = windowGC / windowG;
  for (int k = 0; k < kSeparateRun; ++k) {
    bands[k] = Bands(2.0 * (sumC[k] - mean * sumS[k]) / windowG, sumS[k] / windowG);
  }
}

// The luma and chroma of the composite signal at the kSeparateRun samples
// from x0 on line y, once separatorWindow has run. Each sample's taps and
// their order are its own, so what a sample gets does not depend on the run
// it falls in.
void separateRun(int x0, int y, out vec2 separated[kSeparateRun]) {
  const float sigma = separatorSigma();
  const int stride = int(max(u.combStride, 1u));
  const int up = y - stride >= 0 ? y - stride : y + stride;
  const int down = y + stride < int(u.lines) ? y + stride : up;
  // Cross-colour: luma detail taken for chroma, beyond what the separator
  // lets through by itself.
  const float crossColor = max(u.crossColor + lineOffset(y, kLineCrossColor), 0.0);
  const bool combOnly = separatedBy(kComb) || separatedBy(kThreeLineComb) || separatedBy(kComb2D);
  Bands line[kSeparateRun];
  if (!combOnly || crossing(crossColor)) {
    filterRows(x0, ivec3(y, up, down), vec3(1.0, 0.0, 0.0), sigma, line);
  } else {
    for (int k = 0; k < kSeparateRun; ++k) line[k] = Bands(0.0, signalAt(x0 + k, y));
  }

  float chroma[kSeparateRun];
  for (int k = 0; k < kSeparateRun; ++k) chroma[k] = line[k].pass;
  if (separatedBy(kComb)) {
    Bands comb[kSeparateRun];
    filterRows(x0, ivec3(y, up, down), vec3(0.5, -0.5, 0.0), sigma, comb);
    for (int k = 0; k < kSeparateRun; ++k) chroma[k] = comb[k].pass;
  } else if (separatedBy(kThreeLineComb)) {
    for (int k = 0; k < kSeparateRun; ++k) {
      chroma[k] = 0.5 * signalAt(x0 + k, y) - 0.25 * (signalAt(x0 + k, up) + signalAt(x0 + k, down));
    }
  } else if (separatedBy(kComb2D)) {
    Bands comb[kSeparateRun];
    filterRows(x0, ivec3(y, up, down), vec3(0.5, -0.25, -0.25), sigma, comb);
    for (int k = 0; k < kSeparateRun; ++k) chroma[k] = comb[k].pass;
  } else if (separatedBy(kAdaptive)) {
    // Adaptive: the comb where the neighbouring lines look alike, the notch
    // where the picture changes from line to line.
    Bands above[kSeparateRun], below[kSeparateRun];
    filterRows(x0, ivec3(up), vec3(1.0, 0.0, 0.0), sigma, above);
    filterRows(x0, ivec3(down), vec3(1.0, 0.0, 0.0), sigma, below);
    for (int k = 0; k < kSeparateRun; ++k) {
      const float change = abs(above[k].low - line[k].low) + abs(below[k].low - line[k].low);
      const float comb = 0.5 * line[k].pass - 0.25 * (above[k].pass + below[k].pass);
      chroma[k] = mix(line[k].pass, comb, exp(-12.0 * change));
    }
  }

  for (int k = 0; k < kSeparateRun; ++k) {
    const float signal = signalAt(x0 + k, y);
    float c = chroma[k];
    if (crossing(crossColor)) c += crossColor * (signal - line[k].low - c);
    separated[k] = vec2(signal - u.chromaTrap * c, c);
  }
}

#endif
