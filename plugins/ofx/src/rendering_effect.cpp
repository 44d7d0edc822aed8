/*
 * Renders one output frame from host memory: the look at the host time picks the source time, the
 * fetched images are checked, and everything the engine needs is gathered into one gpu::HostFrame
 * before processHostImage runs and the result is written back. Host times count frames while the
 * timing functions take seconds, so times are divided by the source rate on the way in and
 * multiplied by it on the way out. getFramesNeeded runs the same timing functions to announce the
 * source span to the host, and isIdentity lets the host skip the render. Problems end an action by
 * throwing a StatusError.
 */
#include "rendering_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host_pictures.h"
#include "parameter_page.h"
#include "orvelune/engine/engine.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/input_timing.h"
#include "orvelune/log.h"
#include "orvelune/modulation.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/plugin/host_image.h"
#include "support/host.h"

namespace orvelune::ofx {

namespace {

[[noreturn]] void refuse(const char* message, OfxStatus status) {
  log::write(log::Level::Error, "ofx", "%s", message);
  throw StatusError(status);
}

// The mask's place in the destination, as fractions of the destination.
std::array<float, 4> maskRect(const Image& mask, const OfxRectI& bounds) {
  // Doubles keep the divisions below from truncating. With a destination of x 0..1920 and a mask
  // of x 480..1440, the left edge is 0.25 and the width 0.5.
  const double w = bounds.x2 - bounds.x1, h = bounds.y2 - bounds.y1;
  return {static_cast<float>((mask.bounds().x1 - bounds.x1) / w), static_cast<float>((mask.bounds().y1 - bounds.y1) / h),
          static_cast<float>(mask.width() / w), static_cast<float>(mask.height() / h)};
}

// The result borrows the mask's pixels, so the Image has to outlive it. Negative sizes become 0
// before the cast, since -1 would turn into 4294967295.
gpu::HostImage maskImage(Image& mask) {
  gpu::HostImage image;
  image.data = mask.data();
  image.rowBytes = mask.rowBytes();
  image.width = static_cast<std::uint32_t>(std::max(mask.width(), 0));
  image.height = static_cast<std::uint32_t>(std::max(mask.height(), 0));
  image.rowOrder = true;
  return image;
}

}  // namespace

std::int64_t frameOf(double time) { return static_cast<std::int64_t>(std::floor(time + 0.000001)); }

void fail(std::string_view what, const Status& status) {
  // A string_view need not end in a null character, so its length is passed as the precision.
  log::write(log::Level::Error, "ofx", "%.*s: %s", static_cast<int>(what.size()), what.data(), status.message.c_str());
  throw StatusError(kOfxStatFailed);
}

// Only the output and source clips are fetched here. The mask and fill members start null, and
// render and getFramesNeeded test those clips before using them. The feedback state is made once
// per instance and handed to every rendered frame.
RenderingEffect::RenderingEffect(OfxImageEffectHandle handle, EngineCache& engineCache)
    : ImageEffect(handle),
      feedbackState(std::make_shared<gpu::FeedbackState>()),
      outputClip(fetchClip("Output")),
      sourceClip(fetchClip("Source")),
      engineCache_(engineCache) {}

RenderingEffect::~RenderingEffect() = default;

std::shared_ptr<const AudioTrack> RenderingEffect::audioFor(const CRTParameters&) const { return nullptr; }

double RenderingEffect::sourceRate() const {
  // Clip::frameRate gives 0 when the host has no rate. Callers divide by this result, so it has to
  // stay above zero.
  const double rate = sourceClip->frameRate();
  return rate > 0.0 ? rate : 24.0;
}

void RenderingEffect::logRenderState(int width, int height, const RenderArguments& args) {
  char text[256];
  std::snprintf(text, sizeof text, "%ux%u scale %.6f draft %d interactive %d sequential %d metal %d",
                static_cast<unsigned>(width), static_cast<unsigned>(height), args.renderScaleX, args.draft ? 1 : 0,
                args.interactive ? 1 : 0, args.sequential ? 1 : 0, args.metalEnabled ? 1 : 0);
  // Guards lastRenderState_ against renders on several threads. Only a repeat of the state logged
  // last is skipped, so a host that alternates between two scales gets a line at each switch.
  std::lock_guard guard(renderStateLock_);
  if (lastRenderState_ == text) return;
  lastRenderState_ = text;
  log::write(log::Level::Info, "ofx", "render state: %s", text);
}

void RenderingEffect::render(const RenderArguments& args) {
  const double t = args.time;
  std::unique_ptr<Image> output = outputClip->fetchImage(t);
  const CRTParameters look = valuesAt(t);
  const double r = sourceRate();
  std::unique_ptr<Image> source;
  {
    const std::shared_ptr<const AudioTrack> audio = audioFor(look);
    // At 24 frames per second, host time 48 goes in as 2.0 seconds; an answer of 1.5 fetches
    // source frame 36.
    const double s = inputFrameTime(t / r, r, look, audio.get());
    source = sourceClip->fetchImage(s * r);
  }

  // A missing image has to be caught before the checks below dereference both pointers.
  if (!source || !output) throw StatusError(kOfxStatFailed);
  if (!isRenderable(*source) || !isRenderable(*output) || source->pixelDepth() != output->pixelDepth()) {
    refuse("unsupported pixel format (need RGBA float)", kOfxStatErrUnsupported);
  }
  const OfxRectI bounds = output->bounds();
  const OfxRectI sourceBounds = source->bounds();
  // All four edges are compared, not just the size, so a source of equal size shifted by one pixel
  // is refused too.
  if (bounds.x1 != sourceBounds.x1 || bounds.y1 != sourceBounds.y1 || bounds.x2 != sourceBounds.x2 ||
      bounds.y2 != sourceBounds.y2) {
    refuse("source/destination bounds differ", kOfxStatErrImageFormat);
  }
  logRenderState(bounds.x2 - bounds.x1, bounds.y2 - bounds.y1, args);

  // A proxy scaled unevenly changes the shape of its pixels: square pixels at scale 0.5 by 1.0
  // give 2.0, as each one now covers twice the width. A horizontal scale of 0 or less counts as
  // even scaling.
  const double scaled = outputClip->pixelAspectRatio() *
                        (args.renderScaleX > 0.0 ? args.renderScaleY / args.renderScaleX : 1.0);
  float pixelAspect = static_cast<float>(scaled);
  // Zero, negative, infinite and NaN aspects all fall back to square pixels.
  if (!(std::isfinite(pixelAspect) && pixelAspect > 0.0f)) pixelAspect = 1.0f;

  std::unique_ptr<Image> fill;
  if (fillClip && fillClip->isConnected() && gpu::keyerUsesSourceB(look)) {
    fill = fillClip->fetchImage(t);
    if (fill && (!isRenderable(*fill) || fill->pixelDepth() != output->pixelDepth())) {
      // An unusable fill is dropped and the render goes on without it, unlike an unusable focus
      // mask, which refuses the whole render.
      log::write(log::Level::Default, "ofx", "Fill input ignored: need RGBA float with positive rowBytes");
      fill.reset();
    }
  }

  std::unique_ptr<Image> mask;
  // The mask is fetched only when the look can blur, so a mask of the wrong format does not stop a
  // look that would not read it.
  if (modulationBounds(look, look).second.lensBlur > 0.0f && focusMaskClip && focusMaskClip->isConnected()) {
    mask = focusMaskClip->fetchImage(t);
    if (mask && !isFloatAlpha(*mask)) refuse("Focus Mask must be a float alpha image", kOfxStatErrImageFormat);
  }

  const std::shared_ptr<const AudioTrack> audio = audioFor(look);

  // There is no GPU route on this platform: a host that offers one anyway
  // gets a clear refusal rather than pixels it did not ask for.
  if (args.metalEnabled) {
    refuse(args.metalCommandQueue ? "Metal render is not available on this platform"
                                  : "Metal render enabled without a command queue",
           kOfxStatErrUnsupported);
  }

  log::write(log::Level::Default, "ofx", "host did not enable Metal; using slow host-memory path");
  Status status;
  gpu::Engine* engine = engineCache_.get(nullptr, status);
  if (!engine) fail("engine unavailable", status);

  const std::int64_t n = frameOf(t);
  gpu::HostFrame frame;
  FloatPicture in(*source, true);
  FloatPicture out(*output, false);
  frame.source = in.host();
  frame.destination = out.host();
  frame.look = look;
  frame.clock = {n, r};
  frame.audio = audio;
  frame.feedback = feedbackState;
  frame.pixelAspect = pixelAspect;
  previewCapture.captureHost(in.host(), frame.clock, audio);

  // Declared outside the block because the frame keeps its address until processHostImage has run.
  gpu::HostImage maskHost;
  if (mask) {
    maskHost = maskImage(*mask);
    frame.focusMask = &maskHost;
    frame.maskRect = maskRect(*mask, bounds);
  }
  frame.maskSingleChannel = true;
  // Without the controls (the compact effect) no feather and no invert;
  // controls whose values the host will not give read as the page starts them.
  const double frameTime = static_cast<double>(n);
  frame.maskFeather =
      focusMaskFeather ? static_cast<float>(valueAtOr(focusMaskFeather, frameTime, kStartingMaskFeather)) : 0.0f;
  frame.maskInvert = valueAtOr(focusMaskInvert, frameTime, 0) != 0;

  // These two lists keep the past images and their pictures alive through processing. Both hold
  // pointers, so growing a list does not move the objects that the frame and the pictures refer
  // to.
  std::vector<std::unique_ptr<Image>> pastImages;
  std::vector<std::unique_ptr<FloatPicture>> past;
  const std::uint64_t needed = gpu::historyFramesNeeded(look, true);
  for (std::uint64_t i = 1; i <= needed; ++i) {
    const double at = previousInputFrameTime(static_cast<double>(n) / r, static_cast<int>(i), r, look, audio.get());
    std::unique_ptr<Image> image = sourceClip->fetchImage(at * r);
    // Stopping at the first gap keeps the history contiguous: entry 0 is always step 1 and entry 1
    // step 2. If three are needed and the second is missing, the engine gets one.
    if (!image) break;
    if (!isRenderable(*image) || image->pixelDepth() != output->pixelDepth()) {
      fail("history image", Status::failure("history requires RGBA float pixels"));
    }
    past.push_back(std::make_unique<FloatPicture>(*image, true));
    frame.history.push_back(past.back()->host());
    pastImages.push_back(std::move(image));
  }

  std::unique_ptr<FloatPicture> fillPicture;
  if (fill) {
    fillPicture = std::make_unique<FloatPicture>(*fill, true);
    frame.sourceB = &fillPicture->host();
  }

  status = gpu::processHostImage(*engine, std::move(frame));
  if (status.failed) fail("render", status);
  // Reached only after a successful render, because fail throws.
  out.writeBack();
}

bool RenderingEffect::isIdentity(double time, std::string& clip, double& sourceTime) {
  const CRTParameters look = valuesAt(time);
  if (!gpu::isIdentity(look)) return false;
  const double r = sourceRate();
  clip = "Source";
  // The look's timing still applies to a frame that needs no processing, so the host is sent to
  // the picked source time and not simply to its own.
  sourceTime = inputFrameTime(static_cast<double>(frameOf(time)) / r, r, look, nullptr) * r;
  return true;
}

void RenderingEffect::getFramesNeeded(double time, FramesNeeded& frames) {
  const CRTParameters look = valuesAt(time);
  const double r = sourceRate();
  const std::uint64_t needed = gpu::historyFramesNeeded(look, true);
  const std::shared_ptr<const AudioTrack> audio = audioFor(look);
  const double s = inputFrameTime(time / r, r, look, audio.get()) * r;
  // The span starts with both the picked time and the host time and then widens over the history.
  // Host time 100 with input 98 and history at 97 and 96 asks for 96 to 100.
  double first = std::min(s, time), last = std::max(s, time);
  for (std::uint64_t i = 1; i <= needed; ++i) {
    const double at = previousInputFrameTime(time / r, static_cast<int>(i), r, look, audio.get()) * r;
    first = std::min(first, at);
    last = std::max(last, at);
  }
  frames.set("Source", first, last);
  if (fillClip && fillClip->isConnected()) frames.set("Fill", time, time);
  if (focusMaskClip && focusMaskClip->isConnected()) frames.set("Focus Mask", time, time);
}

}  // namespace orvelune::ofx
