// Look predicates the hosts ask before rendering: past frames needed,
// full-frame needs, time variance and the keyer's second source.
#include "orvelune/plan/look_predicates.h"

#include <algorithm>

#include "orvelune/look_amount.h"
#include "orvelune/modulation.h"
#include "orvelune/parameters.h"
#include "planning.h"

namespace orvelune::gpu {

using namespace planning;

namespace {

// The record whose history need is the largest any modulator, and the look
// amount it can reach, can produce.
CRTParameters worstCaseRecord(const CRTParameters& look) {
  // Works in two rounds, because a modulator can move the look amount, which in turn changes other
  // parameters. The look is first applied at the lowest and highest amount, then the modulators'
  // reach is taken over the spread that results.
  const auto [low, high] = modulationBounds(look, look);
  CRTParameters atLow = look;
  atLow.lookAmount = low.lookAmount;
  CRTParameters atHigh = look;
  atHigh.lookAmount = high.lookAmount;
  atLow = applyLookAmount(atLow);
  atHigh = applyLookAmount(atHigh);

  CRTParameters lowest = look;
  CRTParameters highest = look;
  for (const ParamDescriptor& d : parameterDescriptors()) {
    // Parameters that are not numbers have no minimum or maximum, so both records keep the look's
    // own choice.
    if (d.type != ParamType::Number) continue;
    const double values[3] = {getValue(look, d.id), getValue(atLow, d.id), getValue(atHigh, d.id)};
    // The extremes are taken per parameter, since a higher look amount need not mean a higher
    // value: 0.2 in the look, 0.5 at low and 0.1 at high give 0.1 and 0.5.
    setValue(lowest, d.id, *std::min_element(values, values + 3));
    setValue(highest, d.id, *std::max_element(values, values + 3));
  }
  return modulationBounds(lowest, highest).second;
}

// A value of 0 still counts when a modulator targets it, because it can rise during the render.
bool on(float value, const CRTParameters& look, ParamId id) {
  return value > 0.0f || modulates(look, id);
}

}  // namespace

std::uint64_t historyFramesNeeded(const CRTParameters& look, bool worstCase) {
  const std::uint64_t h =
      worstCase ? historyFramesFor(worstCaseRecord(look)) : historyFramesFor(look);
  return std::min<std::uint64_t>(h, 7);
}

bool carriesFeedback(const CRTParameters& look) {
  // Testing the mode first spares other looks the costly worst-case record. Feedback of 0 still
  // counts if a modulator can raise it. Freeze is not consulted here, unlike in isTimeVarying.
  return look.feedbackMode == opt::kContinuousFeedback &&
         (look.feedback > 0.0f || worstCaseRecord(look).feedback > 0.0f);
}

// The tests above `active` hold even for a disabled look or one at intensity 0; only print and
// region marks depend on the look being active.
bool needsFullFrame(const CRTParameters& look) {
  const CRTParameters& L = look;
  if (L.cameraZoom != 1.0f || L.cameraAimX != 0.0f || L.cameraAimY != 0.0f ||
      L.cameraAngleX != 0.0f || L.cameraAngleY != 0.0f || L.lensBulge != 0.0f) {
    return true;
  }
  if (L.edgeBlur > 0.0f &&
      (L.screenBorder == opt::kBorderExtend || L.screenBorder == opt::kBorderMirror)) {
    return true;
  }
  if (L.lensBlur > 0.0f) return true;
  if (on(L.diffusion, L, ParamId::diffusion) || on(L.halation, L, ParamId::halation) ||
      on(L.bloom, L, ParamId::bloom) || on(L.glassDust, L, ParamId::glassDust)) {
    return true;
  }
  if (L.camera != 0 && (on(L.sensorMosaic, L, ParamId::sensorMosaic) ||
                        on(L.cameraSharpen, L, ParamId::cameraSharpen))) {
    return true;
  }
  // A look amount of 0 is still active when modulated, so the answer does not flip between frames
  // as the modulator moves.
  const bool active = L.enabled && L.intensity > 0.0f && on(L.lookAmount, L, ParamId::lookAmount);
  if (active && L.printStyle != 0 && on(L.printMix, L, ParamId::printMix)) return true;
  if (active && L.regionStyle != 0 && on(L.regionMix, L, ParamId::regionMix)) return true;
  return false;
}

// The tests are joined by "or", and a parameter counts only together with those that let it show.
// A new time-driven parameter needs a test here, or a moving look is reported as still.
bool isTimeVarying(const CRTParameters& look) {
  const CRTParameters& L = look;
  if (!L.enabled || L.intensity <= 0.0f) return false;
  if (L.burstSlip > 0.0f && (L.videoInput == opt::kSVideo || L.videoInput == opt::kComposite)) {
    return true;
  }
  if (L.footageCamera != 0 || L.footageGrain > 0.0f || L.footageChromaNoise > 0.0f ||
      L.footageGain > 0.0f || L.footageAutoExposure > 0.0f || L.scanMode == opt::kInterlace60) {
    return true;
  }
  // LFO depth alone changes nothing here; one of the four settings beside it must be in use, drive
  // only above 1.
  if (L.lfoDepth > 0.0f &&
      (L.drive > 1.0f || L.enhance > 0.0f || L.echo > 0.0f || L.crossColor > 0.0f)) {
    return true;
  }
  if (L.wobble > 0.0f && L.wobbleSpeed > 0.0f) return true;
  if (L.deflection == opt::kScanProcessor && L.zNoise > 0.0f && L.zThreshold > 0.0f) return true;
  if (L.carrier > 0.0f &&
      (L.carrierDrift != 0.0f || L.carrierWobble > 0.0f || L.carrierNoise > 0.0f ||
       L.carrierGrit > 0.0f || L.carrierFreqNoise > 0.0f || L.carrierSyncLock < 1.0f)) {
    return true;
  }
  // Event times count from 0 up, so a negative one means no event. A frameHold of 1.4 does not
  // count, 1.5 does.
  if (isModulated(L) || L.hHold != 0.0f || L.syncLevel < 1.0f || L.frameHold >= 1.5f ||
      L.bitRot > 0.0f || L.subcarrierDetune != 0.0f || L.degaussAt >= 0.0f ||
      L.syncKickAt >= 0.0f || L.powerOffAt >= 0.0f) {
    return true;
  }
  // The noise speed matters only with partial coverage: at exactly 0 or 1 this test does not
  // apply.
  if (L.pixelate > 0.0f && L.pixelateNoiseSpeed > 0.0f && L.pixelateCoverage > 0.0f &&
      L.pixelateCoverage < 1.0f &&
      (L.pixelateMask == opt::kPixelateNoise || L.pixelateMask == opt::kPixelateEdgesNoise)) {
    return true;
  }
  if (L.feedback > 0.0f && L.feedbackMode == opt::kContinuousFeedback && !L.feedbackFreeze) {
    return true;
  }
  if (L.feedback > 0.0f && L.feedbackDepth >= 1.5f && L.feedbackMode == opt::kHistoryFeedback &&
      L.feedbackStyle == opt::kEdgeFlow && L.feedbackFlow != 0.0f) {
    return true;
  }
  // Ring excitation draws new noise into the rings every frame.
  if ((L.ring1Enabled && L.enhance > 0.0f && L.ringExcite > 0.0f) ||
      (L.ring2Present && L.ring2Enabled && L.ring2Strength > 0.0f && L.ring2Excite > 0.0f) ||
      (L.ring3Present && L.ring3Enabled && L.ring3Strength > 0.0f && L.ring3Excite > 0.0f)) {
    return true;
  }
  if (L.signalSource == opt::kNoSignal || L.camera != 0 || L.tapeFormat != 0 ||
      L.videoInput == opt::kComposite) {
    return true;
  }
  // verticalRoll is compared with 0 in both directions, as a negative roll moves too; the others
  // count only above 0.
  return L.noise > 0.0f || L.snow > 0.0f || L.jitter > 0.0f || L.syncTear > 0.0f || L.hum > 0.0f ||
         L.flicker > 0.0f || L.burstJitter > 0.0f || L.verticalRoll != 0.0f;
}

bool keyerUsesSourceB(const CRTParameters& look) {
  // A keyMode of 0 wins over the fill: a look with fill from source B but the keyer off returns
  // false.
  return look.keyMode != 0 &&
         (look.keyMode == opt::kKeySourceB || look.keyFill == opt::kFillSourceB);
}

}  // namespace orvelune::gpu
