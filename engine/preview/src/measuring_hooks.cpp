// The preview's measuring hooks in test builds: presentation statistics and
// the capture of presented pictures.
#include "orvelune/preview/preview_renderer.h"

#ifdef ORVELUNE_QA_HOOKS

#include <chrono>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "orvelune/engine/engine.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/output/live_output.h"
#include "presentation_stats.h"
#include "preview_capture.h"

namespace orvelune::preview {

// The returned time is the same reading the statistics start from, so a caller can line up its own
// measurements with them.
double OVLPreviewRenderer::startPresentationStats() {
  const double now = clock_->now();
  stats_->start(output_->droppedRenderFrames(), now);
  return now;
}

// Gathers a snapshot from the clock, device, output and pools and lets the statistics object turn
// it into the text. Parts that do not exist at the moment are left at zero or unset.
std::string OVLPreviewRenderer::presentationStats() const {
  StatsReading reading;
  reading.mediaNow = clock_->now();
  // Wall time is read next to the media time above, giving a pair by which the two clocks can be
  // related.
  reading.wallNow = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  reading.launchTime = processLaunchTime();
  reading.outputDroppedFrames = output_ ? output_->droppedRenderFrames() : 0;
  reading.pipelinesMade = device_->pipelinesMade();
  if (auto view = view_.lock()) {
    const PixelSize size = view->drawableSize();
    reading.preview = PreviewDescription{{size.width, size.height},
                                         "BGRA8Unorm",
                                         view->colorSpace() == ColorSpace::Rec709 ? "ITU-R BT.709" : "sRGB",
                                         view->maximumDrawableCount()};
  }
  const gpu::TexturePool& pool = *engine_->texturePool();
  reading.memory = {{"engine_idle_textures", pool.idleTextureBytes()},
                    {"engine_idle_buffers", pool.idleBufferBytes()},
                    {"engine_peak_frame_textures", pool.peakFrameTextureBytes()},
                    {"thumbnail_idle_textures", thumbnailPool_ ? thumbnailPool_->idleTextureBytes() : 0}};
#ifdef __GLIBC__
  // A software device keeps textures and compiled pipelines in the C
  // library's heap: the small blocks in use, the freed ones it still holds,
  // and the large blocks mapped on their own.
  const struct mallinfo2 heap = mallinfo2();
  reading.memory.emplace_back("heap_in_use", heap.uordblks);
  reading.memory.emplace_back("heap_free_held", heap.fordblks);
  reading.memory.emplace_back("heap_large_blocks", heap.hblkhd);
#endif
  for (const gpu::GpuWork& work : device_->gpuWork()) reading.gpuWork.emplace_back(work.label, work.count, work.seconds);
  // A width below 1 means that no fixed drawable size is set, and the field then stays empty.
  if (fixedDrawableSize_.width >= 1) {
    reading.fixedDrawableSize = std::array<std::uint32_t, 2>{fixedDrawableSize_.width, fixedDrawableSize_.height};
  }
  return stats_->document(reading);
}

void OVLPreviewRenderer::recordPresentationOf(OVLPreviewView& view, const Drawable& drawable) {
  // A movie is stamped with its own video time; stills, live sources and the idle image use the
  // effect clock.
  const double sourceTime = video_ ? stats_->videoTime() : clockSeconds();
  // The ticket ties this submission to the later presentation callback, which may come after other
  // frames have been recorded.
  const PresentationStats::Ticket ticket = stats_->record(sourceTime, clockIndex_, sourceGeneration_, clock_->now());
  // The handler holds the renderer weakly, so a late presentation does not prolong its life. A
  // drawable that was never shown is reported with time 0.0.
  view.addPresentedHandler(drawable, [weak = weak_from_this(), stats = stats_, ticket](bool presented) {
    auto self = weak.lock();
    if (self) stats->presented(ticket, presented ? self->clock_->now() : 0.0);
  });
  if (ticket.first) {
    // The first submission is announced through the main queue instead of from inside the drawing
    // code, and the renderer is looked up again because it may be gone by then.
    main_->async([weak = weak_from_this()] {
      auto self = weak.lock();
      if (self && self->onFirstDrawableSubmitted) self->onFirstDrawableSubmitted();
    });
  }
}

void OVLPreviewRenderer::stageCaptureOf(OVLPreviewView& view, const Drawable& drawable, bool inPixels,
                                        gpu::CommandBuffer& commandBuffer) {
  // The capture object is made at the first staged frame, so until then releaseCaptures does
  // nothing and capturePresentedFrame reports an error.
  if (!capture_) capture_ = std::make_unique<PreviewCapture>(device_, clock_);
  // Generation, clock time and colour space are taken now, while they still describe this
  // drawable; the source may change before the picture is read back.
  capture_->stage(drawable, inPixels, commandBuffer, view, {sourceGeneration_, clockSeconds(), view.colorSpace()});
}

void OVLPreviewRenderer::releaseCaptures() {
  if (capture_) capture_->releaseSlots();
}

std::optional<std::vector<std::uint8_t>> OVLPreviewRenderer::capturePresentedFrame(Error* error) {
  auto view = view_.lock();
  if (!previewCaptureEnabled_ || previewHostInvalidated_ || !view || !capture_) {
    if (error != nullptr) *error = Error{ORVELUNE_BUNDLE_ID, 4, "No completed, presented preview frame is available."};
    return std::nullopt;
  }
  // The current drawable size goes along with the request, read from the view at this moment
  // rather than at staging.
  return capture_->presentedFrame(view->drawableSize(), error);
}

}  // namespace orvelune::preview

#endif  // ORVELUNE_QA_HOOKS
