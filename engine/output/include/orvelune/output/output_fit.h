// Fitting a picture into an output: the fit modes and the arithmetic behind
// the output kit's passes, as plain functions.
#pragma once

#include <cstdint>

#include "orvelune/output/present_uniforms.glsl.h"

namespace orvelune::output {

enum class OVLOutputFit : std::int64_t {
  fit = 0,      // the whole picture visible, black bars around it
  fill = 1,     // the target covered, the excess cropped equally on both sides
  stretch = 2,  // scaled to the target on each axis
};

// Any value but fit and fill behaves as stretch.
constexpr OVLOutputFit normalizedFit(OVLOutputFit fit) {
  return fit == OVLOutputFit::fit || fit == OVLOutputFit::fill ? fit : OVLOutputFit::stretch;
}

struct PixelSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The present pipeline's uniforms for drawing `picture` into `target`.
PresentUniforms presentUniformsFor(PixelSize picture, PixelSize target, OVLOutputFit fit);
// The packing kernel's uniforms for a width × height output (always fit).
OutputPackUniforms packUniformsFor(PixelSize picture, std::uint64_t width, std::uint64_t height);

// How tall the shared output picture (aspect `pictureAspect`) must be so that
// a sink `sinkHeight` high with aspect `sinkAspect` is covered without
// upscaling. Aspects are width / height.
std::uint64_t OVLPictureHeightToFit(std::uint64_t sinkHeight, double sinkAspect,
                                    double pictureAspect, OVLOutputFit fit);

}  // namespace orvelune::output
