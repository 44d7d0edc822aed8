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
// lineMod (2) to be declared.
#include "orvelune/colour.glsl"
#include "orvelune/noise.glsl"
#include "orvelune/wire.glsl"
#include "orvelune/subcarrier.glsl"
#include "orvelune/line_records.glsl"
#include "orvelune/walks.glsl"

const float kChromaRail = 0.6;  // the chroma amplifier's largest clean swing
const uint kChromaClip = 0u, kChromaFold = 1u;

vec3 wireAt(int x, int y) {
  if (x < 0 || x >= int(u.gridWidth)) return vec3(0.0);
  return imageLoad(inputPicture, ivec2(x, y)).rgb;
}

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

// I and Q of line y around the (fractional) position `centre`.
vec2 demodulate(int y, float centre) {
  const float sigmaI = max(u.chromaSigma, 0.3), sigmaQ = max(u.chromaSigmaQ, 0.3);
  const int reach = int(max(u.chromaRadius, 1u));
  const float detune = featureOn(kDecodeBent) && u.chromaBent != 0u ? u.detunePerSample : 0.0;
  const float step = u.cyclesPerSample + detune;
  const int mid = int(floor(centre + 0.5));
  const float turns = fract(subcarrierTurns(float(mid), y) + phaseError(y) + detune * float(mid));
  vec2 sum = vec2(0.0), weights = vec2(0.0);
  for (int dir = 1; dir >= -1; dir -= 2) {
    int j = dir > 0 ? mid : mid - 1;
    const float d0 = float(j) - centre;
    GaussianWalk wi = gaussianWalk(d0, sigmaI, float(dir));
#ifdef OV_SPLIT_Q
    GaussianWalk wq = gaussianWalk(d0, sigmaQ, float(dir));
#endif
    PhaseWalk phase = phaseWalk(turns + step * float(j - mid), step * float(dir));
    for (int n = 0; n <= reach; ++n, j += dir) {
      const float a = nextWeight(wi);
#ifdef OV_SPLIT_Q
      const vec2 w = vec2(a, nextWeight(wq));
#else
      const vec2 w = vec2(a);
#endif
      sum += w * wireAt(j, y).g * nextPhase(phase);
      weights += w;
    }
  }
  return 2.0 * sum / weights * vec2(1.0, vSwitch(y));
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

vec2 overdrive(vec2 iq) {
  const float a = length(iq);
  if (a <= kChromaRail) return iq;
  float limited;
  if (u.chromaClip == kChromaClip) {
    limited = kChromaRail;
  } else if (u.chromaClip == kChromaFold) {
    limited = kChromaRail * (1.0 - abs(2.0 * fract(0.5 * a / kChromaRail) - 1.0));
  } else {
    limited = kChromaRail * fract(a / kChromaRail);
  }
  return iq * (limited / a);
}

void main() {
  const ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  if (p.x >= int(u.gridWidth) || p.y >= int(u.lines)) return;
  const vec3 w = wireAt(p.x, p.y);
  if (wireIs(kWireRGB)) {
    imageStore(outputPicture, p, vec4(w, 1.0));
    return;
  }
  const float centre = float(p.x) - u.chromaDelay;
  vec2 iq;
  float gain = 1.0;
  if (wireIs(kWireComponent)) {
    iq = componentChroma(p.y, centre);
  } else {
    iq = demodulate(p.y, centre);
    const int previous = p.y - int(fieldLineStride());
    if (featureOn(kDecodePal) && u.pal != 0u && previous >= 0) iq = 0.5 * (iq + demodulate(previous, centre));
    // Colour control against the burst; the killer when it is lost.
    const float burst = featureOn(kDecodeBent) && u.chromaBent != 0u ? u.burstLevel : 1.0;
    const float heard = burst * exp(-0.7 * u.noise);
    if (featureOn(kDecodeKiller) && u.killerThreshold > 0.0) gain *= smoothstep(0.8 * u.killerThreshold, u.killerThreshold, heard);
    gain /= max(burst, 0.1);
  }
  if (featureOn(kDecodeBent) && u.chromaBent != 0u) gain *= max(u.chromaDrive + lineOffset(p.y, kLineChromaDrive), 0.0);
  iq = overdrive(iq * gain);
  imageStore(outputPicture, p, vec4(fromYIQ(vec3(w.r, iq)), 1.0));
}
