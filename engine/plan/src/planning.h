// Shared quantities of one planning run and the stage planners that fill the
// plan from them, in the order planFrame calls them.
#pragma once

#include <cmath>
#include <cstdint>

#include "orvelune/look.h"
#include "orvelune/plan/frame_plan.h"

namespace orvelune::gpu::planning {

// Option indices of the choice parameters the planner tests.
namespace opt {
inline constexpr int kNoSignal = 3;  // signalSource
inline constexpr int kRgbInput = 0;  // videoInput
inline constexpr int kSVideo = 2;
inline constexpr int kComposite = 3;
inline constexpr int kPal = 1;          // colorStandard
inline constexpr int kProgressive = 0;  // scanMode
inline constexpr int kInterlaced = 1;
inline constexpr int kInterlace60 = 2;
inline constexpr int kHistoryFeedback = 0;  // feedbackMode
inline constexpr int kContinuousFeedback = 1;
inline constexpr int kSignalPath = 1;   // feedbackPath
inline constexpr int kEdgeFlow = 1;     // feedbackStyle
inline constexpr int kBlendOver = 5;    // feedbackBlendMode
inline constexpr int kKeySourceB = 8;   // keyMode
inline constexpr int kFillSourceB = 4;  // keyFill
inline constexpr int kHardClip = 0;     // clipMode
inline constexpr int kBorderFill = 1;   // screenBorder
inline constexpr int kBorderExtend = 2;
inline constexpr int kBorderMirror = 3;
inline constexpr int kMaskNone = 0;  // maskType
inline constexpr int kApertureGrille = 1;
inline constexpr int kShadowMask = 3;
inline constexpr int kScanProcessor = 1;      // deflection
inline constexpr int kColorizerGradient = 3;  // colorizer
inline constexpr int kColorizerDuotone = 4;
inline constexpr int kColorizerCustom = 5;
inline constexpr int kPaletteCustom = 1;  // synthPalette
inline constexpr int kFilmGrain = 1;      // grainType
inline constexpr int kSimpleShutter = 1;  // shutterTiming
inline constexpr int kPulldown32 = 1;     // pulldown
inline constexpr int kDvCamcorder = 4;    // footageCamera
inline constexpr int kVhsCamcorder = 5;
inline constexpr int kMatchSource = 1;    // lineLock
inline constexpr int kIqBroadcast = 1;    // iqBandwidth
inline constexpr int kPixelateNoise = 2;  // pixelateMask
inline constexpr int kPixelateEdgesNoise = 3;
inline constexpr int kSortInput = 1;  // sortPosition
inline constexpr int kSortDown = 2;   // sortDirection
inline constexpr int kSortUp = 3;
inline constexpr int kFmVertical = 1;  // fmOrientation
inline constexpr int kFmBackward = 1;  // fmDirection
inline constexpr int kEveryDub = 0;    // dubTracking
inline constexpr int kAutoGamma = 0;   // sourceGamma
}  // namespace opt

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegrees = kPi / 180.0;
inline constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;

// The finalizer of SplitMix64: scatters a 64-bit state into a random word.
constexpr std::uint64_t splitMix64(std::uint64_t z) {
  z ^= z >> 30;
  z *= 0xBF58476D1CE4E5B9ull;
  z ^= z >> 27;
  z *= 0x94D049BB133111EBull;
  z ^= z >> 31;
  return z;
}

inline double frac(double x) { return x - std::floor(x); }

// Rounding half away from zero into an unsigned count; negatives give 0.
inline u32 roundU(double x) { return x > 0.0 ? static_cast<u32>(std::round(x)) : 0u; }

inline u32 flag(bool on) { return on ? 1u : 0u; }

struct PlanArgs {
  const CRTParameters& look;
  u32 sourceWidth;
  u32 sourceHeight;
  u32 outputWidth;
  u32 outputHeight;
  Region region;
  bool rowZeroIsBottom;
  std::uint16_t colorEncoding;
  FrameClock clock;
  std::uint64_t availableHistory;
  const AudioTrack* audio;
  const LineStructure* lineStructure;
  float pixelAspect;
  bool small = false;
  // Samples per line at most; 0: as the look has them.
  u32 gridWidthCap = 0;
};

// The effective look and the quantities every stage shares.
struct Shared {
  CRTParameters P;
  double t = 0.0;
  double pa = 1.0;
  double outAspect = 1.0;
  double gridAspect = 1.0;
  u32 outH = 1;  // output height, at least 1
  u32 transfer = 0;
  double lfo = 0.0;
  double kick = 0.0;
  bool lineLocked = false;
  double lockScale = 1.0;
  double lockPhase = 0.0;
  double lockPeriod = 0.0;
  u32 lines = 0;
  u32 baseGridWidth = 0;  // before whole subcarrier blocks
  double sampleMHz = 0.0;
  u32 channelMask = 0;
  bool noSignal = false;
  double enhance = 0.0;  // ring 1 strength after the LFO
  double drive = 1.0;    // drive after the LFO
};

// The number of past frames a look's effective record reads, before the cap
// by the frames the caller holds.
std::uint64_t historyFramesFor(const CRTParameters& P);

void planAnalog(FramePlan& plan, Shared& s, const PlanArgs& a);
void planSync(FramePlan& plan, const Shared& s, const PlanArgs& a);
void planSignal(FramePlan& plan, const Shared& s, const PlanArgs& a);
void planPictureStages(FramePlan& plan, const Shared& s, const PlanArgs& a);
void planTube(FramePlan& plan, const Shared& s, const PlanArgs& a);
void planCreative(FramePlan& plan, const Shared& s, const PlanArgs& a);

// Ring resonators and the enhance stage of an analog record, from the ring-1
// settings of `look` (ring passes hand in a look holding ring 2's or 3's).
void configureRinging(AnalogUniforms& analog, const CRTParameters& look, double sampleMHz,
                      double aspect, u32 gridWidth, u32 lines, double enhance);

// A separable phosphor-cell glow blur of deviation `sigma` pixels.
CellGlowUniforms cellBlur(double sigma, bool horizontal);

// The stops of a custom gradient, sorted by position (stable).
struct GradientStopIds {
  ParamId hue, saturation, value, position;
};
void configureGradient(GradientUniforms& gradient, const CRTParameters& look, ParamId countId,
                       ParamId spaceId, const GradientStopIds (&stops)[4]);

}  // namespace orvelune::gpu::planning
