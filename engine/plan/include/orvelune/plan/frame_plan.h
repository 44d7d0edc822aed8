// The frame plan: which stages of the chain run for one frame, and the
// uniform record each of their kernels reads. Planning is a pure function of
// the look, the sizes, the clock, the sound and the line structure.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "orvelune/gpu/gpu_image.h"
#include "orvelune/look.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune {
struct AudioTrack;
struct LineStructure;
}  // namespace orvelune

namespace orvelune::gpu {

// Frame number on the caller's clock and that clock's frames per second.
struct FrameClock {
  std::int64_t frame = 0;
  double rate = 0.0;
};

struct FramePlan {
  u32 gridWidth = 0;  // samples per line of the signal grid
  u32 lines = 0;      // scan lines of the signal grid
  SignalUniforms signal{};
  // Nine offsets per scan line (echo delay in samples, burst phase in radians).
  std::vector<float> lineRecords;

  bool analogOn = false;
  bool tapeOn = false;
  bool encodeOn = false;
  bool carrierOn = false;
  CarrierUniforms carrier{};
  CarrierBlurUniforms carrierBlurH{};
  CarrierBlurUniforms carrierBlurV{};
  bool bendOn = false;
  BendUniforms bend{};
  bool syncOn = false;
  bool signalShiftOn = false;
  bool videoInputOn = false;
  AnalogUniforms analog{};
  std::array<f32, 4> dubTrackingPos{};
  bool dubTrackingEveryDub = true;
  bool ringPassesOn = false;
  std::array<AnalogUniforms, 3> ringPass{};
  SyncUniforms sync{};
  double rollPhasePerFrame = 0.0;

  std::uint64_t historyCount = 0;
  bool persistOn = false;
  PersistUniforms persist{};

  bool glassOn = false;
  u32 glassWidth = 0;
  u32 glassHeight = 0;
  f32 glassGamma = 0.0f;
  std::array<GlowUniforms, 6> glassGlow{};
  BloomUniforms glassBloom{};
  std::array<GlowUniforms, 2> glassHalo{};
  bool cellGlowOn = false;
  CellGlowUniforms cellGlowH{};
  CellGlowUniforms cellGlowV{};
  bool sensorOn = false;
  SensorUniforms sensor{};

  bool pixelateOn = false;
  PixelateUniforms pixelate{};
  bool preGlowOn = false;
  PreGlowUniforms preGlow{};
  u32 preGlowLevels = 0;
  std::array<f32, 8> preGlowWeights{};
  bool distortOn = false;
  DistortUniforms distort{};
  bool sortOn = false;
  u32 sortPosition = 0;
  f32 sortPixelSize = 0.0f;
  f32 sortAspect = 1.0f;
  SortUniforms sort{};
  bool frameStoreOn = false;
  FrameStoreUniforms frameStore{};
  u32 frameHoldIndex = 0;

  bool bloomOn = false;
  u32 bloomWidth = 0;
  u32 bloomHeight = 0;
  BloomUniforms bloom{};
  std::array<GlowUniforms, 8> bloomGlow{};
  bool regionMarksOn = false;
  RegionMarksUniforms regionMarks{};
  bool printOn = false;
  PrintUniforms print{};
  TubeUniforms tube{};
  RasterUniforms raster{};
  bool rasterStatsOn = false;

  bool feedbackOn = false;
  bool feedbackContinuous = false;
  bool feedbackPathSignal = false;
  bool feedbackKeyed = false;
  bool feedbackFreeze = false;
  f32 feedbackResetAt = -1.0f;  // never
  u32 feedbackDepth = 0;
  FeedbackUniforms feedback{};
  bool synthOn = false;
  SynthUniforms synth{};
  bool loopOn = false;
  u32 loopTrips = 0;
  LoopUniforms loop{};
  bool footageOn = false;
  bool footagePixelateOn = false;
  bool captureOn = false;
  CameraCaptureUniforms capture{};
  FootageUniforms footage{};
  bool fmOn = false;
  FmUniforms fm{};
  bool colorizeOn = false;
  ColorizeUniforms colorize{};
  bool deflectionOn = false;
  SplatUniforms splat{};
};

// The plan and what the encoder renders: the region actually drawn (the whole
// output when a stage needs the full frame) and whether it must crop that
// region out of a full-output intermediate.
struct PlannedFrame {
  FramePlan plan;
  Region region{};
  bool croppedRegion = false;
};

// `colorEncoding`: only its low byte (the transfer) is read: 1 linear, 2 sRGB,
// anything else gamma 2.4 video. `audioTrack` and `lineStructure` may be null.
// `small`: a picture only ever seen small (a thumbnail) gets a signal grid
// and a glass glow no finer than its own pixels can show; the scan lines
// stay as the look has them. `gridWidthCap`: samples per line at most (0:
// as the look has them), for a frame kept within a memory budget.
FramePlan planFrame(const CRTParameters& look, u32 sourceWidth, u32 sourceHeight, u32 outputWidth,
                    u32 outputHeight, Region region, bool rowZeroIsBottom,
                    std::uint16_t colorEncoding, FrameClock clock, std::uint64_t availableHistory,
                    const AudioTrack* audioTrack, const LineStructure* lineStructure,
                    float pixelAspect, bool small = false, u32 gridWidthCap = 0);

// planFrame, re-planned for the whole output when a partial render would cut
// into a stage that needs the full frame (print, blob marks, camera sensor).
PlannedFrame planEffects(const CRTParameters& look, u32 sourceWidth, u32 sourceHeight,
                         u32 outputWidth, u32 outputHeight, Region region, bool rowZeroIsBottom,
                         std::uint16_t colorEncoding, FrameClock clock,
                         std::uint64_t availableHistory, const AudioTrack* audioTrack,
                         const LineStructure* lineStructure, float pixelAspect, bool small = false,
                         u32 gridWidthCap = 0);

// Retimes copies of the sync and analog records for one field or past frame.
void retimeField(const FramePlan& plan, std::int64_t frame, double rate, SyncUniforms& sync,
                 AnalogUniforms& analog);

// For a resample from a source of another size than the plan assumed.
void resizeSignalSource(SignalUniforms& signal, u32 width, u32 height);

// 1 for anything but a finite positive number, else clamped to 0.25 … 4.
float sanePixelAspect(float x);

}  // namespace orvelune::gpu
