// Requests that render into an intermediate and then bring the result to
// the destination: a destination that stores blue first, a tube of fixed
// shape inside a wider or taller frame, and a view into a frame too large
// to render whole.
#include <algorithm>
#include <cmath>

#include "frame.h"
#include "orvelune/engine/output_geometry.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/plan/frame_plan.h"

namespace orvelune::gpu {

namespace {

// Longest side, in pixels, of the reduced frame that encodeMagnified renders a part of.
constexpr std::uint32_t kMagnifyLimit = 8192;
constexpr TextureUsage kShaderReadWrite = kTextureUsageShaderRead | kTextureUsageShaderWrite;
constexpr std::int32_t kLetterbox = 0, kCenterCut = 1;

Status noWorkingTexture() {
  return Status::failure("the GPU couldn't allocate a working texture (too large?)");
}

// Carries over only the handle and the row order; the other fields keep their defaults.
GpuImage textureImage(TextureHandle texture, bool rowZeroIsBottom) {
  GpuImage image;
  image.handle = texture;
  image.rowZeroIsBottom = rowZeroIsBottom;
  return image;
}

// The destination resolved for writing, and its size and format; null
// with `status` set when it cannot be.
TextureHandle writableDestination(Frame& frame, const GpuImage& image, TextureInfo& info,
                                  Status& status) {
  const TextureHandle texture =
      frame.engine().resolve(image, kTextureUsageShaderWrite, frame, status);
  if (texture) info = *frame.device().textureInfo(texture);
  return texture;
}

// The part of the destination written: all of it with a viewport or
// without a region.
Status destinationRegion(const RenderRequest& request, const TextureInfo& destination,
                         Region& region) {
  region = {0, 0, destination.width, destination.height};
  if (request.hasViewport || !request.hasRegion) return Status::success();
  region = request.region;
  // Summed in 64 bits, because a region at x = 4294967295 with width 1 would wrap to 0 in 32 bits
  // and pass.
  if (std::uint64_t{region.x} + region.width > destination.width ||
      std::uint64_t{region.y} + region.height > destination.height) {
    return Status::failure("render region exceeds image bounds");
  }
  return Status::success();
}

// A pooled texture kept until the command buffer completes.
TextureHandle intermediate(Frame& frame, PixelFormat format, std::uint32_t width,
                           std::uint32_t height) {
  const TextureHandle texture = frame.pool()->acquire(format, width, height, kShaderReadWrite);
  if (texture) frame.borrow(texture);
  return texture;
}

// One input of a tube-shaped render brought to the tube's aspect.
GpuImage fitImage(Frame& frame, const GpuImage& image, double tubeAspect, float pixelAspect,
                  std::int32_t wideFit, Status& status) {
  // Once one input has failed, the later calls do nothing, so the caller can fit all its inputs
  // and check `status` once. An input that isn't there stays empty.
  if (image.empty() || status.failed) return image;
  Status resolved;
  const TextureHandle texture =
      frame.engine().resolve(image, kTextureUsageShaderRead, frame, resolved);
  const auto info = frame.device().textureInfo(texture);
  if (!info) return {};
  const double aspect = pixelAspect * info->width / std::max(info->height, 1u);
  // A picture already of the tube's shape is used directly, which saves a texture and a pass.
  if (std::abs(aspect - tubeAspect) < 0.001) return image;

  std::uint32_t width = info->width, height = info->height;
  // Only one side changes, and it shrinks. For a 4:3 tube and square pixels, 1920x1080 becomes
  // 1440x1080, and 1080x1080 becomes 1080x810.
  if (aspect > tubeAspect) {
    width = static_cast<std::uint32_t>(std::lround(tubeAspect * height / pixelAspect));
  } else {
    height = static_cast<std::uint32_t>(std::lround(pixelAspect * width / tubeAspect));
  }
  // A very thin picture could round to zero, and a texture needs at least one pixel each way.
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  const TextureHandle fitted = intermediate(frame, info->format, width, height);
  if (!fitted) {
    status = noWorkingTexture();
    return {};
  }
  // Above 1 the picture is wider than the tube, below 1 it is taller. A 16:9 picture in a 4:3 tube
  // gives 1.333.
  const double r = aspect / tubeAspect;
  // Letterbox shows all of the picture inside the tube; Center Cut fills
  // the tube and loses the picture's overhang; Squeeze distorts it.
  double sx = 1.0, sy = 1.0;
  if (wideFit == kLetterbox && r > 1.0) sy = 1.0 / r;
  if (wideFit == kLetterbox && r <= 1.0) sx = r;
  if (wideFit == kCenterCut && r > 1.0) sx = r;
  if (wideFit == kCenterCut && r <= 1.0) sy = 1.0 / r;
  // The picture's rectangle in fractions of the tube, centred. With r = 1.333 Letterbox gives y
  // 0.125 and height 0.75, leaving bars above and below; Center Cut gives x -0.167 and width
  // 1.333, so both sides hang outside. Squeeze keeps 0, 0, 1, 1.
  const float rect[4] = {static_cast<float>((1.0 - sx) / 2), static_cast<float>((1.0 - sy) / 2),
                         static_cast<float>(sx), static_cast<float>(sy)};
  frame.setTexture(texture, 0);
  frame.setTexture(fitted, 1);
  frame.dispatch(Kernel::fitPicture, rect, sizeof rect, width, height);
  return textureImage(fitted, image.rowZeroIsBottom);
}

}  // namespace

// The largest centred box of the tube's shape that fits the frame. It tries the full height first
// and falls back to the full width. For 4:3 and square pixels, 1920x1080 gives 1440x1080 at x 240,
// while 1080x1920 would need a width of 2560 and so gives 1080x810 at y 555.
Region tubeBox(std::uint32_t frameWidth, std::uint32_t frameHeight, std::int32_t tubeShape,
               float pixelAspect) {
  const double aspect = tubeShape == 2 ? 16.0 / 9.0 : 4.0 / 3.0;
  const double pa = sanePixelAspect(pixelAspect);
  const auto wide = static_cast<std::uint32_t>(std::lround(aspect * frameHeight / pa));
  Region box{0, 0, wide, frameHeight};
  if (frameWidth < wide) {
    box.width = frameWidth;
    box.height = static_cast<std::uint32_t>(std::lround(pa * frameWidth / aspect));
  }
  // The `min` keeps the unsigned subtraction from wrapping if rounding ever makes the box larger
  // than the frame. An odd spare pixel ends up on the right or at the bottom.
  box.x = (frameWidth - std::min(box.width, frameWidth)) >> 1;
  box.y = (frameHeight - std::min(box.height, frameHeight)) >> 1;
  return box;
}

// Scales the full frame so that its longer side meets `limit`, then picks the small window that
// covers the viewport. For a 16384x8192 frame, a limit of 8192 and a 1000x600 view at x 2001, s is
// 0.5, the window is 502x302 and it starts at x 999.
MagnificationPlan planMagnification(const Viewport& viewport, std::uint32_t width,
                                    std::uint32_t height, std::uint32_t limit) {
  const double s = static_cast<double>(limit) /
                   std::max({viewport.fullWidth, viewport.fullHeight, 1u});
  const auto scaled = [s](std::uint32_t v) {
    // A short side must not vanish: 65536x4 under a limit of 8192 scales to a height of 0.5, which
    // is raised to 1.
    return std::max(static_cast<std::uint32_t>(std::floor(v * s)), 1u);
  };
  const std::uint32_t fullWidth = scaled(viewport.fullWidth);
  const std::uint32_t fullHeight = scaled(viewport.fullHeight);
  MagnificationPlan plan;
  // The two extra pixels make room for the origin's step back by one and for the fraction lost in
  // rounding it down, so the view's edges still have picture around them.
  plan.size.width = std::min(static_cast<std::uint32_t>(std::ceil(width * s)) + 2, fullWidth);
  plan.size.height = std::min(static_cast<std::uint32_t>(std::ceil(height * s)) + 2, fullHeight);
  const auto origin = [s](std::uint32_t at, std::uint32_t full, std::uint32_t size) {
    // Clamped at zero before the cast, since converting a negative double to an unsigned integer
    // is undefined.
    const double start = std::max(std::floor(at * s) - 1.0, 0.0);
    // The size was capped at `full`, so this can't wrap; near the far edge it pulls the window
    // back inside the frame.
    return std::min(full - size, static_cast<std::uint32_t>(start));
  };
  const std::uint32_t x = origin(viewport.x, fullWidth, plan.size.width);
  const std::uint32_t y = origin(viewport.y, fullHeight, plan.size.height);
  plan.viewport = {fullWidth, fullHeight, x, y};
  // Offset and scale are fractions of the small picture. In the example above, pixel 400 of the
  // view lies at (1.5 + 400 * 0.5) / 502, which is 1200.5 in the reduced frame, the same as (2001
  // + 400) * 0.5.
  plan.magnify.offset = {static_cast<float>((viewport.x * s - x) / plan.size.width),
                         static_cast<float>((viewport.y * s - y) / plan.size.height)};
  plan.magnify.scale = {static_cast<float>(s / plan.size.width),
                        static_cast<float>(s / plan.size.height)};
  return plan;
}

Status Engine::encodeIntoBGRA(CommandBuffer& commandBuffer, const RenderRequest& request,
                              PassLog* log) {
  Frame frame(*impl_, commandBuffer, log, request.texturePool);
  frame.setSpecialising(request.specialise, request.specialiseOnceSettled);
  Status status;
  TextureInfo info;
  const TextureHandle destination = writableDestination(frame, request.destination, info, status);
  if (!destination) return status;
  Region region;
  if (status = destinationRegion(request, info, region); status.failed) return status;
  if (region.width == 0 || region.height == 0) return Status::success();
  // As large as the destination even for a small region, so that the inner render and the swap use
  // the same pixel coordinates.
  const TextureHandle working = intermediate(frame, info.format, info.width, info.height);
  if (!working) return noWorkingTexture();

  RenderRequest inner = request;
  inner.destination = textureImage(working, request.destination.rowZeroIsBottom);
  // Recorded on the same command buffer ahead of the swap, which reads what this render wrote.
  if (status = encode(commandBuffer, inner, log); status.failed) return status;

  const std::uint32_t rectangle[4] = {region.x, region.y, region.width, region.height};
  frame.setTexture(working, 0);
  frame.setTexture(destination, 1);
  frame.dispatch(Kernel::swapRedBlue, rectangle, sizeof rectangle, region.width, region.height);
  frame.finish();
  return Status::success();
}

Status Engine::encodeTubeShaped(CommandBuffer& commandBuffer, const RenderRequest& request,
                                PassLog* log) {
  const CRTParameters& look = request.look;
  // Has to agree with the aspect tubeBox chooses, or the fitted pictures would be stretched inside
  // the box.
  const double tubeAspect = look.tubeShape == 2 ? 16.0 / 9.0 : 4.0 / 3.0;
  const float pixelAspect = sanePixelAspect(request.pixelAspect);
  Frame frame(*impl_, commandBuffer, log, request.texturePool);
  frame.setSpecialising(request.specialise, request.specialiseOnceSettled);
  Status status;
  TextureInfo info;
  const TextureHandle destination = writableDestination(frame, request.destination, info, status);
  if (!destination) return status;

  // The frame and the window of it the destination shows.
  std::uint32_t frameWidth = info.width, frameHeight = info.height, windowX = 0, windowY = 0;
  if (request.hasViewport) {
    frameWidth = request.viewport.fullWidth;
    frameHeight = request.viewport.fullHeight;
    windowX = request.viewport.x;
    windowY = request.viewport.y;
  }
  // The box is in pixels of the whole frame, as is the window, so the two can be intersected
  // directly.
  const Region box = tubeBox(frameWidth, frameHeight, look.tubeShape, pixelAspect);
  // With the box at 240 to 1680, a window from 0 to 500 shows 240 to 500. A window from 1700 on
  // gives x0 = 1700 and x1 = 1680, so nothing is visible.
  const std::uint32_t x0 = std::max(box.x, windowX);
  const std::uint32_t x1 = std::min(windowX + info.width, box.x + box.width);
  const std::uint32_t y0 = std::max(box.y, windowY);
  const std::uint32_t y1 = std::min(windowY + info.height, box.y + box.height);
  const bool visible = x0 < x1 && y0 < y1;

  TextureHandle tube;
  if (visible) {
    RenderRequest inner = request;
    // The inner render draws the tube itself, at its own shape.
    inner.look.tubeShape = 0;
    inner.source = fitImage(frame, request.source, tubeAspect, pixelAspect, look.wideFit, status);
    // Past frames and the second source are fitted just like the source, so that all the inputs
    // still line up.
    for (GpuImage& past : inner.history) {
      past = fitImage(frame, past, tubeAspect, pixelAspect, look.wideFit, status);
    }
    inner.sourceB = fitImage(frame, request.sourceB, tubeAspect, pixelAspect, look.wideFit, status);
    if (status.failed) return status;
    const auto& rect = request.focusMaskRect;
    // From fractions of the frame to fractions of the box: with 1920 and a box 1440 wide at 240, a
    // left edge of 0.5 stays 0.5 and a width of 0.25 becomes 0.333. A mask reaching outside the
    // tube gets values below 0 or above 1. The divisors can't be zero, because a visible box has
    // pixels.
    inner.focusMaskRect = {(rect[0] * frameWidth - box.x) / box.width,
                           (rect[1] * frameHeight - box.y) / box.height,
                           rect[2] * frameWidth / box.width, rect[3] * frameHeight / box.height};
    inner.focusMaskBlur = request.focusMaskBlur * frameHeight / box.height;
    tube = intermediate(frame, info.format, x1 - x0, y1 - y0);
    if (!tube) return noWorkingTexture();
    inner.destination = textureImage(tube, request.destination.rowZeroIsBottom);
    // The region counts in destination pixels, which mean nothing in the tube texture; it is
    // applied when the tube is placed.
    inner.hasRegion = false;
    inner.hasViewport = true;
    // The box becomes the full frame of the inner render, and only its visible part is drawn. x0
    // and y0 are never less than the box's origin, so the differences can't wrap.
    inner.viewport = {box.width, box.height, x0 - box.x, y0 - box.y};
    // Closes the fitting passes first, so that the inner render records its own after them and
    // reads finished pictures.
    frame.endCompute();
    if (status = encode(commandBuffer, inner, log); status.failed) return status;
  }

  Region region;
  if (status = destinationRegion(request, info, region); status.failed) return status;
  if (region.width == 0 || region.height == 0) return Status::success();
  // With nothing of the tube in view the output is black; a stand-in keeps
  // the destination from being read while it is written.
  if (!tube) tube = frame.workingTexture(1, 1, info.format);
  struct {
    PlaceTubeUniforms u;
    u32x2 extent;
  } place{};
  place.u.origin = {region.x, region.y};
  // Placed relative to the window, in destination pixels. When nothing is visible the size stays
  // zero from the initialiser, and no pixel falls inside the tube.
  if (visible) {
    place.u.tubeOrigin = {x0 - windowX, y0 - windowY};
    place.u.tubeSize = {x1 - x0, y1 - y0};
  }
  place.extent = {region.width, region.height};
  frame.setTexture(tube, 0);
  frame.setTexture(destination, 1);
  frame.dispatch(Kernel::placeTube, &place, sizeof place, region.width, region.height);
  frame.finish();
  return Status::success();
}

// Renders the view at reduced size and enlarges it over the whole destination. The request must
// carry a viewport, as the plan is made from it; its region is not consulted for the final pass.
Status Engine::encodeMagnified(CommandBuffer& commandBuffer, const RenderRequest& request,
                               PassLog* log) {
  Frame frame(*impl_, commandBuffer, log, request.texturePool);
  frame.setSpecialising(request.specialise, request.specialiseOnceSettled);
  Status status;
  TextureInfo info;
  const TextureHandle destination = writableDestination(frame, request.destination, info, status);
  if (!destination) return status;
  const MagnificationPlan m =
      planMagnification(request.viewport, info.width, info.height, kMagnifyLimit);
  // Half floats keep finer steps than an eight-bit destination would, so enlarging doesn't start
  // from rounded values.
  const TextureHandle small =
      intermediate(frame, PixelFormat::RGBA16Float, m.size.width, m.size.height);
  if (!small) return noWorkingTexture();

  RenderRequest inner = request;
  inner.destination = textureImage(small, request.destination.rowZeroIsBottom);
  // The inner render now sees a frame of at most kMagnifyLimit a side, with the window matching
  // the size of `small`.
  inner.viewport = m.viewport;
  if (status = encode(commandBuffer, inner, log); status.failed) return status;

  frame.setTexture(small, 0);
  frame.setTexture(destination, 1);
  frame.dispatch(Kernel::magnifyImage, m.magnify, info.width, info.height);
  frame.finish();
  return Status::success();
}

}  // namespace orvelune::gpu
