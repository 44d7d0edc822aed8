// The display passes in their order: the tube draws the processed signal
// onto the output raster (with its glows), the edge blur, the camera's lens
// and sensor, and print. They write the destination, or a full-output
// intermediate that the requested region is cut from.
#include "display_passes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "display_geometry.h"
#include "pipeline_features.h"

namespace orvelune::gpu {

namespace {

// The beam current of every scan line, worked out once along the line for
// the tube's many reads of it where each pixel gathers several lines: two
// places to an output pixel and, where a pixel spans less than two signal
// samples, two to a sample.
TextureHandle encodeBeamCurrent(Frame& frame, const TubeUniforms& tube, TextureHandle signal) {
  const auto grid = frame.device().textureInfo(signal);
  if (!grid) return signal;
  const double spread = tube.pixelPH / (static_cast<double>(tube.aspect) * tube.overscanScale);
  const double taps = std::clamp(std::ceil(0.5 * spread * grid->width), 1.0, 8.0);
  double places = 2.0 / std::max(spread, 1e-6);
  if (taps <= 1.0) places = std::max(places, 2.0 * grid->width);
  const auto width = static_cast<std::uint32_t>(std::clamp(std::ceil(places), 1.0, 8192.0));
  const TextureHandle current = frame.workingTexture(width, grid->height);
  frame.setTexture(signal, 2);
  frame.setTexture(current, 1);
  frame.dispatch(frame.specialised(Kernel::beamCurrent, beamCurrentSpecialisation(tube, grid->width)),
                 "beamCurrent", &tube, sizeof tube, width, grid->height);
  return current;
}

// The cells of a print's screens, worked out once (printCells) rather than
// by each of the many pixels that look at them: the cells of a screen of
// `cell` display units turned by `angle` over the page moved by up to
// `shift`, with two more each side (print.glsl) and one for rounding.
std::array<float, 2> screenCells(float pageWidth, float pageHeight, float cell, float angle, float shift) {
  constexpr float kMargin = 2.0f;
  const float c = std::abs(std::cos(angle)), s = std::abs(std::sin(angle));
  const auto count = [&](float extent) { return std::ceil((extent + 2.0f * shift) / cell) + 2.0f * kMargin + 2.0f; };
  return {count(pageWidth * c + pageHeight * s), count(pageWidth * s + pageHeight * c)};
}

// Binds the cells that the print's style looks at, worked out first.
void encodePrintCells(Frame& frame, const PrintUniforms& print, const DisplayFrame& display,
                      std::uint32_t width, std::uint32_t height) {
  constexpr std::uint32_t kHalftone = 1, kStipple = 2, kRisograph = 3, kDither = 4;
  constexpr float kSecondScreen = 0.5236f;  // the risograph's second screen's turn
  const float pageWidth = static_cast<float>(width) * print.pixelAspect, pageHeight = static_cast<float>(height);
  const float screen = std::max(print.size, 2.0f);
  std::array<float, 2> cells{0.0f, 0.0f};
  switch (print.style) {
    case kHalftone: cells = screenCells(pageWidth, pageHeight, screen, print.angle, 0.0f); break;
    case kStipple: cells = screenCells(pageWidth, pageHeight, std::max(0.6f * print.size, 1.5f), 0.0f, 0.0f); break;
    case kRisograph: {
      // The two screens, the second out of register, one above the other.
      const float shift = std::abs(print.registration);
      const auto first = screenCells(pageWidth, pageHeight, screen, print.angle, shift);
      const auto second = screenCells(pageWidth, pageHeight, screen, print.angle + kSecondScreen, shift);
      cells = {std::max(first[0], second[0]), 2.0f * std::max(first[1], second[1])};
      break;
    }
    case kDither: cells = screenCells(pageWidth, pageHeight, std::max(print.size, 1.0f), 0.0f, 0.0f); break;
    default: break;
  }
  const auto side = [](float n) {
    return static_cast<std::uint32_t>(std::isfinite(n) ? std::clamp(n, 1.0f, 16384.0f) : 1.0f);
  };
  // The second screen starts half way down: an even height.
  std::optional<std::array<std::uint32_t, 2>> size;
  if (cells[0] > 0.0f) size = std::array{side(cells[0]), (side(cells[1]) + 1u) & ~1u};
  const TextureHandle held = frame.heldPicture(size, 3);
  if (size) frame.dispatchImage(Kernel::printCells, display.pictureTarget, held, print, (*size)[0], (*size)[1]);
}

// Print redraws the finished picture, at the requested place.
void encodePrint(Frame& frame, FrameContext& context, const DisplayFrame& display) {
  const RenderRequest& request = context.request;
  PrintUniforms print = context.plan.print;
  print.viewport = request.hasViewport ? 1u : 0u;
  print.originX = context.requested.x;
  print.originY = context.requested.y;
  print.regionWidth = context.requested.width;
  print.regionHeight = context.requested.height;
  frame.setBytes(context.plan.tube, 1);
  // The page the kernels lay the cells over: the tube record's output.
  encodePrintCells(frame, print, display, context.plan.tube.outputWidth, context.plan.tube.outputHeight);
  frame.setTexture(context.source, 7);
  frame.drawNextFrom(print.viewport ? Origin{} : Origin{print.originX, print.originY});
  frame.dispatchImage(Kernel::printFinish, display.pictureTarget, context.destination, print,
                      print.regionWidth, print.regionHeight);
}

// The part of the screen the tube draws under a filming camera's lens: what
// the lens reads of it, unless an edge blur, the exact discs' row sums or
// the blur's pyramid, each made from the whole screen, stand between.
Region filmedScreen(Frame& frame, const FrameContext& context, const TubeUniforms& tube) {
  const Region whole{0, 0, context.outWidth, context.outHeight};
  if (tube.edgeBlurLevels > 0 || lensBlurSource(context, tube) != LensBlurSource::Screen) return whole;
#ifdef ORVELUNE_QA_HOOKS
  if (frame.engine().filmingWholeScreen) return whole;
#else
  (void)frame;
#endif
  return lensReadRegion(tube, context.region, context.outWidth, context.outHeight);
}

}  // namespace

void bindTubeInputs(Frame& frame, FrameContext& context, const DisplayFrame& display) {
  frame.setTexture(context.source, 0);
  frame.setTexture(display.current, 2);
  frame.setTexture(display.previousField, 5);
  frame.setTexture(context.lineInfo, 6);
  frame.setTexture(display.beam, 8);
  frame.setTexture(display.beamCurrent, 11);
  frame.setBytes(context.plan.raster, 1);
}

void dispatchTube(Frame& frame, const FrameContext& context, const DisplayFrame& display,
                  const TubeUniforms& record, std::uint32_t width, std::uint32_t height) {
  const auto grid = frame.device().textureInfo(display.current);
  const ComputePipelineHandle pipeline = frame.specialisedTube(
      display.fullRaster, display.splatBeam,
      tubeSpecialisation(record, context.plan.raster, grid ? grid->width : 0u, grid ? grid->height : 0u));
  frame.dispatch(pipeline, "tube", &record, sizeof record, width, height);
}

TextureHandle encodeDisplayPasses(Frame& frame, FrameContext& context, TextureHandle current,
                                  TextureHandle previousField, TextureHandle beam) {
  const FramePlan& plan = context.plan;
  const std::uint32_t outW = context.outWidth, outH = context.outHeight;
  DisplayFrame display;
  display.current = current;
  display.previousField = previousField;
  display.beam = beam;

  display.pictureTarget = context.destination;
  if (context.croppedRegion || plan.printOn) {
    display.pictureTarget = frame.workingTexture(
        outW, outH, plan.printOn ? PixelFormat::RGBA16Float : context.destinationFormat);
  }
  // A destination that shows part of a larger output is written from its
  // own first pixel.
  const bool intoTile = display.pictureTarget == context.destination && context.request.hasViewport;

  display.base = plan.tube;
  if (plan.printOn) {
    // Print redraws the whole picture and adds the source and dither itself.
    TubeUniforms& b = display.base;
    b.originX = b.originY = 0;
    b.regionWidth = outW;
    b.regionHeight = outH;
    b.viewport = 1;
    b.dither = 0.0f;
    b.mixSource = 0;
  } else {
    display.base.viewport = intoTile ? 1u : 0u;
  }

  display.tube = display.base;
  TubeUniforms& tube = display.tube;
  if (tube.cameraPostOn) {
    const Region seen = filmedScreen(frame, context, tube);
    tube.originX = seen.x;
    tube.originY = seen.y;
    tube.regionWidth = seen.width;
    tube.regionHeight = seen.height;
  }
  display.tubeRegion = {tube.originX, tube.originY, tube.regionWidth, tube.regionHeight};
  display.tubeTarget = display.pictureTarget;
  if (tube.cameraPostOn) {
    // The lens reads the screen at its place in the whole output.
    display.tubeTarget = frame.workingTexture(outW, outH);
    tube.viewport = 0;
    tube.mixSource = 0;
  } else if (plan.sensorOn) {
    display.tubeTarget = frame.workingTexture(tube.regionWidth, tube.regionHeight);
    tube.viewport = 1;
    tube.mixSource = 0;
  }
  display.fullRaster = tube.rasterSimple == 0u;
  display.splatBeam = plan.deflectionOn;
  display.beamCurrent = current;
  if (!plan.deflectionOn && !tube.denseRaster) {
    frame.setTexture(previousField, 5);
    display.beamCurrent = encodeBeamCurrent(frame, tube, current);
  }

  encodeTubeAndGlows(frame, context, display);
  if (tube.cameraPostOn && tube.edgeBlurLevels > 0) encodeEdgeBlur(frame, context, display);
  if (tube.cameraPostOn) encodeCameraLens(frame, context, display);
  if (plan.sensorOn) encodeCameraSensor(frame, context, display);
  if (plan.printOn) encodePrint(frame, context, display);
  return context.croppedRegion && !plan.printOn ? display.pictureTarget : TextureHandle{};
}

}  // namespace orvelune::gpu
