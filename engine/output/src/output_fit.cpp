/*
 * Works out how a picture is placed on an output of another shape. Each function reduces picture
 * and output to width over height, compares the two ratios and shrinks one axis by their quotient,
 * leaving the other at 1. The results are uniforms for the present and packing passes, or a
 * picture height to render at. Nothing here keeps state or touches the GPU.
 */
#include "orvelune/output/output_fit.h"

#include <algorithm>
#include <cmath>

namespace orvelune::output {

namespace {

// A height of 0 counts as 1, so an empty size gives the ratio 0 instead of a division by zero.
double aspectOf(PixelSize size) {
  return double(size.width) / double(std::max<std::uint64_t>(size.height, 1));
}

}  // namespace

PresentUniforms presentUniformsFor(PixelSize picture, PixelSize target, OVLOutputFit fit) {
  const double t = aspectOf(target);
  const double p = aspectOf(picture);
  PresentUniforms u{};
  u.scaleX = u.scaleY = 1.0f;
  u.wipe = -1.0f;
  u.uvScaleX = u.uvScaleY = 1.0f;

  switch (normalizedFit(fit)) {
    case OVLOutputFit::fill:
      u.windowA = 1;
      u.nearest = 0;
      // The origins come from the stored single-precision fractions, so the
      // visible part stays exactly centred.
      if (p > t) {
        // The quad keeps the whole target and the picture is cropped by sampling less of it. A
        // 1920x1080 picture on a 1080x1080 target gives 0.5625 here and an origin of 0.21875, so
        // equal strips are lost left and right.
        u.uvScaleX = float(t / p);
        u.uvOriginX = (1.0f - u.uvScaleX) / 2.0f;
      } else {
        u.uvScaleY = float(p / t);
        u.uvOriginY = (1.0f - u.uvScaleY) / 2.0f;
      }
      return u;
    case OVLOutputFit::fit:
      if (p > t) {
        u.scaleY = float(t / p);
      } else {
        u.scaleX = float(p / t);
      }
      break;
    case OVLOutputFit::stretch:
      break;
  }
  // One picture pixel per target pixel: nearest sampling keeps it sharp.
  const bool exact = std::llround(double(u.scaleX) * double(target.width)) == std::int64_t(picture.width) &&
                     std::llround(double(u.scaleY) * double(target.height)) == std::int64_t(picture.height);
  // A 1920x1080 picture fitted into 1920x1200 has scaleY 0.9, and 0.9 * 1200 rounds to 1080, so
  // nearest is chosen although the target is taller.
  u.nearest = exact ? 1 : 0;
  return u;
}

OutputPackUniforms packUniformsFor(PixelSize picture, std::uint64_t width, std::uint64_t height) {
  const double p = aspectOf(picture);
  const double t = aspectOf({width, height});
  OutputPackUniforms u{};
  if (p > t) {
    u.scaleX = 1.0f;
    u.scaleY = float(t / p);
  } else {
    u.scaleX = float(p / t);
    u.scaleY = 1.0f;
  }
  u.width = std::uint32_t(width);
  u.height = std::uint32_t(height);
  return u;
}

std::uint64_t OVLPictureHeightToFit(std::uint64_t sinkHeight, double sinkAspect,
                                    double pictureAspect, OVLOutputFit fit) {
  // The negated comparisons also catch NaN, which would otherwise reach llround.
  if (!(sinkAspect > 0) || sinkHeight == 0 || !(pictureAspect > 0)) return sinkHeight;
  const auto scaled = [&] {
    return std::uint64_t(std::llround(sinkAspect * double(sinkHeight) / pictureAspect));
  };
  switch (normalizedFit(fit)) {
    // With a 16:9 sink 1080 high, a 4:3 picture needs 1440 rows to cover the sink's width.
    case OVLOutputFit::fill: return pictureAspect < sinkAspect ? scaled() : sinkHeight;
    // On the same sink a 2:1 picture covers 960 rows, the rest being bars.
    case OVLOutputFit::fit: return pictureAspect > sinkAspect ? scaled() : sinkHeight;
    case OVLOutputFit::stretch: break;
  }
  return sinkHeight;
}

}  // namespace orvelune::output
