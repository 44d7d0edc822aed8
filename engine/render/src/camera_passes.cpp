// What films the screen: the blur of the border around it, the camera's
// lens (its focus, from a zone or a mask, and the blur sources of the fast
// and the accurate path) and the camera's sensor.
#include <algorithm>
#include <cmath>

#include "display_geometry.h"
#include "display_passes.h"

namespace orvelune::gpu {

namespace {

constexpr std::uint32_t kEdgeLevelIndex = 20;
constexpr std::uint32_t kEdgeLevelCount = 7;
constexpr std::uint32_t kFocusMaskIndex = 16;

// Rounds up, so a size above 0 never becomes 0: 1081 gives 271, and 1 gives 1.
std::uint32_t quarter(std::uint32_t n) { return (n + 3) / 4; }

// The focus mask, blurred on a quarter-size grid of the output when asked;
// the camera record learns how to read it. Returns what is bound at 16.
TextureHandle prepareFocusMask(Frame& frame, FrameContext& context, const DisplayFrame& display,
                               TubeUniforms& camera) {
  const RenderRequest& request = context.request;
  const std::uint32_t outW = context.outWidth, outH = context.outHeight;
  camera.focusMaskOn = context.focusMask ? 1u : 0u;
  camera.focusMaskInvert = request.focusMaskInvert ? 1u : 0u;
  camera.focusMaskX = request.focusMaskRect[0];
  camera.focusMaskY = request.focusMaskRect[1];
  camera.focusMaskWidth = request.focusMaskRect[2];
  camera.focusMaskHeight = request.focusMaskRect[3];
  // Set only where the mask and the source disagree about which end row zero is; two pictures
  // stored the same way up need no flip.
  camera.focusMaskFlipY = request.focusMask.rowZeroIsBottom != request.source.rowZeroIsBottom ? 1u : 0u;
  camera.focusMaskAlphaOnly = 0;
  // Without a mask the slot still gets a texture, and focusMaskOn is 0 by now.
  if (!context.focusMask) return display.tubeTarget;

  const auto info = frame.device().textureInfo(context.focusMask);
  // If the texture's format can't be had, the mask counts as one with colour channels.
  camera.focusMaskAlphaOnly = info && info->format == PixelFormat::R32Float ? 1u : 0u;
  // Written as a negation so that NaN also takes the unblurred way out. The mask's rectangle and
  // flip then stay in the camera record for the lens to apply.
  if (!(request.focusMaskBlur > 0.0f)) return context.focusMask;

  const std::uint32_t qw = quarter(outW), qh = quarter(outH);
  const TextureHandle across = frame.workingTexture(qw, qh);
  const TextureHandle down = frame.workingTexture(qw, qh);
  const float blur = request.focusMaskBlur;
  // The blur is given for a picture 1080 lines high. At 3840 by 2160 a blur of 8 becomes 16 output
  // pixels, then 4 columns of the 960 wide grid; the second pass gets 8 * 540 / 1080 = 4 rows, so
  // both axes agree.
  CameraMaskBlur first{blur * static_cast<float>(outH) / 1080.0f * (static_cast<float>(qw) / outW), 1,
                       camera.focusMaskAlphaOnly, camera.focusMaskFlipY,
                       {request.focusMaskRect[0], request.focusMaskRect[1],
                        request.focusMaskRect[2], request.focusMaskRect[3]}};
  // The first pass has already applied the rectangle, the flip and the choice of channel. Applying
  // them again here would place the mask wrongly, so this record holds the plain values.
  CameraMaskBlur second{blur * static_cast<float>(qh) / 1080.0f, 0, 0, 0, {0.0f, 0.0f, 1.0f, 1.0f}};
  frame.dispatchImage(Kernel::cameraMaskBlur, context.focusMask, across, first, qw, qh);
  frame.dispatchImage(Kernel::cameraMaskBlur, across, down, second, qw, qh);
  // The blurred mask covers the whole output, the right way up.
  camera.focusMaskAlphaOnly = 0;
  camera.focusMaskFlipY = 0;
  camera.focusMaskX = camera.focusMaskY = 0.0f;
  camera.focusMaskWidth = camera.focusMaskHeight = 1.0f;
  return down;
}

}  // namespace

// Replaces display.tubeTarget with the blurred composite. Needs at least one level, because the
// slots below fall back on the last one. Each level is reduced from the one before: 1920 by 1080
// gives 960 by 540, then 480 by 270.
void encodeEdgeBlur(Frame& frame, FrameContext& context, DisplayFrame& display) {
  const std::uint32_t outW = context.outWidth, outH = context.outHeight;
  const std::vector<Size> sizes = edgeBlurLevels(outW, outH, display.tube.edgeBlurLevels);
  const PreGlowUniforms plain{};
  std::vector<TextureHandle> levels;
  TextureHandle from = display.tubeTarget;
  for (const Size& size : sizes) {
    const TextureHandle level = frame.workingTexture(size.width, size.height);
    frame.dispatchImage(Kernel::preGlowDown, from, level, plain, size.width, size.height);
    levels.push_back(level);
    from = level;
  }
  // All seven slots are filled whatever the number of levels: with three levels, slots 22 to 26
  // all hold the third.
  for (std::uint32_t j = 0; j < kEdgeLevelCount; ++j) {
    frame.setTexture(levels[std::min<std::size_t>(j, levels.size() - 1)], kEdgeLevelIndex + j);
  }
  const TextureHandle out = frame.workingTexture(outW, outH);
  frame.dispatchImage(Kernel::edgeBlurComposite, display.tubeTarget, out, display.tube, outW, outH);
  display.tubeTarget = out;
}

// The accurate path wins for any blur above 0. Otherwise the pyramid's threshold must match the
// one in lensPyramid, which returns no levels at or below it: with lensLevel 2, a blur of 8 still
// reads the screen and 8.5 the pyramid.
LensBlurSource lensBlurSource(const FrameContext& context, const TubeUniforms& camera) {
  if (context.request.look.lensBlurAccurate && camera.lensBlur > 0.0f) return LensBlurSource::RowSums;
  if (camera.lensBlur > 4.0f * camera.lensLevel) return LensBlurSource::Pyramid;
  return LensBlurSource::Screen;
}

// Prepares the mask, then the blur's source, then draws the region once from both. It has to run
// before encodeCameraSensor, which reads the result through display.tubeTarget.
void encodeCameraLens(Frame& frame, FrameContext& context, DisplayFrame& display) {
  const FramePlan& plan = context.plan;
  const std::uint32_t outW = context.outWidth, outH = context.outHeight;
  TubeUniforms camera = display.base;
  const TextureHandle picture = display.tubeTarget;
  const TextureHandle mask = prepareFocusMask(frame, context, display, camera);
  frame.setTexture(mask, kFocusMaskIndex);
  frame.setTexture(picture, 3);
  frame.setTexture(picture, 4);
  frame.setTexture(context.source, 7);

  // The preparing passes cover the whole output even when only a region is drawn, since a blur
  // near the region's edge reads pixels outside it.
  TubeUniforms whole = camera;
  whole.originX = whole.originY = 0;
  whole.regionWidth = outW;
  whole.regionHeight = outH;
  whole.viewport = 0;
  TextureHandle wider = picture, widest = picture;
  const LensBlurSource blurSource = lensBlurSource(context, camera);
  if (blurSource == LensBlurSource::RowSums) {
    // The exact disc: row sums of the prepared picture.
    whole.lensPass = 1;
    const TextureHandle prepared = frame.workingTexture(outW, outH);
    frame.dispatchImage(Kernel::cameraLens, picture, prepared, whole, outW, outH);
    // One column more than the picture, as n pixels have n + 1 running sums counting the empty
    // one.
    const TextureHandle rows = frame.workingTexture(outW + 1, outH);
    frame.setTexture(prepared, 0);
    frame.setTexture(rows, 1);
    frame.dispatch(Kernel::cameraLensRows, kNoUniforms, sizeof kNoUniforms, 1, outH);
    camera.lensPass = 2;
    // In this branch the two names carry no pyramid levels: slot 3 gets the row sums and slot 4
    // the prepared picture.
    wider = rows;
    widest = prepared;
  } else if (blurSource == LensBlurSource::Pyramid) {
    TextureHandle prepared = picture;
    if (camera.lensHighlights > 0.0f) {
      whole.lensPass = 3;
      prepared = frame.workingTexture(outW, outH);
      frame.dispatchImage(Kernel::cameraLens, picture, prepared, whole, outW, outH);
    }
    const std::vector<Size> sizes = lensPyramid(outW, outH, camera.lensBlur, camera.lensLevel);
    // These values stay if lensPyramid returns no levels, as for a lensLevel below 1. With
    // lensLevel 2 the levels are 1/2, 1/4 and 1/8 of the output, so wider ends as the 1/4 level
    // and widest as the 1/8.
    wider = widest = prepared;
    TextureHandle from = prepared;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      const TextureHandle level = frame.workingTexture(sizes[k].width, sizes[k].height);
      frame.dispatchImage(Kernel::cameraLensDown, from, level, kNoUniforms, sizes[k].width,
                          sizes[k].height);
      if (k + 2 == sizes.size()) wider = level;  // half the last level's scale
      widest = from = level;
    }
  }
  frame.setTexture(mask, kFocusMaskIndex);
  frame.setTexture(wider, 3);
  frame.setTexture(widest, 4);
  frame.setTexture(context.source, 7);

  const Region& region = context.region;
  TextureHandle target = display.pictureTarget;
  // The sensor still has to read this picture, so the lens draws into a texture of the region's
  // size and leaves pictureTarget to the sensor's last pass. The source isn't mixed in here; that
  // pass binds it itself.
  if (plan.sensorOn) {
    target = frame.workingTexture(region.width, region.height);
    camera.viewport = 1;
    camera.mixSource = 0;
  }
  // A target of the region's own size is drawn from its corner, the full target from the region's
  // origin.
  frame.drawNextFrom(camera.viewport ? Origin{} : Origin{camera.originX, camera.originY});
  frame.dispatchImage(Kernel::cameraLens, picture, target, camera, region.width, region.height);
  display.tubeTarget = target;
}

// The first two passes work on the grid of sensor sites, and only the last returns to the region's
// size.
void encodeCameraSensor(Frame& frame, FrameContext& context, DisplayFrame& display) {
  const FramePlan& plan = context.plan;
  SensorUniforms sensor = plan.sensor;
  // Changes the local copy only; the plan's record keeps its intensity and viewport.
  if (plan.printOn) {
    sensor.intensity = 1.0f;
    sensor.viewport = 1;
  }
  const TextureHandle sites = frame.workingTexture(sensor.sitesW, sensor.sitesH);
  const TextureHandle developed = frame.workingTexture(sensor.sitesW, sensor.sitesH);
  frame.dispatchImage(Kernel::sensorMosaic, display.tubeTarget, sites, sensor, sensor.sitesW,
                      sensor.sitesH);
  frame.dispatchImage(Kernel::sensorDemosaic, sites, developed, sensor, sensor.sitesW, sensor.sitesH);
  frame.setTexture(context.source, 7);
  frame.drawNextFrom(sensor.viewport ? Origin{} : Origin{sensor.originX, sensor.originY});
  frame.dispatchImage(Kernel::sensorDevelop, developed, display.pictureTarget, sensor,
                      sensor.regionWidth, sensor.regionHeight);
  display.tubeTarget = display.pictureTarget;
}

}  // namespace orvelune::gpu
