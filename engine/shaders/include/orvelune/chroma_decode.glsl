// The body of the four chroma decoders: the set demodulates the separated
// chroma with its own subcarrier, locked to the burst, and low-passes I and
// Q to the decoder's bandwidth (Q to its own when OV_SPLIT_Q is defined;
// OV_COUNTED counts the frame phase modulo framePeriod). A PAL decoder
// averages each line with the one before, whose second axis was sent
// inverted, so that a phase error costs saturation instead of hue.
// The burst's phase and level, a detuned oscillator, jitter of the burst
// lock and lock slips that recover over time turn or scale the colour;
// automatic colour control scales chroma against the burst, the colour
// killer removes it when the burst is lost (to a weak level or noise), and
// an overdriven chroma amplifier clips, folds or wraps strong colour.
// Component input is low-passed to its own bandwidth, without a burst.
// Expects inputPicture (0), outputPicture (1), u (AnalogUniforms) and
// lineMod (2) to be declared; with OV_SEPARATED_HERE defined the kernel
// gives `vec3 wireAt(int x, int y)`, `float runLuma(int x0, int k, int y)`
// and `float runChroma(int k)` (the luma and the separated chroma of output
// k of the run from x0) and its own main, which calls decodeRun.
#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"
#include "orvelune/wire.glsl"
#include "orvelune/subcarrier.glsl"
#include "orvelune/line_records.glsl"
#include "orvelune/walks.glsl"

const float kChromaRail = 0.6;  // the chroma amplifier's largest clean swing
const uint kChromaClip = 0u, kChromaFold = 1u;

#ifndef OV_SEPARATED_HERE
vec3 wireAt(int x, int y) {
  if (x < 0 || x >= int(u.gridWidth)) return vec3(0.0);
  return imageLoad(inputPicture, ivec2(x, y)).rgb;
}

float runLuma(int x0, int k, int y) { return wireAt(x0 + k, y).r; }
#endif

// The receiver's subcarrier error on line y, in turns.
float phaseError(int y) {
  float turns = 0.0;
  if (featureOn(kDecodeBent) && u.chromaBent != 0u) {
    turns += (u.burstPhase + lineOffset(y, kLineBurstPhase)) / kTwoPi;
    turns += u.detuneFrame + u.detunePerLine * float(y);
  }
  if (featureOn(kDecodeJitter) && u.burstJitter > 0.0) {
    turns += 0.15 * u.burstJitter * hashSigned(uvec3(uint(y), u.frameIndex, 0x6a09e667u));
  }
  if (featureOn(kDecodeSlip) && u.burstSlip > 0.0) {
    // The lock slips by a random angle burstSlipRate times a second and
    // pulls back in; lower lines of the field are drawn a little later, and
    // the next slip may come while the field is drawn.
    float age = u.burstSlipAge + float(y) / float(max(u.lines, 1u)) / 60.0;
    uint episode = u.burstSlipEpisode;
    const float period = 1.0 / max(u.burstSlipRate, 1e-3);
    if (age >= period) {
      const float later = floor(age / period);
      age -= later * period;
      episode += uint(later);
    }
    const float slip = hashSigned(uvec3(episode, 0xbb67ae85u, 0x3c6ef372u));
    turns += 0.5 * u.burstSlip * slip * exp(-age / max(u.burstSlipRecovery, 1e-3));
  }
  return turns;
}

// Outputs a thread decodes side by side along its line. Their taps overlap
// and the weights of one are those of the one before a tap later, so each
// tap is read and demodulated once for all of them.
const int kRun = kDecodeRun;
const int kMostTaps = 82;  // 2 × the largest reach + 2

#ifdef OV_SPLIT_Q
#define Weight vec2
#else
#define Weight float
#endif

// Whether the taps on the run's own samples read them from the thread that
// separated them (runChroma) instead of loading them: where the chroma lies
// on its own samples and the loops unroll for a fixed reach, so that each
// such tap's sample in the run is a constant.
bool inPlace() {
#if defined(OV_SEPARATED_HERE) && defined(OV_UNROLLED)
  return featureOn(kDecodeInPlace) && kCount != kAnyCount;
#else
  return false;
#endif
}

// The separated chroma of tap n, first + n on line y; `own` says whether
// the line is the run's own, so that tap reach + 1 + k is output k.
float tapChroma(int first, int n, int reach, int y, bool own) {
#ifdef OV_SEPARATED_HERE
  const int k = n - reach - 1;
  if (own && inPlace() && k >= 0 && k < kRun) return runChroma(k);
#endif
  return wireAt(first + n, y).g;
}

// I and Q of line y around the (fractional) positions centre, centre + 1, …
// (the run's own line when `own`).
void demodulate(int y, float centre, bool own, out vec2 iq[kRun]) {
  const float sigmaI = max(u.chromaSigma, 0.3), sigmaQ = max(u.chromaSigmaQ, 0.3);
  const int reach = kCount != kAnyCount ? kCount / kSecondReach
                                         : min(int(max(u.chromaRadius, 1u)), kMostTaps / 2 - 1);
  const float detune = featureOn(kDecodeBent) && u.chromaBent != 0u ? u.detunePerSample : 0.0;
  const float step = u.cyclesPerSample + detune;
  const int mid = int(floor(centre + 0.5));
  const float turns = fract(subcarrierTurns(float(mid), y) + phaseError(y) + detune * float(mid));
  // The first output's weights, for the 2 reach + 2 taps from reach + 1
  // before its middle, walked outwards from the middle.
  const int first = mid - reach - 1, taps = 2 * reach + 2;
  Weight weight[kMostTaps];
  Weight weights = Weight(0.0);
  OV_UNROLL for (int dir = 1; dir >= -1; dir -= 2) {
    int n = dir > 0 ? reach + 1 : reach;
    const float d0 = float(first + n) - centre;
    GaussianWalk wi = gaussianWalk(d0, sigmaI, float(dir));
#ifdef OV_SPLIT_Q
    GaussianWalk wq = gaussianWalk(d0, sigmaQ, float(dir));
#endif
    OV_UNROLL for (int i = 0; i <= reach; ++i, n += dir) {
#ifdef OV_SPLIT_Q
      weight[n] = vec2(nextWeight(wi), nextWeight(wq));
#else
      weight[n] = nextWeight(wi);
#endif
      weights += weight[n];
    }
  }
  PhaseWalk phase = phaseWalk(turns + step * float(first - mid), step);
  // lag[k]: output k's weight for the tap at hand (none before its first
  // tap or past its last).
  Weight lag[kRun];
  vec2 sum[kRun];
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) {
    lag[k] = Weight(0.0);
    sum[k] = vec2(0.0);
  }
  OV_UNROLL for (int n = 0; n < taps + kRun - 1; ++n) {
    OV_EACH_OF_RUN for (int k = kRun - 1; k > 0; --k) lag[k] = lag[k - 1];
    lag[0] = n < taps ? weight[n] : Weight(0.0);
    const vec2 m = tapChroma(first, n, reach, y, own) * nextPhase(phase);
    OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) sum[k] += lag[k] * m;
  }
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) iq[k] = 2.0 * sum[k] / weights * vec2(1.0, vSwitch(y));
}

vec2 componentChroma(int y, float centre) {
  const float sigma = max(u.componentSigma, 0.3);
  const int reach = min(int(ceil(3.0 * sigma)), 40);
  const int mid = int(floor(centre + 0.5));
  vec2 sum = vec2(0.0);
  float weights = 0.0;
  for (int dir = 1; dir >= -1; dir -= 2) {
    int j = dir > 0 ? mid : mid - 1;
    GaussianWalk g = gaussianWalk(float(j) - centre, sigma, float(dir));
    for (int n = 0; n <= reach; ++n, j += dir) {
      const float w = nextWeight(g);
      sum += w * wireAt(j, y).gb;
      weights += w;
    }
  }
  return sum / weights;
}

// Its limit picked by selects, not branches: a run inlines it once an output.
vec2 overdrive(vec2 iq) {
  const float a = length(iq);
  const float folded = kChromaRail * (1.0 - abs(2.0 * fract(0.5 * a / kChromaRail) - 1.0));
  const float wrapped = kChromaRail * fract(a / kChromaRail);
  const float limited = u.chromaClip == kChromaClip ? kChromaRail : u.chromaClip == kChromaFold ? folded : wrapped;
  return a <= kChromaRail ? iq : iq * (limited / a);
}

// The kRun outputs from x0 on line y.
void decodeRun(int x0, int y) {
  const int count = min(kRun, int(u.gridWidth) - x0);
  if (wireIs(kWireRGB)) {
    for (int k = 0; k < count; ++k) imageStore(outputPicture, ivec2(x0 + k, y), vec4(wireAt(x0 + k, y), 1.0));
    return;
  }
  const float centre = float(x0) - u.chromaDelay;
  vec2 iq[kRun];
  float gain = 1.0;
  if (wireIs(kWireComponent)) {
    OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) iq[k] = componentChroma(y, centre + float(k));
  } else {
    demodulate(y, centre, true, iq);
    const int previous = y - int(fieldLineStride());
    if (featureOn(kDecodePal) && u.pal != 0u && previous >= 0) {
      vec2 before[kRun];
      demodulate(previous, centre, false, before);
      OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) iq[k] = 0.5 * (iq[k] + before[k]);
    }
    // Colour control against the burst; the killer when it is lost.
    const float burst = featureOn(kDecodeBent) && u.chromaBent != 0u ? u.burstLevel : 1.0;
    const float heard = burst * exp(-0.7 * u.noise);
    if (featureOn(kDecodeKiller) && u.killerThreshold > 0.0) gain *= smoothstep(0.8 * u.killerThreshold, u.killerThreshold, heard);
    gain /= max(burst, 0.1);
  }
  if (featureOn(kDecodeBent) && u.chromaBent != 0u) gain *= max(u.chromaDrive + lineOffset(y, kLineChromaDrive), 0.0);
  // Outputs past the line are left by a test, not a break: unrolled, each
  // break nests every later output inside the one before, which doubled the
  // time the driver took to build the plain decoders.
  OV_EACH_OF_RUN for (int k = 0; k < kRun; ++k) {
    const ivec2 p = ivec2(x0 + k, y);
    const vec4 v = vec4(fromYIQ(vec3(runLuma(x0, k, y), overdrive(iq[k] * gain))), 1.0);
    if (k < count) imageStore(outputPicture, p, v);
  }
}

#ifndef OV_SEPARATED_HERE
void main() {
  OV_READ_RECORD();
  const int x0 = int(gl_GlobalInvocationID.x) * kRun, y = int(gl_GlobalInvocationID.y);
  if (x0 >= int(u.gridWidth) || y >= int(u.lines)) return;
  decodeRun(x0, y);
}
#endif
