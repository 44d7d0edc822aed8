// What the preview shares with the outputs: the program look's frame handed
// to the live output, the output picture factory and the zoom viewport.
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/live/ndi_output.h"
#include "orvelune/output/live_output.h"
#include "orvelune/preview/preview_renderer.h"
#include "renderer_support.h"

namespace orvelune::preview {

namespace {

// What a published frame shows: the source picture, the look and the clock
// frame. The live output renders again only when it changes.
std::uint64_t frameKey(std::uint64_t sourceGeneration, std::uint64_t lookRevision, std::int64_t clockIndex) {
  return (sourceGeneration * 0x9E3779B97F4A7C15ull) ^ (lookRevision << 20) ^ static_cast<std::uint64_t>(clockIndex);
}

}  // namespace

void OVLPreviewRenderer::publishOutputForce(bool force) {
  // The outputs, and a recording sized by its first frame, wait for it.
  if (!sourceFrame_ || awaitingLiveFrame() || !output_->wantsFrames()) return;
  const ParameterSnapshot snapshot = hasProgramParameters_ ? programParameters_.snapshot() : parameters_.snapshot();
  if (ndiOutput_) ndiOutput_->setFrameRate(clockRate_);
  followRecordingHold();
  gpu::RenderRequest request = requestForParameters(snapshot.look);
  // The outputs keep a feedback history of their own.
  request.feedbackState = programFeedbackState_;
  output_->renderRequest(request, sourceFrame_, sourceBFrame_, frameKey(sourceGeneration_, snapshot.revision, clockIndex_),
                         force, *queue_);
  followRecordingSync();
}

std::shared_ptr<media::OVLFrame> newOutputPicture(const std::shared_ptr<gpu::Device>& device, std::uint64_t width,
                                                  std::uint64_t height) {
  if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return nullptr;
  const gpu::TextureHandle texture =
      device->newTexture({gpu::PixelFormat::RGBA16Float, std::uint32_t(width), std::uint32_t(height),
                          gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite, gpu::StorageMode::Private,
                          "Orvelune output picture"});
  return texture ? ownedFrame(device, texture) : nullptr;
}

std::shared_ptr<media::OVLFrame> OVLPreviewRenderer::newOutputTexture(std::uint64_t width, std::uint64_t height) {
  return newOutputPicture(device_, width, height);
}

PixelSize OVLPreviewRenderer::virtualSizeFor(PixelSize) const { return preview::virtualSizeFor(fittedForZoom_, zoom()); }

Point OVLPreviewRenderer::viewportOriginFor(PixelSize size) const {
  return preview::viewportOriginFor(size, virtualSizeFor(size), {zoom(), zoomCenter()});
}

}  // namespace orvelune::preview
