// The recording camera in front of the signal chain: the picture reduced to
// the camera's resolution, its exposure, smear and lag, focus and
// sharpening, its degradation and compression, and back to the source size.
#include <algorithm>
#include <cmath>

#include "signal_chain.h"

namespace orvelune::gpu {

namespace {

constexpr std::uint32_t kPastPictures = 7;
constexpr std::uint32_t kPastPictureIndex = 8;
constexpr std::uint32_t kCompressBlock = 8;

// Exposure, smear and lag of the camera, on the input reduced to the low
// picture as the capture reads it. Returns the meter the later passes read.
TextureHandle encodeCapture(ChainRun& run, const FootageUniforms& footage, TextureHandle input,
                            TextureHandle& low) {
  Frame& frame = run.frame;
  FrameContext& context = run.context;
  SignalChainCache& cache = context.chain;
  CameraCaptureUniforms capture = run.plan.capture;
  capture.sourceWidth = footage.sourceWidth;
  capture.sourceHeight = footage.sourceHeight;
  capture.frameIndex = footage.frameIndex;
  // The pictures the camera saw before this field, oldest last.
  const std::int64_t held = static_cast<std::int64_t>(context.history.size());
  const std::int64_t age = std::max<std::int64_t>(context.request.frameIndex - run.fieldIndex, 0);
  capture.historyCount = static_cast<std::uint32_t>(std::max<std::int64_t>(held - age, 0));
  for (std::uint32_t i = 0; i < kPastPictures; ++i) {
    const std::int64_t k = age + i;
    frame.setTexture(k < held ? context.history[static_cast<std::size_t>(k)] : input,
                     kPastPictureIndex + i);
  }

  const std::uint32_t lowWidth = footage.lowWidth, lowHeight = footage.lowHeight;
  const TextureHandle meter = run.cached(cache.footageMeter, 1, 1);
  frame.setTexture(input, 0);
  frame.setTexture(meter, 1);
  frame.dispatchGroups(Kernel::cameraMeterExposure, capture, 1, 1);

  const TextureHandle columns = run.cached(cache.footageColumns, lowWidth, 1);
  if (capture.smear > 0.0f) {
    frame.setTexture(input, 0);
    frame.setTexture(meter, 3);
    frame.setTexture(columns, 1);
    frame.dispatch(Kernel::cameraColumnSmear, capture, lowWidth, 1);
  }
  frame.setTexture(columns, 4);
  frame.setTexture(meter, 3);
  low = run.cached(cache.footageCaptured, lowWidth, lowHeight);
  frame.dispatchImage(Kernel::cameraCapture, input, low, capture, lowWidth, lowHeight);
  return meter;
}

}  // namespace

void encodeFootage(ChainRun& run, TextureHandle& input) {
  Frame& frame = run.frame;
  SignalChainCache& cache = run.context.chain;
  const FramePlan& plan = run.plan;
  const auto inputInfo = frame.device().textureInfo(input);
  if (!inputInfo) return;

  FootageUniforms footage = plan.footage;
  footage.sourceWidth = inputInfo->width;
  footage.sourceHeight = inputInfo->height;
  footage.frameIndex = run.field32();
  const std::uint32_t lowWidth = footage.lowWidth, lowHeight = footage.lowHeight;

  TextureHandle low, meter;
  if (plan.captureOn) {
    meter = encodeCapture(run, footage, input, low);
  } else {
    low = run.cached(cache.footageLow, lowWidth, lowHeight);
    frame.dispatchImage(Kernel::footageDown, input, low, footage, lowWidth, lowHeight);
  }

  if (footage.sharpen > 0.0f) {
    // A strong defocus runs on its own here, so that the sharpening works
    // on the soft picture; the degrade pass then has no focus left to do.
    if (footage.focusPx > 0.3f) {
      const TextureHandle focused = run.cached(cache.footageFocused, lowWidth, lowHeight);
      frame.setTexture(low, 2);
      frame.dispatchImage(Kernel::footageFocus, low, focused, footage, lowWidth, lowHeight,
                          kFocusRun);
      low = focused;
      footage.focusPx = 0.0f;
    }
    // The blur across; the degrade pass blurs it down as it reads it.
    const GlowUniforms blur{0.0f, footage.sharpenRadius, 1,
                            static_cast<std::uint32_t>(std::ceil(3.0f * footage.sharpenRadius))};
    const TextureHandle across = run.cached(cache.footageBlurH, lowWidth, lowHeight);
    frame.dispatchImage(Kernel::footageSharpenBlur, low, across, blur, lowWidth, lowHeight);
    frame.setTexture(across, 2);
  } else {
    frame.setTexture(low, 2);
  }
  frame.setTexture(plan.captureOn ? meter : low, 3);
  // The chroma blocks, each worked out once.
  const auto blocks = footageChromaBlocks(footage);
  const TextureHandle blockColours = frame.heldPicture(blocks, 4);
  if (blocks) frame.dispatchImage(Kernel::footageChromaBlocks, low, blockColours, footage, (*blocks)[0], (*blocks)[1]);
  const TextureHandle degraded = run.cached(cache.footageDegraded, lowWidth, lowHeight);
  frame.dispatchImage(Kernel::footageDegrade, low, degraded, footage, lowWidth, lowHeight);

  TextureHandle result = degraded;
  if (footage.compression > 0.0f && low && degraded) {
    frame.setTexture(degraded, 0);
    frame.setTexture(low, 1);
    frame.dispatchGroups(Kernel::footageCompress, footage,
                         (lowWidth + kCompressBlock - 1) / kCompressBlock,
                         (lowHeight + kCompressBlock - 1) / kCompressBlock);
    result = low;
  }
  if (plan.footagePixelateOn) {
    const TextureHandle up = run.cached(cache.footageUp, footage.sourceWidth, footage.sourceHeight);
    frame.dispatchImage(Kernel::footageUp, result, up, footage, footage.sourceWidth,
                        footage.sourceHeight);
    result = up;
  }
  if (!result) return;
  input = result;
  if (const auto info = frame.device().textureInfo(input)) {
    resizeSignalSource(run.signal, info->width, info->height);
  }
}

}  // namespace orvelune::gpu
