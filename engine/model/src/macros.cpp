/*
 * Turns a set of macro amounts into edits on a copy of a look and returns that copy. applyMacros
 * cleans the amounts, then calls Effects methods in a fixed order on one shared working copy.
 * Later effects read what earlier ones wrote, so changing the order of the calls changes the
 * result. The FM and carrier bends are split in two: their first halves run before the tuning
 * macros, their second halves after them, and the second halves also read the untouched input
 * look. Small helpers such as grow, toward and logMove define how an amount moves a value, and the
 * effects are built from them.
 */
#include "orvelune/macros.h"

#include <algorithm>
#include <cmath>

namespace orvelune {
namespace {

using P = ParamId;

constexpr std::int32_t kInputRGB = 0;
constexpr std::int32_t kInputComponent = 1;
constexpr std::int32_t kInputComposite = 3;
constexpr std::int32_t kTapeOff = 0;
constexpr std::int32_t kTapeVHSSP = 1;
constexpr std::int32_t kCameraOriginal = 0;
constexpr std::int32_t kChromaClipWrap = 2;
constexpr std::int32_t kGrainFilm = 1;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// Position p in [0, 1] moved toward 1 by a positive amount, toward 0 by a
// negative one.
double movedPosition(double p, double a) { return a >= 0.0 ? p + a * (1.0 - p) : p + a * p; }

// Every write goes through setValue, so each step sees values already brought
// into range by the steps before it.
class Effects {
 public:
  // Keeps a reference and edits the look in place, so the look must outlive this object.
  explicit Effects(CRTParameters& look) : w_(look) {}

  double v(P id) const { return getValue(w_, id); }
  void set(P id, double x) { setValue(w_, id, x); }

  // Going up adds k times the amount, so a parameter that sits at 0 can still rise; going down
  // scales, reaching 0 at -1. With k = 0.6 and a value of 0.5, an amount of 0.5 gives 0.8 and -0.5
  // gives 0.25. k has no effect on the way down.
  void grow(P id, double k, double x) { set(id, x >= 0.0 ? v(id) + k * x : v(id) * (1.0 + x)); }
  // The mirror of grow: a positive amount scales the value down to 0 at 1, a negative one adds k
  // times its size.
  void shrink(P id, double k, double x) { set(id, x <= 0.0 ? v(id) - k * x : v(id) * (1.0 - x)); }
  void scale(P id, double f) { set(id, v(id) * f); }
  void add(P id, double d) { set(id, v(id) + d); }
  void atLeast(P id, double m) { set(id, std::max(v(id), m)); }
  // s = 0 leaves the value and s = 1 lands on the target. This can lower a value as well as raise
  // it, so callers that only want a rise compare first.
  void toward(P id, double target, double s) { set(id, v(id) + (target - v(id)) * s); }

  // Moves along a logarithmic span from low to low·ratio; a value outside the
  // span is first brought onto it.
  void logMove(P id, double low, double ratio, double a) {
    // The floor of 1e-6 keeps the logarithm defined for zero or negative values. For low 0.15 and
    // ratio 20 the span ends at 3; a value of 0.67 sits at p = 0.5, and an amount of 0.5 moves it
    // to p = 0.75, about 1.42.
    const double p = clamp01(std::log(std::max(v(id), 1e-6) / low) / std::log(ratio));
    set(id, low * std::pow(ratio, movedPosition(p, a)));
  }
  void linearMove(P id, double low, double width, double a) {
    // Values outside the span are pulled onto it even by a tiny amount. For low 0 and width 20, a
    // value of 5 has p = 0.25; an amount of -0.5 halves that and gives 2.5.
    const double p = clamp01((v(id) - low) / width);
    set(id, low + width * movedPosition(p, a));
  }

  // Reads the working look, so the answer changes once tape() has switched the format on or off.
  bool hasTape() const { return w_.tapeFormat != kTapeOff; }
  void inputToComposite() {
    // Only RGB is replaced here; a component input stays. color() is the effect that converts
    // both.
    if (w_.videoInput == kInputRGB) set(P::videoInput, kInputComposite);
  }

  // Flicker grows, but never past the larger of its old value and 0.3.
  void cappedFlicker(double k, double a) {
    // With k = 0.08 and a full amount, 0.28 would reach 0.36 and is held at 0.3, while a look that
    // starts at 0.5 stays at 0.5. Negative amounts are not held back, because the result lies
    // below the old value.
    const double before = v(P::flicker);
    grow(P::flicker, k, a);
    set(P::flicker, std::min(std::max(before, 0.3), v(P::flicker)));
  }

  void age(float a) {
    grow(P::tapeWear, 0.6, a);
    grow(P::noise, 0.12, a);
    grow(P::convergence, 0.4, a);
    grow(P::convergenceRadial, 0.4, a);
    // Blooming and ambient react at half strength to negative amounts, so at -1 they keep half
    // their value where the others drop to 0.
    const double h = a >= 0.0f ? a : a / 2.0;
    grow(P::blooming, 0.3, h);
    grow(P::magnetization, 0.35, a);
    cappedFlicker(0.04, a);
    grow(P::jitter, 0.2, a);
    grow(P::ambient, 0.01, h);
    // Tape faults change only when a format is already set. In applyMacros the age macro runs
    // before the tape macro, so a format chosen there does not count here.
    if (hasTape()) {
      grow(P::dropouts, 0.4, a);
      grow(P::timebase, 0.4, a);
    }
  }

  void glitch(float a) {
    // The floor applies to negative amounts too, where it is exactly 1.
    atLeast(P::drive, 1.0 + 0.3 * std::max(a, 0.0f));
    grow(P::echo, 0.45, a);
    grow(P::enhance, 0.35, a);
    grow(P::crossColor, 1.3, a);
    grow(P::burstJitter, 0.35, a);
    grow(P::syncTear, 0.35, a);
    grow(P::lfoDepth, 0.4, a);
    grow(P::smear, 0.25, a);
    grow(P::noise, 0.04, a);
    grow(P::ghost, 0.12, a);
    if (hasTape()) grow(P::tracking, 0.4, a);
    // These two shifts are one-way: a negative amount does not move them back.
    if (a > 0.0f) {
      add(P::syncLevel, -0.55 * a);
      add(P::hHold, 0.3 * a);
    }
    if (a > 0.25f) inputToComposite();
  }

  void bend(float a) {
    if (a > 0.0f) {
      atLeast(P::drive, 1.0 + 0.7 * a);
      add(P::enhance, 0.8 * a);
      add(P::ringQ, 12.0 * a);
      // The harsher parts wait for the upper half of the range. At a = 0.5, f is still 0; at 0.75
      // it is 0.5, which adds 5 folds and 6 of bend boost.
      const double f = std::max(2.0 * a - 1.0, 0.0);
      add(P::bendBoost, 12.0 * f);
      add(P::ringExcite, 0.3 * f);
      add(P::ringInstability, 0.25 * f);
      add(P::loopAmount, 0.6 * a);
      add(P::folds, 10.0 * f);
      add(P::crossColor, 0.8 * a);
      atLeast(P::slice, 0.7 * a);
      inputToComposite();
    } else if (a < 0.0f) {
      // Negative amounts fade the look's own bending, down to nothing at -1. Drive is neutral at 1
      // rather than 0, so only its excess is scaled: 1.6 at a = -0.5 becomes 1.3.
      const double s = 1.0 + a;
      for (P id : {P::folds, P::loopAmount, P::slice, P::enhance, P::echo, P::echoTaps,
                   P::crossColor, P::chromaDrive, P::subcarrierDetune, P::burstJitter,
                   P::bendBoost, P::ringExcite, P::ringInstability, P::ringLumaFM}) {
        scale(id, s);
      }
      set(P::drive, 1.0 + (v(P::drive) - 1.0) * s);
    }
  }

  void tape(float a) {
    if (a > 0.0f) {
      // A look that already has a tape format keeps it.
      if (w_.tapeFormat == kTapeOff) set(P::tapeFormat, kTapeVHSSP);
      add(P::tapeWear, 0.55 * a);
      add(P::timebase, 0.5 * a);
      add(P::headSwitch, 0.5 * a);
      // The square holds dropouts back at low amounts: 0.5 adds about 0.11, 1 adds 0.45.
      add(P::dropouts, 0.45 * a * a);
      add(P::tracking, 0.05 * a * a);
      scale(P::chromaBandwidth, 1.0 - 0.45 * a);
      inputToComposite();
    } else if (a < 0.0f) {
      const double s = 1.0 + a;
      for (P id : {P::tapeWear, P::timebase, P::headSwitch, P::dropouts, P::tracking}) {
        scale(id, s);
      }
      // A format cannot fade, so it is dropped whole near the end of the range. Later effects that
      // ask hasTape() then see no tape.
      if (a <= -0.95f) set(P::tapeFormat, kTapeOff);
    }
  }

  void footage(float a) {
    if (a > 0.0f) {
      // HD Camcorder, DV Camcorder, VHS Camcorder, Webcam.
      static constexpr std::int32_t kLadder[] = {2, 4, 5, 6};
      // Only a look without a camera gets one from the ladder; a chosen camera is kept.
      if (w_.footageCamera == kCameraOriginal) {
        // The factor 3.999 splits (0, 1] into four nearly equal steps: 0.25 gives 0, 0.26 gives 1,
        // and 1 gives 3. Using 4 would reach index 4 at full amount, which the min also guards
        // against.
        const int step = std::min(static_cast<int>(std::trunc(3.999 * a)), 3);
        set(P::footageCamera, kLadder[step]);
      }
      add(P::footageFocus, 0.2 * a);
      add(P::footageGrain, 0.25 * a);
      add(P::footageCompression, 0.3 * a * a);
    } else if (a < 0.0f) {
      const double s = 1.0 + a;
      for (P id : {P::footageCompression, P::footageColorRes, P::footageBits, P::footageFocus,
                   P::footageSharpen, P::footageGrain, P::footageChromaNoise, P::footageGain,
                   P::footageAutoExposure, P::footageSmear, P::footageLag}) {
        scale(id, s);
      }
      // The camera goes back to the original halfway down, while the scaled values above keep
      // fading until -1.
      if (a <= -0.5f) set(P::footageCamera, kCameraOriginal);
      // Raises the line ceiling toward "no limit".
      const float lines = w_.footageResolution;
      set(P::footageResolution, lines + (-a) * (2160.0f - lines));
    }
  }

  void quality(float a) {
    scale(P::resolution, 1.0 + 0.8 * a);
    scale(P::chromaBandwidth, 1.0 + a);
    shrink(P::noise, 0.15, a);
    shrink(P::ghost, 0.2, a);
    grow(P::sharpness, 0.3, a);
  }

  void color(float a) {
    if (a > 0.0f) {
      add(P::subcarrierDetune, 2.4 * a * a);
      add(P::chromaDrive, 2.0 * a);
      // The clip mode is a choice, so it switches at a threshold instead of blending.
      if (a > 0.55f) set(P::chromaClip, kChromaClipWrap);
      scale(P::chromaTrap, 1.0 - 0.55 * a);
      add(P::saturation, 0.4 * a);
    } else {
      // Even at -1 some colour remains: burst level keeps 22 percent and saturation 65 percent.
      scale(P::burstLevel, 1.0 + 0.78 * a);
      scale(P::saturation, 1.0 + 0.35 * a);
    }
    // Runs for both signs, so any nonzero colour amount takes the look off RGB or component input.
    if (w_.videoInput == kInputRGB || w_.videoInput == kInputComponent) {
      set(P::videoInput, kInputComposite);
    }
  }

  void glow(float a) {
    scale(P::cellGlow, 1.0 + a);
    grow(P::bloom, 1.6, a);
    grow(P::rolloff, 0.6, a);
    if (a > 0.0f) add(P::bloomHeat, 0.4 * a);
    grow(P::halation, 0.08, a);
    grow(P::diffusion, 0.04, a);
    grow(P::blooming, 0.15, a);
  }

  void curve(float a) {
    grow(P::curvature, 0.12, a);
    grow(P::vignette, 0.3, a);
    grow(P::cornerRadius, 0.05, a);
    grow(P::overscan, 0.04, a);
  }

  void scanlines(float a) {
    // The spot moves against the sign: at 1 it shrinks to 55 percent, at -1 it doubles.
    scale(P::spotSize, a >= 0.0f ? 1.0 - 0.45 * a : 1.0 - a);
    shrink(P::blooming, 0.2, a);
  }

  void loop(float a) {
    // Both directions strengthen the loop; apart from the rotation, the steps use only the size of
    // the amount. At 0.5 or -0.5 feedback is at least 0.46 and depth at least 10.
    const double m = std::fabs(a);
    atLeast(P::feedback, 0.92 * m);
    atLeast(P::feedbackDepth, 4.0 + 12.0 * m);
    add(P::feedbackRotate, 12.0 * a);  // the sign picks the direction of the spiral
    add(P::feedbackHue, 20.0 * m);
    add(P::feedbackZoom, -0.08 * m);
  }

  void screen(float a) {
    if (a > 0.0f) {
      scale(P::screenSize, 1.0 - 0.7 * a);
      add(P::maskPitch, 0.25 * a);
      // The line count follows only in the upper half, and only downward: at a = 0.75, s is 0.5
      // and 480 lines become 360.
      const double s = 2.0 * a - 1.0;
      if (s > 0.0 && v(P::scanlines) > 240.0) toward(P::scanlines, 240.0, s);
    } else {
      set(P::screenSize, v(P::screenSize) + (40.0 - v(P::screenSize)) * (-0.7 * a));
      scale(P::maskPitch, 1.0 + 0.25 * a);
    }
  }

  void halo(float a) {
    // A look without pre-glow gets usable shape settings first. This test must come before the
    // grow below, which lifts preGlow off 0.
    if (a > 0.0f && v(P::preGlow) == 0.0) {
      set(P::preGlowSize, 0.3);
      set(P::preGlowFalloff, 0.2);
      set(P::preGlowThreshold, std::min(v(P::preGlowThreshold), 0.5));
    }
    grow(P::preGlow, 0.9, a);
    grow(P::diffusion, 0.3, a);
    grow(P::cellGlow, 0.3, a);
  }

  void bloom(float a) {
    grow(P::bloom, 3.0, a);
    if (a > 0.0f) {
      toward(P::bloomRadius, 0.7, 0.8 * a);
      // The threshold is only raised; a look already at 0.65 or above keeps its own.
      if (v(P::bloomThreshold) < 0.65) toward(P::bloomThreshold, 0.65, 0.6 * a);
      add(P::blackLevel, 0.012 * a);
    } else {
      scale(P::halation, 1.0 + a);
    }
  }

  void wear(float a) {
    // Wear ages the set without changing the room it stands in.
    const double ambient = v(P::ambient);
    age(a);
    // age() has raised ambient by now, so the value saved above is put back.
    if (a > 0.0f) set(P::ambient, ambient);
    if (a < 0.0f) {
      tape(a);
    } else if (hasTape()) {
      // With a tape format the wear reaches it at once. Without one, tape starts past 0.5 and
      // rises twice as fast, so both paths arrive at 0.7 for a full amount.
      tape(0.7f * a);
    } else if (a > 0.5f) {
      tape(1.4f * (a - 0.5f));
    }
    footage(a < 0.0f ? a : 0.6f * a);
  }

  void motion(float a) {
    cappedFlicker(0.08, a);
    grow(P::jitter, 0.25, a);
    grow(P::hum, 0.12, a);
    grow(P::wobble, 0.004, a);
    grow(P::breathing, 0.01, a);
    if (hasTape()) grow(P::timebase, 0.4, a);
  }

  // Glitch Bend: crosstalk first, then echoes, lost sync, and overdrive last.
  void chaos(float a) {
    if (a < 0.0f) {
      glitch(a);
      bend(a);
      return;
    }
    inputToComposite();
    // The stages overlap on separate ramps: j is full at 0.5, k runs from 0.15 to 0.75, sync level
    // from 0.35 to 0.6, l from 0.4 to 1. At a = 0.5, k is about 0.58 and sync level has dropped by
    // 0.36.
    const double j = clamp01(2.0 * a);
    add(P::crossColor, 1.3 * j);
    add(P::burstJitter, 0.35 * j);
    add(P::lfoDepth, 0.4 * j);
    add(P::noise, 0.04 * j);
    const double k = clamp01((a - 0.15) / 0.6);
    add(P::echo, 0.45 * k);
    add(P::smear, 0.25 * k);
    add(P::ghost, 0.12 * k);
    add(P::enhance, 0.35 * k);
    add(P::syncLevel, -0.6 * clamp01((a - 0.35) / 0.25));
    const double l = clamp01((a - 0.4) / 0.6);
    atLeast(P::drive, 1.0 + 0.3 * l);
    add(P::syncTear, 0.35 * l);
    if (hasTape()) add(P::tracking, 0.4 * l);
    add(P::hHold, 0.4 * l);
    const double m = clamp01(2.0 * (a - 0.5));
    // bend() gets at most 0.5, where its upper-half term is still 0, so this path adds no folds,
    // bend boost or ring excitement.
    if (m > 0.0) bend(static_cast<float>(0.5 * m));
  }

  void grain(float a) {
    if (a > 0.0f) {
      // The film type is chosen only when the look has no grain of its own, so this must be tested
      // before the noise is raised.
      if (v(P::sensorNoise) == 0.0) set(P::grainType, kGrainFilm);
      // A look with more than 1.2 is its own target and stays as it is.
      toward(P::sensorNoise, std::max(v(P::sensorNoise), 1.2), a);
    } else {
      scale(P::sensorNoise, 1.0 + a);
    }
  }

  void ringBend(float a) {
    if (a < 0.0f) {
      scale(P::enhance, 1.0 + a);
      return;
    }
    // Both are read before any write, because the target below depends on the look as it arrived.
    const double q0 = v(P::ringQ);
    const double e0 = v(P::enhance);
    // Without its own Q the enhancer rings as its strength implies.
    const double q = q0 > 0.0 ? q0 : 1.5 + 30.0 * std::pow(std::max(e0 - 0.6, 0.0), 1.5);
    // Three ramps: p fades the effect in over the first tenth, s carries it to 0.6, and l takes
    // over from there to 1.
    const double l = clamp01((a - 0.6) / 0.4);
    const double p = std::min(a / 0.1, 1.0);
    const double s = std::min(a / 0.6, 1.0);
    if (q <= 30.0) {
      // A stronger enhancer starts the climb higher. With q = 8 and e0 = 0.6, b is 2, so the
      // target runs from 4 at s = 0 to 30 at s = 1. A Q above 30 is left alone, as this would
      // lower it.
      const double b = std::pow(q / 2.0, clamp01(e0 / 1.2));
      const double target = 2.0 * b * std::pow(30.0 / (2.0 * b), s);
      set(P::ringQ, q * std::pow(target / q, p));  // from q toward the target on a log scale
    }
    // The two branches meet at a = 0.6, where both give 1.6; the upper one then climbs to 3.
    const double g = l > 0.0 ? 1.6 + 1.4 * l : 1.2 + 0.4 * s;
    if (g > v(P::enhance)) toward(P::enhance, g, p);
    set(P::ring1Enabled, 1.0);
    if (l > 0.0) atLeast(P::ringExcite, 0.2 * l);
    scale(P::enhanceProtect, 1.0 - a);
    // FM and carrier fade out over the first tenth so the ringing stands alone. Their own bend
    // macros run later and can bring them back.
    scale(P::fmMod, 1.0 - p);
    scale(P::carrier, 1.0 - p);
    inputToComposite();
  }

  void ringShape(float a) {
    linearMove(P::ringLumaFM, -2.0, 4.0, a);
    // Instability joins only in the upper half, up to a floor of 0.35.
    const double s = 2.0 * a - 1.0;
    if (s > 0.0) atLeast(P::ringInstability, 0.35 * s);
  }

  void fmBendFirst(float a) {
    if (a < 0.0f) {
      scale(P::fmMod, 1.0 + a);
      scale(P::fmLines, 1.0 + a);
      return;
    }
    // The swap to FM is complete at 0.1. If the carrier bend is also at 0.1 or more, it runs
    // afterwards and takes fmMod back to 0.
    const double p = std::min(a / 0.1, 1.0);
    toward(P::fmMod, 1.0, p);
    scale(P::enhance, 1.0 - p);
    scale(P::carrier, 1.0 - p);
  }

  // `inputMod` is the look's own FM Mod before any macro touched it.
  void fmBendSecond(float a, double inputMod) {
    const double p = std::min(a / 0.1, 1.0);
    // A full amount covers 0.7925 of the logarithmic way to the maximum. The divisor first lowers
    // omega, most for a look that had no FM Mod: at a = 0.1 it is about 1.53, and it fades to 1 at
    // full amount. The ratio needs omega above 0.
    const double omega = v(P::fmOmega);
    const double omegaMax = descriptor(P::fmOmega).maximum;
    set(P::fmOmega, omega * std::pow(omegaMax / omega, 0.7925 * a) /
                        std::pow(1.6, (1.0 - a) * p * (1.0 - clamp01(inputMod))));
    // Moves on a log scale down to 0.05, slowly at first: 0.8 at a = 0.25 becomes about 0.57.
    if (v(P::fmLowpass) > 0.05) {
      const double w = std::max(v(P::fmLowpass), 1e-6);
      set(P::fmLowpass, w * std::pow(0.05 / w, a * std::sqrt(static_cast<double>(a))));
    }
    if (v(P::fmLines) < 0.6) toward(P::fmLines, 0.6, clamp01((a - 0.05) / 0.95));
  }

  void carrierBendFirst(float a) {
    if (a < 0.0f) {
      scale(P::carrier, 1.0 + a);
      return;
    }
    const double m = std::min(a / 0.1, 1.0);
    if (!w_.carrierWindowInvert) {
      // Carrier must be read before it is pulled to 1 below. A look with no carrier aims its gate
      // at 0.95, one with full carrier keeps its gate. The lift peaks at a = 0.1 and is gone by
      // 0.65: a gate of 0.5 without carrier goes to about 0.88 and back.
      const double c = clamp01(v(P::carrier));
      const double g = v(P::carrierGate);
      const double gTarget = 0.95 + (g - 0.95) * c;
      if (g < gTarget) {
        set(P::carrierGate, g + (gTarget - g) * (1.0 - std::min(a / 0.65, 1.0)) * m);
      }
    }
    toward(P::carrier, 1.0, m);
    scale(P::enhance, 1.0 - m);
    scale(P::fmMod, 1.0 - m);
  }

  // `inputCarrier` is the look's own Carrier before any macro touched it.
  void carrierBendSecond(float a, double inputCarrier) {
    // A look without a carrier spends the first 0.4 of the range bringing it in, so the rest waits
    // until then; with full carrier it starts at once. For n = 0.4, an amount of 0.7 gives s =
    // 0.5.
    const double n = inputCarrier < 0.0 ? 0.4 : 0.4 * (1.0 - std::min(inputCarrier, 1.0));
    const double s = clamp01((a - n) / (1.0 - n));
    if (v(P::carrierLevel) < 0.8) toward(P::carrierLevel, 0.8, s);
    if (v(P::carrierBoost) < 2.0) toward(P::carrierBoost, 2.0, s);
    const double lumaFM = v(P::carrierLumaFM);
    // Keeps the direction the look already had and only strengthens it.
    if (std::fabs(lumaFM) < 1.8) toward(P::carrierLumaFM, std::copysign(1.8, lumaFM), s);
  }

 private:
  CRTParameters& w_;
};

}  // namespace

CRTParameters applyMacros(const CRTParameters& look, const MacroAmounts& amounts) {
  MacroAmounts a{};
  for (std::size_t i = 0; i < kMacroCount; ++i) {
    // A non-finite amount counts as 0, which means the macro is not run.
    a[i] = std::isfinite(amounts[i]) ? std::clamp(amounts[i], -1.0f, 1.0f) : 0.0f;
  }
  auto amount = [&a](Macro m) { return a[static_cast<std::size_t>(m)]; };

  CRTParameters working = look;
  Effects fx(working);
  auto run = [&](Macro m, void (Effects::*effect)(float)) {
    // Skipping 0 matters, because several effects are not neutral there: color(0) would still
    // switch the input, and logMove would pull a value onto its span.
    if (amount(m) != 0.0f) (fx.*effect)(amount(m));
  };

  run(Macro::age, &Effects::age);
  run(Macro::quality, &Effects::quality);
  run(Macro::glitch, &Effects::glitch);
  run(Macro::color, &Effects::color);
  run(Macro::glow, &Effects::glow);
  run(Macro::curve, &Effects::curve);
  run(Macro::scanlines, &Effects::scanlines);
  run(Macro::loop, &Effects::loop);
  run(Macro::bend, &Effects::bend);
  run(Macro::tape, &Effects::tape);
  run(Macro::footage, &Effects::footage);
  run(Macro::screen, &Effects::screen);
  run(Macro::halo, &Effects::halo);
  run(Macro::bloom, &Effects::bloom);
  run(Macro::wear, &Effects::wear);
  run(Macro::motion, &Effects::motion);
  run(Macro::chaos, &Effects::chaos);
  run(Macro::grain, &Effects::grain);
  run(Macro::ringBend, &Effects::ringBend);

  // These come after ringBend, which fades out FM and carrier, and before the tuning macros, whose
  // values the second halves build on.
  run(Macro::fmBend, &Effects::fmBendFirst);
  run(Macro::carrierBend, &Effects::carrierBendFirst);

  if (const float t = amount(Macro::ringTune); t != 0.0f) {
    fx.logMove(P::ringFrequency, 0.15, 20.0, t);
  }
  run(Macro::ringShape, &Effects::ringShape);
  if (const float t = amount(Macro::fmTune); t != 0.0f) {
    fx.logMove(P::fmWaves, 6.0, 26.666666666666668, t);
  }
  if (const float t = amount(Macro::fmShape); t != 0.0f) {
    fx.logMove(P::fmOmega, 0.15, 23.333333333333336, t);
  }
  if (const float t = amount(Macro::carrierTune); t != 0.0f) {
    fx.logMove(P::carrierFrequency, 0.2, 16.0, t);
  }
  if (const float t = amount(Macro::carrierShape); t != 0.0f) {
    fx.linearMove(P::carrierPhase, 0.0, 20.0, t);
  }
  if (const float t = amount(Macro::glitchTune); t != 0.0f) {
    fx.logMove(P::echoDelay, 0.3, 30.0, t);
  }
  if (const float t = amount(Macro::glitchShape); t != 0.0f) {
    fx.linearMove(P::crossColor, 0.0, 3.0, t);
  }

  // Runs after fmShape has placed fmOmega, and continues from there. It takes fmMod from the input
  // look, since the first half has already pulled the working value toward 1.
  if (const float t = amount(Macro::fmBend); t > 0.0f) fx.fmBendSecond(t, look.fmMod);
  if (const float t = amount(Macro::carrierBend); t > 0.0f) {
    fx.carrierBendSecond(t, look.carrier);
  }
  return clamped(working);
}

}  // namespace orvelune
