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

// The tube, its composite and what they share (TubeUniforms, RasterUniforms).
OV_FEATURE(kTubeSparseRaster, 0)   // lines sparser than pixels: each pixel gathers spots
OV_FEATURE(kTubeDenseRaster, 1)    // several lines to a pixel: their average
OV_FEATURE(kTubeGaussianSpot, 2)
OV_FEATURE(kTubeShapedSpot, 3)     // a spot of another shape than Gaussian
OV_FEATURE(kTubeInterlace, 4)      // the other field's lines from the previous picture
OV_FEATURE(kTubeGeometry, 5)       // size, tilt, pincushion, linearity
OV_FEATURE(kTubeWobble, 6)
OV_FEATURE(kTubeMagnet, 7)         // a magnet bending the beam
OV_FEATURE(kTubeRasterStats, 8)    // breathing and the beam current limiter
OV_FEATURE(kTubePurity, 9)         // a magnetised mask
OV_FEATURE(kTubeStain, 10)
OV_FEATURE(kTubeMask, 11)          // a visible colour mask
OV_FEATURE(kTubeShadowMask, 12)
OV_FEATURE(kTubeStripeMask, 13)    // aperture grille or slots
OV_FEATURE(kTubeSlotMask, 14)
OV_FEATURE(kTubeCellNoise, 15)     // coating grain and uneven cells
OV_FEATURE(kTubeDamper, 16)
OV_FEATURE(kTubeCoating, 17)
OV_FEATURE(kTubeShutter, 18)       // a camera filming the fading phosphor
OV_FEATURE(kTubeEmission, 19)      // the light leaving the glass, for the glows
OV_FEATURE(kTubePicture, 20)       // the finished picture
OV_FEATURE(kTubeRolloff, 21)
OV_FEATURE(kTubeGrade, 22)
OV_FEATURE(kTubeMixSource, 23)
OV_FEATURE(kTubeGlow, 24)          // glass diffusion and halation
OV_FEATURE(kTubeGlowMask, 25)
OV_FEATURE(kTubeDust, 26)
OV_FEATURE(kTubeBloom, 27)
OV_FEATURE(kTubeLensSoft, 28)
OV_FEATURE(kTubeLensFringe, 29)
OV_FEATURE(kTubeGrain, 30)

#undef OV_FEATURE

#ifdef __cplusplus
// The transfer constant's value when a pipeline reads the transfer from its
// record.
inline constexpr std::uint32_t kAnyTransfer = 0xffffffffu;
}  // namespace orvelune::gpu
#else
layout(constant_id = 40) const uint kFeatures = 0xffffffffu;
// The output transfer a look fixes, or kAnyTransfer.
layout(constant_id = 41) const uint kTransfer = 0xffffffffu;
const uint kAnyTransfer = 0xffffffffu;

bool featureOn(uint feature) { return (kFeatures & feature) != 0u; }

// Which of two exclusive paths runs: decided by `on` only where the pipeline
// has both.
bool pathOn(uint feature, uint other, bool on) {
  return featureOn(feature) && (!featureOn(other) || on);
}

uint fixedTransfer(uint transfer) { return kTransfer == kAnyTransfer ? transfer : kTransfer; }
#endif

#endif
