/*
 * Runs one picture through the engine on the GPU and reads the result back. A renderer keeps its
 * engine and command queue between calls, while each render makes its own textures and feedback
 * state, so no feedback leaks from one call into the next. Frames run strictly one after another,
 * each finished before the next is encoded.
 */
#include "still_render.h"

#include <algorithm>

#include "orvelune/engine/engine.h"
#include "orvelune/gpu/feedback_state.h"

namespace orvelune::tools {

namespace {

// sRGB, as stills are encoded.
constexpr ColorEncoding kStillEncoding = 258;
constexpr double kFrameRate = 30.0;
constexpr std::int32_t kFeedbackContinuous = 1;

}  // namespace

std::unique_ptr<StillRenderer> StillRenderer::create(std::string& error) {
  Status status;
  std::unique_ptr<gpu::Engine> engine = gpu::Engine::create(nullptr, status);
  if (!engine) {
    error = status.message;
    return nullptr;
  }
  auto queue = engine->device()->newCommandQueue("Orvelune still");
  // The constructor is private, which rules out std::make_unique.
  return std::unique_ptr<StillRenderer>(new StillRenderer(std::move(engine), std::move(queue)));
}

StillRenderer::StillRenderer(std::unique_ptr<gpu::Engine> engine,
                             std::shared_ptr<gpu::CommandQueue> queue)
    : engine_(std::move(engine)), queue_(std::move(queue)) {}

// Defined here because the header just forward-declares the engine, and destroying its unique_ptr
// needs the full type.
StillRenderer::~StillRenderer() = default;

bool StillRenderer::render(const CRTParameters& look, const StillImage& in, int frames,
                           StillImage& out, std::string& error) {
  gpu::Device& device = *engine_->device();
  Status status;
  // Failures land in the shared `status`, where `done` finds the message.
  const auto make = [&](gpu::TextureUsage usage) {
    return device.newTexture({gpu::PixelFormat::RGBA32Float, in.width, in.height, usage,
                              gpu::StorageMode::Private, "still"},
                             &status);
  };
  const gpu::TextureHandle source = make(gpu::kTextureUsageShaderRead);
  const gpu::TextureHandle destination =
      make(gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite);
  // Once the textures are requested, every return goes through here, so both are released on
  // success and failure alike. Set `status` before passing false.
  const auto done = [&](bool ok) {
    if (source) device.release(source);
    if (destination) device.release(destination);
    if (!ok) error = status.message;
    return ok;
  };
  if (!source || !destination) return done(false);
  // Four channels of four bytes: a row 64 pixels wide takes 1024 bytes. The upload and the
  // read-back both use it, so `in.pixels` must be tightly packed.
  const std::uint64_t rowBytes = std::uint64_t{in.width} * 16;
  if (status = device.replaceRegion(source, in.pixels.data(), rowBytes); status.failed) {
    return done(false);
  }

  gpu::RenderRequest request;
  request.source.handle = source;
  request.destination.handle = destination;
  request.look = look;
  request.sourceEncoding = kStillEncoding;
  request.frameRate = kFrameRate;
  // Looks with continuous feedback run, as in a playback.
  request.feedbackState = std::make_shared<gpu::FeedbackState>();
  // Only continuous feedback carries pictures from frame to frame; any other
  // look's last frame is the same picture rendered on its own.
  const int last = std::max(frames, 1) - 1;
  const bool buildsUp = look.feedback > 0.0f && look.feedbackMode == kFeedbackContinuous;
  // With 30 frames, a look that builds up renders 0 to 29, and any other look renders frame 29
  // alone.
  for (int frame = buildsUp ? 0 : last; frame <= last; ++frame) {
    request.frameIndex = frame;
    gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
    status = engine_->encode(commandBuffer, request);
    commandBuffer.commit();
    commandBuffer.waitUntilCompleted();
    // Checked after the wait, so the textures are not released while the GPU may still use them.
    if (status.failed) return done(false);
    if (commandBuffer.status() != gpu::CommandBufferStatus::Completed) {
      status = Status::failure("the GPU failed to render: " + commandBuffer.error());
      return done(false);
    }
  }
  out.width = in.width;
  out.height = in.height;
  out.pixels.resize(in.pixels.size());
  status = device.getBytes(destination, out.pixels.data(), rowBytes);
  return done(!status.failed);
}

}  // namespace orvelune::tools
