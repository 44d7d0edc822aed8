// What a frame's records leave switched on, as bits of a specialisation
// constant that the engine sets per pipeline. A software device (lavapipe)
// runs both sides of every branch on a uniform and merely masks the result,
// so a path that a look switches off still costs its full price unless the
// pipeline is compiled without it. A pipeline built without specialisation
// has every bit set and decides everything from its records, as before; a
// cleared bit only ever removes a path that the records leave unused.
//
// Declared once for the C++ encoder and the GLSL kernels, like the records.
#ifndef ORVELUNE_FEATURES_GLSL_H
#define ORVELUNE_FEATURES_GLSL_H

#ifdef __cplusplus
#include <cstdint>
#define OV_FEATURE(name, bit) inline constexpr std::uint32_t name = 1u << (bit);
namespace orvelune::gpu {
#else
#define OV_FEATURE(name, bit) const uint name = 1u << (bit);
#endif

// The tube, its composite and the beam current pass (TubeUniforms,
// RasterUniforms). The colour mask and the finish are shared; the rest are
// each kernel's own, so their numbers overlap.
OV_FEATURE(kTubeMask, 0)           // a visible colour mask
OV_FEATURE(kTubeShadowMask, 1)
OV_FEATURE(kTubeStripeMask, 2)     // aperture grille or slots
OV_FEATURE(kTubeSlotMask, 3)
OV_FEATURE(kTubeCellNoise, 4)      // coating grain and uneven cells
OV_FEATURE(kTubeRolloff, 5)
OV_FEATURE(kTubeGrade, 6)
OV_FEATURE(kTubeMixSource, 7)

OV_FEATURE(kTubeSparseRaster, 8)   // lines sparser than pixels: each pixel gathers spots
OV_FEATURE(kTubeDenseRaster, 9)    // several lines to a pixel: their average
OV_FEATURE(kTubeGaussianSpot, 10)
OV_FEATURE(kTubeShapedSpot, 11)    // a spot of another shape than Gaussian
OV_FEATURE(kTubeInterlace, 12)     // the other field's lines from the previous picture
OV_FEATURE(kTubeGeometry, 13)      // size, tilt, pincushion, linearity
OV_FEATURE(kTubeWobble, 14)
OV_FEATURE(kTubeMagnet, 15)        // a magnet bending the beam
OV_FEATURE(kTubeRasterStats, 16)   // breathing and the beam current limiter
OV_FEATURE(kTubePurity, 17)        // a magnetised mask
OV_FEATURE(kTubeStain, 18)
OV_FEATURE(kTubeDamper, 19)
OV_FEATURE(kTubeCoating, 20)
OV_FEATURE(kTubeShutter, 21)       // a camera filming the fading phosphor
OV_FEATURE(kTubeEmission, 22)      // the light leaving the glass, for the glows
OV_FEATURE(kTubePicture, 23)       // the finished picture
OV_FEATURE(kTubeBorder, 24)        // the face extended or mirrored past its edge
OV_FEATURE(kTubeConvergence, 25)   // guns landing apart
OV_FEATURE(kTubeConverged, 26)     // one landing for all three
OV_FEATURE(kTubeHum, 27)           // a hum bar rolling down the raster
OV_FEATURE(kTubeShadowWide, 28)    // shadow-mask dots reaching past the four cells around a point
OV_FEATURE(kTubeSoftClipHigh, 29)  // the grade's soft knee below white
OV_FEATURE(kTubeSoftClipLow, 30)   // and its toe above black

OV_FEATURE(kCompositeGlow, 8)      // glass diffusion and halation
OV_FEATURE(kCompositeGlowMask, 9)
OV_FEATURE(kCompositeDust, 10)
OV_FEATURE(kCompositeBloom, 11)
OV_FEATURE(kCompositeLensSoft, 12)      // a soft lens of any reach
OV_FEATURE(kCompositeLensFringe, 13)
OV_FEATURE(kCompositeGrain, 14)
OV_FEATURE(kCompositeLensSoftWithinATexel, 15)  // a soft lens whose disc reaches a texel at most
OV_FEATURE(kCompositeLensSoftNear, 16)  // one whose disc reaches a texel and a half at most
OV_FEATURE(kCompositeOptics, 17)       // a camera's lens in front of the glass at all
OV_FEATURE(kCompositeFilmGrain, 18)    // the sensor's grain clumped as film's
OV_FEATURE(kCompositeDigitalGrain, 19) // or even, as a digital sensor's

// The phosphor-cell glow's blur: its first pass may shed the cells' light
// from the emission itself, its last give the glow back to the emission.
OV_FEATURE(kCellGlowShed, 0)       // the input is the emission: shed as it is read
OV_FEATURE(kCellGlowRead, 1)       // the input is the shed light
OV_FEATURE(kCellGlowGive, 2)       // the output is the emission with the glow given back
OV_FEATURE(kCellGlowKeep, 3)       // the output is the spread light

// The filming camera's lens (TubeUniforms), with the finish's mix of the
// source.
OV_FEATURE(kLensBlur, 8)           // out of focus anywhere: the blur and the transfer it is done in
OV_FEATURE(kLensFocusMask, 9)      // the focus read from a mask
OV_FEATURE(kLensFocusZone, 10)     // the focus from the zone, the field's curve and the screen's turn
OV_FEATURE(kLensHighlights, 11)     // highlights weighing more in the blur
OV_FEATURE(kLensTurned, 12)        // the camera turned away from the screen's axis
OV_FEATURE(kLensBulge, 13)         // the lens's own distortion
OV_FEATURE(kLensPrepare, 14)       // a pass preparing the picture for the pyramid or the row sums
OV_FEATURE(kLensDirect, 15)        // the final pass gathering from the picture itself
OV_FEATURE(kLensPyramid, 16)       // or from the fast path's pyramid
OV_FEATURE(kLensRows, 17)          // or exact discs from the row sums

// The filming camera's sensor developing its sites (SensorUniforms).
OV_FEATURE(kSensorSharpen, 0)      // the detail circuit against the neighbouring sites
OV_FEATURE(kSensorSourceMix, 1)    // the source mixed in below full intensity

// The signal grid's resample and final filter (SignalUniforms).
OV_FEATURE(kSignalCrisp, 0)        // one nearest sample a grid cell
OV_FEATURE(kSignalSmooth, 1)       // the mean over a grid cell's footprint
OV_FEATURE(kSignalPicture, 2)      // the picture scanned
OV_FEATURE(kSignalTestCard, 3)     // colour bars, crosshatch or no signal
OV_FEATURE(kSignalPreGrade, 4)
OV_FEATURE(kSignalSlice, 5)
OV_FEATURE(kSignalTint, 6)         // colour and tint controls away from neutral
OV_FEATURE(kSignalSync, 7)         // lines placed where their sync put them
OV_FEATURE(kSignalPeaking, 8)
OV_FEATURE(kSignalClarity, 9)
OV_FEATURE(kSignalLineMod, 10)
OV_FEATURE(kSignalChromaNoise, 11)

// The analog path's kernels (AnalogUniforms): the kind of input the set
// is fed, one bit each in the order of wire.glsl's modes, then each
// kernel's own paths.
OV_FEATURE(kInputRGB, 0)
OV_FEATURE(kInputComponent, 1)
OV_FEATURE(kInputSVideo, 2)
OV_FEATURE(kInputComposite, 3)
OV_FEATURE(kEncodeNoise, 4)
OV_FEATURE(kEncodeGhost, 5)
OV_FEATURE(kEncodeSnow, 6)
OV_FEATURE(kEncodeNoiseDetail, 7)  // the receiver noise's finer octaves
OV_FEATURE(kSeparateNotch, 4)      // Y/C separation, one bit each in the order of its modes
OV_FEATURE(kSeparateComb, 5)
OV_FEATURE(kSeparateSharpNotch, 6)
OV_FEATURE(kSeparateThreeLineComb, 7)
OV_FEATURE(kSeparateComb2D, 8)
OV_FEATURE(kSeparateAdaptive, 9)
OV_FEATURE(kSeparateCrossColor, 10)
OV_FEATURE(kDecodePal, 4)
OV_FEATURE(kDecodeBent, 5)         // burst phase, detuning and chroma drive
OV_FEATURE(kDecodeJitter, 6)
OV_FEATURE(kDecodeSlip, 7)
OV_FEATURE(kDecodeKiller, 8)
OV_FEATURE(kDecodeInPlace, 9)      // the separating decoder's chroma on its own samples (no delay)
OV_FEATURE(kTapeChromaBlend, 4)    // the tape deck's chroma blended with the line before
OV_FEATURE(kTapeChromaLoss, 5)
OV_FEATURE(kTapeNoise, 6)
OV_FEATURE(kTapeTracking, 7)
OV_FEATURE(kTapeHeadSwitch, 8)
OV_FEATURE(kTapeDropouts, 9)
OV_FEATURE(kCircuitEnhance, 4)     // the line circuits (lineProcess): the enhancer along the line
OV_FEATURE(kCircuitEcho, 5)        // the echo loop feeding the output back
OV_FEATURE(kCircuitBoost, 6)
OV_FEATURE(kCircuitOverload, 7)    // the supply sagging after bright parts
OV_FEATURE(kCircuitTaps, 8)        // the tapped delay line
OV_FEATURE(kRingBent, 9)           // a resonance following luma or wandering from line to line
OV_FEATURE(kRingExcited, 10)       // a resonator singing on its own
OV_FEATURE(kRingWindowed, 11)      // a ring only inside a window of levels
OV_FEATURE(kRingTinted, 12)        // overshoots and undershoots in two hues

// The recording camera's degrade pass (FootageUniforms).
OV_FEATURE(kFootageFocus, 0)
OV_FEATURE(kFootageSharpen, 1)
OV_FEATURE(kFootageChromaBlock, 2)
OV_FEATURE(kFootageCapture, 3)
OV_FEATURE(kFootageGrain, 4)
OV_FEATURE(kFootageChromaNoise, 5)
OV_FEATURE(kFootageLevels, 6)
OV_FEATURE(kFootageChromaBlocks, 7)  // the chroma blocks read from footageChromaBlocks' picture

// The recording camera's capture pass (CameraCaptureUniforms).
OV_FEATURE(kCaptureLag, 0)         // past pictures retained on the target
OV_FEATURE(kCaptureSmear, 1)
OV_FEATURE(kCaptureGrain, 2)

// The feedback loop's step (FeedbackUniforms).
OV_FEATURE(kFeedbackTrail, 0)      // Edge Flow's own mix: the trail over the dimmed picture
OV_FEATURE(kFeedbackLoop, 1)       // the loop through the mixer's blend
OV_FEATURE(kFeedbackEdgeFlow, 2)   // drift, curl and new edges
OV_FEATURE(kFeedbackDisc, 3)       // the loop out of focus, or diffusing
OV_FEATURE(kFeedbackMotion, 4)     // the trail carried along with motion
OV_FEATURE(kFeedbackKey, 5)        // a luma key over the loop
OV_FEATURE(kFeedbackDrift, 6)      // Edge Flow's drift
OV_FEATURE(kFeedbackCurl, 7)       // Edge Flow's turbulence
OV_FEATURE(kFeedbackGusts, 8)      // the drift broken into gusts
OV_FEATURE(kFeedbackBlend, 9)      // some of the previous frame, unmoved, over Edge Flow's own mix
OV_FEATURE(kFeedbackDiscNear, 10)  // Edge Flow's discs weighed onto the few texels they share
OV_FEATURE(kFeedbackDiscTaps, 11)  // or read tap by tap, as the kernel's own pipeline reads them

// The video synthesiser (SynthUniforms): its pattern's shape and wave, a
// bit each, its keyer and its palette.
OV_FEATURE(kSynthBars, 0)
OV_FEATURE(kSynthGrid, 1)
OV_FEATURE(kSynthRings, 2)
OV_FEATURE(kSynthDiamonds, 3)
OV_FEATURE(kSynthPlasma, 4)
OV_FEATURE(kSynthChecker, 5)
OV_FEATURE(kSynthSine, 6)
OV_FEATURE(kSynthTriangle, 7)
OV_FEATURE(kSynthSaw, 8)
OV_FEATURE(kSynthSquare, 9)
OV_FEATURE(kSynthKey, 10)
OV_FEATURE(kSynthKeyChroma, 11)   // a key on the picture's colour
OV_FEATURE(kSynthGradient, 12)
OV_FEATURE(kSynthHsv, 13)

// The colouriser (ColorizeUniforms): its colour maps, a bit each in the
// order of its modes (the first, which keeps the picture's own colours,
// has none), and the outlines.
OV_FEATURE(kColorizeBands, 0)
OV_FEATURE(kColorizeSolarize, 1)
OV_FEATURE(kColorizeSpectrum, 2)
OV_FEATURE(kColorizeDuotone, 3)
OV_FEATURE(kColorizeGradient, 4)
OV_FEATURE(kColorizeOutlines, 5)

// The pixelate pass (PixelateUniforms).
OV_FEATURE(kPixelatePoint, 0)      // each block the picture at its centre
OV_FEATURE(kPixelateMean, 1)       // each block its mean
OV_FEATURE(kPixelateEdges, 2)      // blocks where the picture has edges
OV_FEATURE(kPixelatePatches, 3)    // blocks in patches of noise
OV_FEATURE(kPixelateCells, 4)      // the blocks read from pixelateCells' picture

// The tracker's marks over the picture (RegionMarksUniforms).
OV_FEATURE(kMarksBoxes, 0)
OV_FEATURE(kMarksBrackets, 1)
OV_FEATURE(kMarksCrosses, 2)       // crosshairs, or a cross at each centroid
OV_FEATURE(kMarksLinks, 3)
OV_FEATURE(kMarksNumbers, 4)       // labels: each mark's number
OV_FEATURE(kMarksCentroids, 5)     // labels: where its centroid lies
OV_FEATURE(kMarksAreas, 6)         // labels: its area

// The print's finish and cells (PrintUniforms): the style, a bit each.
OV_FEATURE(kPrintHalftone, 1)
OV_FEATURE(kPrintStipple, 2)
OV_FEATURE(kPrintRisograph, 3)
OV_FEATURE(kPrintDither, 4)
OV_FEATURE(kPrintDash, 5)
OV_FEATURE(kPrintOwnInk, 6)  // dots and strokes in the picture's own colours

#undef OV_FEATURE

// Pixels a thread of the Y/C separator, the chroma decoder, the signal's
// final filter, the recording camera's defocus and the tape deck writes
// side by side along its line; the luma fold's lie a tap's step apart. The
// decoder's and the tape deck's reaches are long, and each run pays for
// walking its weights and for the taps before its first sample: a software
// device decodes or records runs of 32 in about two thirds of the time runs
// of 8 take (runs of 64 no longer fit its registers).
#ifdef __cplusplus
inline constexpr std::uint32_t kSeparateRun = 8;
inline constexpr std::uint32_t kDecodeRun = 32;
inline constexpr std::uint32_t kFilterRun = 8;
inline constexpr std::uint32_t kFocusRun = 8;
inline constexpr std::uint32_t kTapeRun = 32;
inline constexpr std::uint32_t kFoldRun = 8;
// The luma fold's threads across a line of `width`: each block of kFoldRun
// steps of its taps takes a thread for each pixel of the first step.
inline constexpr std::uint32_t foldThreadsAcross(std::uint32_t width) {
  const std::uint32_t step = width / 400 > 1 ? width / 400 : 1;
  return (width + kFoldRun * step - 1) / (kFoldRun * step) * step;
}
#else
const int kSeparateRun = 8;
const int kDecodeRun = 32;
const int kFilterRun = 8;
const int kFocusRun = 8;
const int kTapeRun = 32;
const int kFoldRun = 8;
#endif

// A kernel with two reaches that a look fixes (the separator's and the
// decoder's, the tape's luma and chroma) has them in one count: the first
// plus kSecondReach times the second.
#ifdef __cplusplus
inline constexpr std::int32_t kSecondReach = 64;
#else
const int kSecondReach = 64;
#endif

// How far, in the grid's texels, Edge Flow's discs may reach across and
// down for the block of texels their taps share (kFeedbackDiscNear).
#ifdef __cplusplus
inline constexpr float kFeedbackNearAcross = 1.9f, kFeedbackNearDown = 1.4f;
#else
const float kFeedbackNearAcross = 1.9, kFeedbackNearDown = 1.4;
#endif

#ifdef __cplusplus
// The transfer constant's value when a pipeline reads the transfer from its
// record; the count's when it works its loop count out itself.
inline constexpr std::uint32_t kAnyTransfer = 0xffffffffu;
inline constexpr std::int32_t kAnyCount = 0;
}  // namespace orvelune::gpu
#else
layout(constant_id = 40) const uint kFeatures = 0xffffffffu;
// The output transfer a look fixes, or kAnyTransfer.
layout(constant_id = 41) const uint kTransfer = 0xffffffffu;
const uint kAnyTransfer = 0xffffffffu;
// A loop count that a look fixes (each kernel says which), or kAnyCount. A
// loop of fixed count is unrolled; one counted at run time costs several
// times as much on a software device.
layout(constant_id = 42) const int kCount = 0;
const int kAnyCount = 0;

bool featureOn(uint feature) { return (kFeatures & feature) != 0u; }

// A kernel that runs another pass in front of its own (OV_MERGED: the
// encoder that scans, the tape deck that encodes, the decoder that
// separates) has the leading pass's paths in kLeadFeatures, as the two
// passes' bits share numbers. The bodies that can lead test theirs with
// leadOn, which in their own kernels is featureOn.
#ifdef OV_MERGED
layout(constant_id = 43) const uint kLeadFeatures = 0xffffffffu;
bool leadOn(uint feature) { return (kLeadFeatures & feature) != 0u; }
#else
bool leadOn(uint feature) { return featureOn(feature); }
#endif

// Which of two exclusive paths runs: decided by `on` only where the pipeline
// has both.
bool pathOn(uint feature, uint other, bool on) {
  return featureOn(feature) && (!featureOn(other) || on);
}

uint fixedTransfer(uint transfer) { return kTransfer == kAnyTransfer ? transfer : kTransfer; }
int fixedCount(int count) { return kCount == kAnyCount ? count : kCount; }
#endif

#endif
