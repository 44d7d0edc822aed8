// Which paths of a kernel a frame's records can take, as the specialisation
// (features.glsl.h) that picks the pipeline compiled for them. A feature bit
// is cleared only where the record itself rules its path out, so that the
// specialised pipeline draws what the kernel's own would.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "kernels.h"
#include "orvelune/features.glsl.h"
#include "orvelune/gpu/device.h"
#include "orvelune/uniforms.glsl.h"

namespace orvelune::gpu {

struct Specialisation {
  std::uint32_t features = 0xffffffffu;
  std::uint32_t transfer = kAnyTransfer;
  std::int32_t count = kAnyCount;
  // The paths of the pass that a merged kernel runs in front of its own,
  // whose `features` are its own: the scan in the encoder that scans the
  // picture itself, the deck in the tape deck that encodes, the separator in
  // the decoder that separates.
  std::uint32_t leadFeatures = 0xffffffffu;
  // The threads of a work group, where the pipeline is built for its
  // grid's width (zeros keep the kernel's own).
  std::array<std::uint32_t, 3> group{0, 0, 0};

  friend bool operator<(const Specialisation& a, const Specialisation& b) {
    return std::tie(a.features, a.transfer, a.count, a.leadFeatures, a.group) <
           std::tie(b.features, b.transfer, b.count, b.leadFeatures, b.group);
  }
};

// The function constants that compile a pipeline for `s`; the leading
// pass's only where it has any, as only the merged kernels declare them.
std::vector<FunctionConstant> functionConstants(const Specialisation& s);

// None for a kernel that nothing specialises: its own pipeline serves.
template <class Record>
std::optional<Specialisation> specialisationFor(Kernel, const Record&) {
  return std::nullopt;
}

// The tube composite and the filming camera's lens.
std::optional<Specialisation> specialisationFor(Kernel kernel, const TubeUniforms& tube);
// The signal grid's resample and final filter.
std::optional<Specialisation> specialisationFor(Kernel kernel, const SignalUniforms& signal);

// The analog path's encoder, Y/C separation, chroma decoders and tape deck,
// and the merged kernels of two of them.
std::optional<Specialisation> specialisationFor(Kernel kernel, const AnalogUniforms& analog);

// The encoder scanning the picture itself: the encoder's paths for
// `analog`, the scan's for `signal`.
Specialisation scannedEncodeSpecialisation(const AnalogUniforms& analog, const SignalUniforms& signal);

// The recording camera's degrade pass.
std::optional<Specialisation> specialisationFor(Kernel kernel, const FootageUniforms& footage);

// The feedback loop's step, its discs read tap by tap.
std::optional<Specialisation> specialisationFor(Kernel kernel, const FeedbackUniforms& feedback);
// The step on a grid of width × lines: Edge Flow's discs weighed onto the
// texels they share where they reach few enough of them.
Specialisation feedbackStepSpecialisation(const FeedbackUniforms& feedback, std::uint32_t width,
                                          std::uint32_t lines);

// The video synthesiser: its pattern's shape and wave alone, and its
// keyer and palette where it has them.
std::optional<Specialisation> specialisationFor(Kernel kernel, const SynthUniforms& synth);

// The FM link: its colour mode and its number of fixed poles.
std::optional<Specialisation> specialisationFor(Kernel kernel, const FmUniforms& fm);

// The recorder's chroma blocks (across, down) that footageChromaBlocks
// works out for the degrade pass, where it keeps colour coarser than luma.
std::optional<std::array<std::uint32_t, 2>> footageChromaBlocks(const FootageUniforms& footage);

// The colouriser: its colour map, and its outlines where it draws them.
std::optional<Specialisation> specialisationFor(Kernel kernel, const ColorizeUniforms& colorize);

// The pixelate pass.
std::optional<Specialisation> specialisationFor(Kernel kernel, const PixelateUniforms& pixelate);
// The picture of cells (across, down) that pixelateCells fills for the
// pixelate pass, when its blocks are large enough to be worth working out
// once each: a cell or two to spare beyond the last block a pixel centre
// falls in.
std::optional<std::array<std::uint32_t, 2>> pixelateCells(const PixelateUniforms& pixelate);

// The tracker's marks over the picture.
std::optional<Specialisation> specialisationFor(Kernel kernel, const RegionMarksUniforms& marks);

// The print's finish and cells: the style's path alone.
std::optional<Specialisation> specialisationFor(Kernel kernel, const PrintUniforms& print);

// The recording camera's capture pass.
std::optional<Specialisation> specialisationFor(Kernel kernel, const CameraCaptureUniforms& capture);

// The filming camera's sensor.
std::optional<Specialisation> specialisationFor(Kernel kernel, const SensorUniforms& sensor);

// The recording camera's sharpening blur.
std::optional<Specialisation> specialisationFor(Kernel kernel, const GlowUniforms& blur);

// Phosphor persistence: the number of frames it adds.
std::optional<Specialisation> specialisationFor(Kernel kernel, const PersistUniforms& persist);

// The tube pass drawing `tube` (its emission or its finished picture) from
// a signal grid of `gridWidth` samples by `gridLines` lines.
Specialisation tubeSpecialisation(const TubeUniforms& tube, const RasterUniforms& raster,
                                  std::uint32_t gridWidth, std::uint32_t gridLines);

// The beam current pass over a signal `gridWidth` samples wide.
Specialisation beamCurrentSpecialisation(const TubeUniforms& tube, std::uint32_t gridWidth);

}  // namespace orvelune::gpu
