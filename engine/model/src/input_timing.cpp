#include "orvelune/input_timing.h"

#include <cmath>

#include "orvelune/look_amount.h"
#include "orvelune/modulation.h"

namespace orvelune {
namespace {

// Guards the floors against times that land a hair below a frame boundary.
constexpr double kEpsilon = 1e-7;

bool isActive(const CRTParameters& look) { return look.enabled && look.intensity > 0; }

bool usableRate(double fps) { return std::isfinite(fps) && fps > 0 && std::isnormal(fps); }

// Fields per output frame of the 3:2 cadence: 1 at 60 fields per second, 2
// for 30 interlaced frames per second; 0 when the cadence does not apply.
int cadenceFactor(const CRTParameters& look, double fps) {
  if (look.pulldown != 1 || !isActive(look)) return 0;
  if (fps > 59 && fps < 61 && look.scanMode != 0) return 1;
  if (fps > 29 && fps < 31 && look.scanMode == 1) return 2;
  return 0;
}

// The look as it stands at t for Posterize Time, whose Input FPS and amount
// may themselves be modulated.
CRTParameters evaluatedLook(const CRTParameters& look, double t, const AudioTrack* track) {
  if (!look.posterizeTime || !isActive(look)) return look;
  CRTParameters blended = look;
  if (modulates(look, ParamId::lookAmount)) {
    blended.lookAmount = applyModulation(look, t, track).lookAmount;
  }
  return applyModulation(applyLookAmount(blended), t, track);
}

}  // namespace

double inputFrameTime(double t, double fps, const CRTParameters& look, const AudioTrack* track) {
  if (!std::isfinite(t) || !usableRate(fps)) return t;
  if (const int k = cadenceFactor(look, fps)) {
    // Source frames held for two and three fields in turn; j is the last
    // field of output frame n.
    const double n = std::floor(t * fps + kEpsilon);
    const double j = k * (n + 1) - 1;
    const double s = std::ceil(std::floor((2 * j + 1) / 5) * 2.5 / k - kEpsilon);
    return s / fps;
  }
  const CRTParameters e = evaluatedLook(look, t, track);
  const double r = e.inputFrameRate;
  if (e.posterizeTime && isActive(look) && e.intensity > 0 && std::isfinite(r) && r > 0 &&
      fps > r) {
    // The last Input-FPS instant, snapped down onto the output frame grid.
    return std::floor(std::floor(t * r + kEpsilon) / r * fps + kEpsilon) / fps;
  }
  return t;
}

bool holdsInput(const CRTParameters& look, double t, double fps, const AudioTrack* track) {
  if (cadenceFactor(look, fps) != 0) return true;
  const CRTParameters e = evaluatedLook(look, t, track);
  return e.posterizeTime && isActive(look) && fps > e.inputFrameRate;
}

double previousInputFrameTime(double t, int n, double fps, const CRTParameters& look,
                              const AudioTrack* track) {
  if (std::isfinite(t) && usableRate(fps) && cadenceFactor(look, fps) == 2) {
    if (n == 1) {
      // The first field of the current output frame.
      const double m = std::floor(t * fps + kEpsilon);
      return std::ceil(std::floor((4 * m + 1) / 5) * 2.5 / 2 - kEpsilon) / fps;
    }
    return inputFrameTime(t - (n - 1) / fps, fps, look, track);
  }
  return inputFrameTime(t - n / fps, fps, look, track);
}

}  // namespace orvelune
