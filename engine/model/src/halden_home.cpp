/*
 * Estimates where a macro knob would stand for a given look, by reading the look's parameters back
 * into one position. estimate turns them into a raw number, mostly through weighted sums or
 * inverse logarithms, and haldenHome then replaces a result that is not finite and limits the
 * rest.
 */
#include "orvelune/halden_home.h"

#include <algorithm>
#include <cmath>

namespace orvelune {
namespace {

float unit(float x) { return std::clamp(x, 0.0f, 1.0f); }

// Inverse of a logarithmic knob move: where `value` sits between `low` and
// low·ratio.
float logPosition(float value, double low, double ratio) {
  // The floor keeps zero and negative values out of the logarithm. For ringFrequency, low 0.15 and
  // ratio 20 put 0.15 at position 0 and 3 at position 1.
  return static_cast<float>(std::log(std::max(static_cast<double>(value), 1e-6) / low) /
                            std::log(ratio));
}

float estimate(const CRTParameters& l, Macro macro) {
  switch (macro) {
    case Macro::color:
      return 0.5f + 0.4f * (l.saturation - 1) + 0.15f * (l.chromaDrive - 1) +
             0.05f * std::fabs(l.subcarrierDetune);
    case Macro::screen: {
      const float lines = unit((1200 - l.scanlines) / 960);
      if (l.maskType == 0) return lines;
      // The divisor outside the logarithm is ln(40 / 3), so a size of 40 gives 0 and a size of 3
      // or less gives 1. The floor of 3 also prevents division by zero.
      const float size = static_cast<float>(
          std::log(40.0 / std::max(static_cast<double>(l.screenSize), 3.0)) / 2.5902671654458267);
      return 0.3f * lines + 0.7f * size;
    }
    case Macro::halo:
      return 0.5f * unit(l.preGlow) + 0.4f * unit(l.diffusion / 0.6f) + 0.1f * l.cellGlow;
    case Macro::bloom:
      return 0.7f * unit(l.bloom / 4) + 0.3f * unit(l.bloomRadius / 0.7f);
    case Macro::wear:
      // The five weights sum to 1; a tape format and a footage camera add fixed shares.
      return 0.25f * unit(l.noise / 0.3f) + 0.35f * unit(l.tapeWear / 0.8f) +
             0.15f * unit(l.dropouts / 0.6f) + (l.tapeFormat != 0 ? 0.15f : 0.0f) +
             (l.footageCamera != 0 ? 0.1f : 0.0f);
    case Macro::motion: {
      float h = 0.25f * unit(2 * l.jitter) + 0.35f * unit(l.flicker / 0.3f) +
                0.2f * unit(l.hum / 0.4f) + 0.1f * unit(l.wobble / 0.15f);
      if (l.tapeFormat != 0) h += 0.1f * unit(l.timebase);
      return h;
    }
    case Macro::chaos:
      return 0.15f * std::min(std::fabs(l.echo) / 0.8f, 1.0f) + 0.25f * unit(l.crossColor / 2) +
             0.15f * l.syncTear + 0.15f * unit(l.drive - 1) + 0.15f * unit(l.folds / 10) +
             0.15f * unit(l.loopAmount);
    case Macro::grain:
      return unit(l.sensorNoise / 1.2f);
    case Macro::ringBend:
      // Enhance 3 with protect 1 gives 0.5, and a disabled band gives 0.
      return l.ring1Enabled ? (1 - 0.5f * l.enhanceProtect) * unit(l.enhance / 3) : 0.0f;
    case Macro::ringTune:
      return logPosition(l.ringFrequency, 0.15, 20);
    case Macro::ringShape:
      return (l.ringLumaFM + 2) / 4;
    case Macro::fmBend:
      return 0.5f * l.fmMod + 0.5f * l.fmLines;
    case Macro::fmTune:
      return logPosition(l.fmWaves, 6, 26.666666666666668);
    case Macro::fmShape:
      return logPosition(l.fmOmega, 0.15, 23.333333333333336);
    case Macro::carrierBend:
      return l.carrier;
    case Macro::carrierTune:
      return logPosition(l.carrierFrequency, 0.2, 16);
    case Macro::carrierShape:
      return l.carrierPhase / 20;
    case Macro::glitchTune:
      return logPosition(l.echoDelay, 0.3, 30);
    case Macro::glitchShape:
      return l.crossColor / 3;
    default:
      return 0.5f;
  }
}

}  // namespace

float haldenHome(const CRTParameters& look, Macro macro) {
  const float h = estimate(look, macro);
  // Tested before the clamp, which would turn positive infinity into 0.9 and could let NaN
  // through. A finite 0 comes out as 0.05.
  if (!std::isfinite(h)) return 0.5f;
  return std::clamp(h, 0.05f, 0.9f);
}

}  // namespace orvelune
