// Thumbnails: looks rendered one after another over one source picture, each
// with fresh feedback, read back and turned into 8-bit pictures off the main
// thread, and handed over together. A job can be cancelled between any two
// thumbnails; it then ends with no pictures at all.
//
// A look's cost follows the size of its source, so the source is first made
// small, once a job. Thumbnails take their working textures from a pool of
// their own, which would otherwise push the preview's idle textures out of
// the engine's. Library jobs render on a device of their own where there is
// one, whose threads run below the preview's; otherwise, while the preview
// renders, each thumbnail waits for a preview frame to complete before it is
// committed.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>

#include "frame_timer.h"
#include "heap_trim.h"
#include "orvelune/engine/engine.h"
#include "orvelune/exec/queue.h"
#include "orvelune/gpu/formats.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/log.h"
#include "orvelune/media/movie_image_generator.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/preview/preview_renderer.h"
#include "orvelune_preview_shaders/previewShaderLibrary.h"
#include "renderer_support.h"

namespace orvelune::preview {

namespace {

// Thumbnails are never smaller than this on a side.
constexpr std::uint32_t kMinimumSide = 8;
// What a still's picture is: sRGB, as stills are loaded.
constexpr ColorEncoding kStillEncoding = 0x0102;
// The small source is this many times the thumbnail on its shorter side, so
// that the look's own raster and filters still see detail to work on.
constexpr std::uint32_t kSourceMultiple = 2;
// Idle thumbnail textures go this long after the last thumbnail.
constexpr std::chrono::seconds kThumbnailPoolLinger{5};
// A job of this many looks or fewer (the tiles on screen, a pad's or a cue's
// preview) goes one thumbnail after each live picture without waiting for
// its share of the GPU, and renders each look with pipelines of its own. A
// software device compiles a pipeline the first time a frame runs it, on its
// one queue, and a look's own are a fraction of the plain kernels, which
// carry every path: the tiles on screen come in a second or two instead of
// ten or more, and the live look's finds its pipelines built. Long jobs
// share the plain kernels, compiled once for all the looks after.
constexpr std::size_t kFewLooks = 8;
// The engine keeps every pipeline built for a look, from a room it shares
// with the live picture: thumbnails build their own for this many looks.
constexpr std::size_t kMostLooksWithOwnPipelines = 8;

// The size a source of width × height is made for thumbnails of `size`;
// none where it would not shrink by half or more, as that is not worth a
// pass.
std::optional<PixelSize> smallSourceSize(std::uint32_t width, std::uint32_t height, PixelSize size) {
  const double scale =
      std::max(double(size.width) * kSourceMultiple / width, double(size.height) * kSourceMultiple / height);
  if (scale > 0.5) return std::nullopt;
  return PixelSize{std::max<std::uint32_t>(1, std::uint32_t(std::lround(width * scale))),
                   std::max<std::uint32_t>(1, std::uint32_t(std::lround(height * scale)))};
}

// Thumbnails committed at once on their own device: the next one's
// pipelines build while one runs, and its commit does not wait for the
// round trip through the main thread.
constexpr std::size_t kLaneThumbnailsInFlight = 2;

// Conversions run here, so they never wait behind preview frames on the
// GPU's completion thread.
exec::SerialQueue& conversionQueue() {
  static exec::SerialQueue queue(ORVELUNE_BUNDLE_ID ".thumbnails");
  return queue;
}

// The 8-bit value of every half-float: the engine's values are already
// sRGB-encoded, so they pass through, clamped.
const std::array<std::uint8_t, 65536>& halfTo8Bit() {
  static const std::array<std::uint8_t, 65536> table = [] {
    std::array<std::uint8_t, 65536> t{};
    for (std::uint32_t half = 0; half < t.size(); ++half) {
      const int exponent = (half >> 10) & 0x1f;
      const int mantissa = half & 0x3ff;
      float value = exponent == 0 ? std::ldexp(float(mantissa), -24) : std::ldexp(float(mantissa | 0x400), exponent - 25);
      if (half & 0x8000 || (exponent == 31 && mantissa != 0)) value = 0;  // negatives and NaN
      t[half] = std::uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    }
    return t;
  }();
  return table;
}

// Half-float RGBA rows to an 8-bit BGRA picture.
media::PixelBufferRef eightBitPicture(const std::uint16_t* halves, std::uint32_t width, std::uint32_t height) {
  media::PixelBufferRef picture = media::PixelBuffer::create(media::PixelFormat::BGRA8, int(width), int(height));
  if (!picture) return nullptr;
  const auto& table = halfTo8Bit();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint16_t* in = halves + std::size_t(y) * width * 4;
    std::uint8_t* out = picture->row(0, int(y));
    for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
      out[0] = table[in[2]];
      out[1] = table[in[1]];
      out[2] = table[in[0]];
      out[3] = table[in[3]];
    }
  }
  return picture;
}

// The kernels no frame has run yet, built in the background, once.
void buildKernelsAheadOnce(bool& built, bool shutDown, gpu::Engine& engine) {
  if (built || shutDown) return;
  built = true;
  engine.buildKernelsAhead();
}

}  // namespace

// The library thumbnails' own device. On a software device one queue runs
// one command buffer at a time, on threads that a small picture leaves
// mostly idle: here a live picture never waits behind a thumbnail, and the
// thumbnails take the cores its pictures leave.
struct OVLPreviewRenderer::ThumbnailLane {
  std::shared_ptr<gpu::Device> device;
  std::shared_ptr<gpu::CommandQueue> queue;
  std::unique_ptr<gpu::Engine> engine;
  std::shared_ptr<gpu::TexturePool> pool;  // none while thumbnails rest
};

// A job's small source as read back from the preview's device.
struct OVLPreviewRenderer::ThumbnailSourcePixels {
  gpu::TextureInfo texture;
  std::uint64_t bytesPerRow = 0;
  std::vector<std::uint8_t> bytes;
};

// One job on its way: what it renders, over what, and what it made so far
// (touched only on the main thread).
struct OVLPreviewRenderer::ThumbnailRun {
  std::shared_ptr<const ValueSets> sets;
  gpu::RenderRequest request;  // the template, without look, feedback or destination
  PixelSize size;
  std::shared_ptr<media::OVLFrame> frame;    // kept alive for the whole job
  std::shared_ptr<media::OVLFrame> sourceB;  // likewise
  std::shared_ptr<gpu::TexturePool> pool;
  std::vector<media::PixelBufferRef> pictures;  // one a set, in order
  std::size_t encoded = 0;   // committed so far; those not yet finished are on the GPU
  std::size_t finished = 0;
  bool ended = false;
  std::shared_ptr<Job> job;
  ThumbnailCompletion done;
  bool few = false;  // on screen: no share to wait for, and pipelines of its own while there is room
  std::shared_ptr<ThumbnailLane> lane;  // none: on the preview's device
  ThumbnailSourcePixels sourcePixels;    // read back for the lane, until it takes them
  bool unscaled = false;  // over the whole source, made small only if the lane cannot take it
};

bool OVLPreviewRenderer::thumbnailHasOwnPipelines(const ThumbnailRun& run, const std::vector<double>& values) {
  // On their own device every look shares the plain kernels.
  if (run.lane) return false;
  auto& looks = thumbnailLooksWithOwnPipelines_;
  if (std::find(looks.begin(), looks.end(), values) != looks.end()) return true;
  if (!run.few || looks.size() >= kMostLooksWithOwnPipelines) return false;
  looks.push_back(values);
  return true;
}

void OVLPreviewRenderer::setThumbnailSourceImage(const media::PixelBufferRef& image) {
  cancelLibraryThumbnails();
  if (!image) {
    thumbnailSource_.reset();
    thumbnailSourcePicture_.reset();
    return;
  }
  // Only 8-bit pictures are drawn; anything else keeps the old source.
  if (image->format() != media::PixelFormat::BGRA8) return;
  thumbnailSource_ = textureCache_->frameForPixelBuffer(image, gpu::kTextureUsageShaderRead);
  thumbnailSourcePicture_ = thumbnailSource_ ? image : nullptr;
  if (!thumbnailSource_) {
    log::write(log::Level::Error, "preview", "thumbnail source: %s", "the picture could not be loaded as a texture");
  }
}

std::shared_ptr<Job> OVLPreviewRenderer::renderThumbnailsForValueSets(ValueSets sets, PixelSize size,
                                                                     ThumbnailCompletion done) {
  const std::shared_ptr<media::OVLFrame> frame = thumbnailSource_ ? thumbnailSource_ : sourceFrame_;
  const ColorEncoding encoding = thumbnailSource_ ? kStillEncoding : sourceEncoding();
  cancelLibraryThumbnails();
  thumbnailProgress_ =
      renderFrame(frame, encoding, nullptr, std::move(sets), size, std::move(done), bool(thumbnailDeviceFactory_));
  return thumbnailProgress_;
}

std::shared_ptr<Job> OVLPreviewRenderer::renderCurrentFrameForValueSets(ValueSets sets, PixelSize size,
                                                                       ThumbnailCompletion done) {
  return renderFrame(sourceFrame_, sourceEncoding(), sourceBFrame_, std::move(sets), size, std::move(done));
}

std::shared_ptr<Job> OVLPreviewRenderer::renderFrame(std::shared_ptr<media::OVLFrame> frame, ColorEncoding encoding,
                                                     std::shared_ptr<media::OVLFrame> sourceB, ValueSets sets,
                                                     PixelSize size, ThumbnailCompletion done, bool onLane) {
  auto job = std::make_shared<Job>(std::int64_t(sets.size()));
  if (!frame || sets.empty()) {
    done({});
    return job;
  }
  auto run = std::make_shared<ThumbnailRun>();
  run->size = {std::max(size.width, kMinimumSide), std::max(size.height, kMinimumSide)};
  // A picture handed over goes to the thumbnails' own device as it is: read
  // back from the preview's, it would wait behind the live pictures there.
  const bool fromPicture = onLane && thumbnailLaneState_ != LaneState::Failed && thumbnailSourcePicture_ &&
                           frame == thumbnailSource_;
  run->unscaled = fromPicture;
  const std::shared_ptr<media::OVLFrame> small = fromPicture ? frame : smallThumbnailSource(frame, run->size);
  run->request.source = textureImage(small->texture());
  run->request.sourceEncoding = encoding;
  if (sourceB) run->request.sourceB = textureImage(sourceB->texture());
  run->request.frameIndex = clockIndex_;
  run->request.frameRate = clockRate_;
  // Measured at most once, and only when a look matches the source's lines;
  // on the whole source, as the engine scales lines by the source's height.
  for (const auto& values : sets) {
    if (OVLParametersFromValues(values).lineLock == 1) {
      run->request.lines = sourceLinesFor(frame);
      break;
    }
  }
  run->few = sets.size() <= kFewLooks;
  run->sets = std::make_shared<const ValueSets>(std::move(sets));
  run->frame = small;
  run->sourceB = std::move(sourceB);
  if (!thumbnailPool_) thumbnailPool_ = std::make_shared<gpu::TexturePool>(device_);
  run->pool = thumbnailPool_;
  run->request.texturePool = thumbnailPool_;
  ++thumbnailRuns_;
  thumbnailPoolRelease_.reset();
  run->pictures.resize(run->sets->size());
  run->job = job;
  run->done = std::move(done);
  if (fromPicture) {
    handPictureToLane(run, thumbnailSourcePicture_);
  } else if (onLane && thumbnailLaneState_ != LaneState::Failed) {
    moveThumbnailsToLane(run);
  } else {
    renderThumbnailStep(run);
  }
  return job;
}

std::shared_ptr<gpu::Device> OVLPreviewRenderer::thumbnailDevice() const {
  return thumbnailLane_ ? thumbnailLane_->device : nullptr;
}

void OVLPreviewRenderer::moveThumbnailsToLane(const std::shared_ptr<ThumbnailRun>& run) {
  makeThumbnailLane();
  const auto info = device_->textureInfo(run->frame->texture());
  const std::uint32_t pixelBytes = info ? gpu::bytesPerPixel(info->format) : 0;
  const std::uint64_t bytesPerRow = info ? std::uint64_t(info->width) * pixelBytes : 0;
  const gpu::BufferHandle readback = bytesPerRow == 0
                                         ? gpu::BufferHandle{}
                                         : device_->newBuffer(bytesPerRow * info->height, gpu::StorageMode::Shared);
  if (!readback) {
    renderThumbnailStep(run);
    return;
  }
  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  commandBuffer.setLabel("Orvelune thumbnail source read back");
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTextureToBuffer(run->frame->texture(), readback, 0, bytesPerRow);
  blit.endEncoding();
  commandBuffer.addCompletedHandler([weak = weak_from_this(), main = main_, device = device_, run, readback,
                                     texture = *info, bytesPerRow](const gpu::CompletedCommandBuffer& completed) {
    // Kept until the lane takes it: the lane may still be in the making.
    ThumbnailSourcePixels pixels{texture, bytesPerRow, {}};
    if (completed.status == gpu::CommandBufferStatus::Completed) {
      if (const auto* bytes = static_cast<const std::uint8_t*>(device->contents(readback))) {
        pixels.bytes.assign(bytes, bytes + bytesPerRow * texture.height);
      }
    }
    device->release(readback);
    main->async([weak, run, pixels = std::move(pixels)]() mutable {
      if (auto self = weak.lock()) self->thumbnailSourceReadyForLane(run, std::move(pixels));
    });
  });
  commandBuffer.commit();
}

void OVLPreviewRenderer::handPictureToLane(const std::shared_ptr<ThumbnailRun>& run, media::PixelBufferRef picture) {
  makeThumbnailLane();
  conversionQueue().async([weak = weak_from_this(), main = main_, run, picture = std::move(picture)] {
    media::PixelBufferRef small = picture;
    if (const auto smaller =
            smallSourceSize(std::uint32_t(picture->width()), std::uint32_t(picture->height()), run->size)) {
      small = media::scaledPicture(*picture, int(smaller->width), int(smaller->height));
    }
    ThumbnailSourcePixels pixels;
    if (small) {
      pixels.texture = {gpu::PixelFormat::BGRA8Unorm, std::uint32_t(small->width()), std::uint32_t(small->height())};
      pixels.bytesPerRow = std::uint64_t(small->width()) * 4;
      pixels.bytes.resize(pixels.bytesPerRow * pixels.texture.height);
      for (int y = 0; y < small->height(); ++y) {
        std::copy_n(small->row(0, y), pixels.bytesPerRow, pixels.bytes.data() + std::size_t(y) * pixels.bytesPerRow);
      }
    }
    main->async([weak, run, pixels = std::move(pixels)]() mutable {
      if (auto self = weak.lock()) self->thumbnailSourceReadyForLane(run, std::move(pixels));
    });
  });
}

void OVLPreviewRenderer::thumbnailSourceReadyForLane(const std::shared_ptr<ThumbnailRun>& run,
                                                     ThumbnailSourcePixels pixels) {
  run->sourcePixels = std::move(pixels);
  if (thumbnailLaneState_ == LaneState::Making && !run->job->isCancelled() && !previewHostInvalidated_) {
    thumbnailsAwaitingLane_.push_back(run);
  } else {
    startThumbnailsOnLane(run);
  }
}

void OVLPreviewRenderer::makeThumbnailLane() {
  if (thumbnailLaneState_ != LaneState::NotMade || previewHostInvalidated_) return;
  thumbnailLaneState_ = LaneState::Making;
  thumbnailLaneMaker_ = std::thread([factory = thumbnailDeviceFactory_, weak = weak_from_this(), main = main_] {
    auto lane = std::make_shared<ThumbnailLane>();
    lane->device = factory();
    Status status;
    if (lane->device) lane->engine = gpu::Engine::create(lane->device, status);
    // Its kernels are built as its thumbnails first ask for them: a commit
    // that waits for one there holds up no live picture.
    if (lane->engine) {
      lane->queue = lane->device->newCommandQueue("Orvelune thumbnails");
    } else {
      log::write(log::Level::Error, "preview", "thumbnail device: %s",
                 lane->device ? status.message.c_str() : "none could be made");
      lane.reset();
    }
    main->async([weak, lane] {
      if (auto self = weak.lock()) self->thumbnailLaneMade(lane);
    });
  });
}

void OVLPreviewRenderer::thumbnailLaneMade(const std::shared_ptr<ThumbnailLane>& lane) {
  if (thumbnailLaneMaker_.joinable()) thumbnailLaneMaker_.join();
  thumbnailLane_ = lane;
  thumbnailLaneState_ = lane ? LaneState::Ready : LaneState::Failed;
  std::vector<std::shared_ptr<ThumbnailRun>> waiting;
  waiting.swap(thumbnailsAwaitingLane_);
  for (const auto& run : waiting) startThumbnailsOnLane(run);
}

void OVLPreviewRenderer::waitForThumbnailLane() {
  if (thumbnailLaneMaker_.joinable()) thumbnailLaneMaker_.join();
  if (thumbnailLane_ && thumbnailLane_->queue) {
    thumbnailLane_->queue->dropQueued();
    thumbnailLane_->queue->waitUntilIdle();
  }
}

void OVLPreviewRenderer::startThumbnailsOnLane(const std::shared_ptr<ThumbnailRun>& run) {
  ThumbnailSourcePixels pixels = std::move(run->sourcePixels);
  const std::shared_ptr<ThumbnailLane> lane = thumbnailLane_;
  if (lane && !pixels.bytes.empty() && !run->job->isCancelled() && !previewHostInvalidated_) {
    const gpu::TextureHandle texture =
        lane->device->newTexture({pixels.texture.format, pixels.texture.width, pixels.texture.height,
                                  gpu::kTextureUsageShaderRead, gpu::StorageMode::Private,
                                  "Orvelune thumbnail source"});
    if (texture && lane->device->replaceRegion(texture, pixels.bytes.data(), pixels.bytesPerRow).ok()) {
      run->frame = ownedFrame(lane->device, texture);
      run->request.source = textureImage(texture);
      if (!lane->pool) lane->pool = std::make_shared<gpu::TexturePool>(lane->device);
      run->pool = lane->pool;
      run->request.texturePool = lane->pool;
      run->lane = lane;
    } else if (texture) {
      lane->device->release(texture);
    }
  }
  // Without the lane, on the preview's device after all.
  if (!run->lane && run->unscaled) {
    run->frame = smallThumbnailSource(run->frame, run->size);
    run->request.source = textureImage(run->frame->texture());
  }
  run->unscaled = false;
  renderThumbnailStep(run);
}

std::shared_ptr<media::OVLFrame> OVLPreviewRenderer::smallThumbnailSource(const std::shared_ptr<media::OVLFrame>& frame,
                                                                          PixelSize size) {
  const auto info = device_->textureInfo(frame->texture());
  if (!info || info->width == 0 || info->height == 0) return frame;
  const std::optional<PixelSize> smaller = smallSourceSize(info->width, info->height, size);
  if (!smaller) return frame;
  if (!scalePipelineTried_) {
    scalePipelineTried_ = true;
    gpu::ComputePipelineDescriptor scale;
    scale.library = &previewShaderLibrary();
    scale.function = "scaleFrame";
    Status status;
    scalePipeline_ = device_->newComputePipeline(scale, status);
    if (!scalePipeline_) {
      log::write(log::Level::Error, "preview", "thumbnail source scaling: %s", status.message.c_str());
    }
  }
  if (!scalePipeline_) return frame;
  const auto [width, height] = *smaller;
  const gpu::TextureHandle texture =
      device_->newTexture({info->format, width, height, gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite,
                           gpu::StorageMode::Private, "Orvelune thumbnail source"});
  if (!texture) return frame;
  auto small = ownedFrame(device_, texture);
  gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
  commandBuffer.setLabel("Orvelune thumbnail source");
  gpu::ComputeEncoder encoder = commandBuffer.computeCommandEncoder();
  encoder.setComputePipeline(scalePipeline_);
  encoder.setTexture(frame->texture(), 0);
  encoder.setTexture(texture, 1);
  encoder.dispatchThreads(width, height);
  encoder.endEncoding();
  holdUntilCompleted(commandBuffer, frame);
  commandBuffer.commit();
  return small;
}

void OVLPreviewRenderer::endThumbnailRun(const std::shared_ptr<ThumbnailRun>& run,
                                         std::vector<media::PixelBufferRef> pictures) {
  run->ended = true;
  ThumbnailCompletion done = std::move(run->done);
  run->pool.reset();
  if (!pictures.empty() && !run->lane) buildKernelsAheadOnce(kernelsBuiltAhead_, previewHostInvalidated_, *engine_);
  if (--thumbnailRuns_ == 0 && !previewHostInvalidated_) {
    // Kept a while for the next job, then let go with its idle textures.
    thumbnailPoolRelease_ = std::make_unique<FrameTimer>(*main_, kThumbnailPoolLinger, [weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self || self->thumbnailRuns_ > 0) return;
      self->thumbnailPool_.reset();
      if (self->thumbnailLane_) self->thumbnailLane_->pool.reset();
      self->thumbnailPoolRelease_.reset();
      // The software device compiles a kernel the first time a command
      // buffer runs it, on its queue's thread, whose arena keeps the
      // compiler's freed working memory: handed back once the thumbnails rest.
      trimHeapInBackground();
    });
  }
  done(std::move(pictures));
}

void OVLPreviewRenderer::renderThumbnailStep(const std::shared_ptr<ThumbnailRun>& run) {
  if (run->ended) return;
  if (previewHostInvalidated_ || run->job->isCancelled()) {
    run->job->cancel();
    // Ends once nothing of it is left on the GPU.
    if (run->encoded == run->finished) endThumbnailRun(run, {});
    return;
  }
  run->job->setCompletedUnitCount(std::int64_t(run->finished));
  if (run->finished == run->sets->size()) {
    endThumbnailRun(run, std::move(run->pictures));
    return;
  }
  if (run->lane) {
    while (run->encoded - run->finished < kLaneThumbnailsInFlight && run->encoded < run->sets->size()) {
      encodeThumbnail(run);
    }
    return;
  }
  // The preview goes first: behind a preview frame on the GPU, a thumbnail
  // waits until that frame completes, so it never holds up the one after,
  // and while the picture runs, thumbnails take only their share. On a
  // device of their own they hold up nothing.
  if (!run->lane && (previewFramesInFlight_ > 0 || !thumbnailPacing_.mayStart(clock_->now()))) {
    thumbnailsWaiting_.push_back(run);
    if (previewFramesInFlight_ == 0) holdThumbnailsUntilTheirTurn();
    return;
  }
  encodeThumbnail(run);
}

void OVLPreviewRenderer::previewFrameCompleted() {
  // Thumbnails with a device of their own find it made when the library
  // opens. Otherwise the first picture built only its own kernels, and the
  // rest start now, for the thumbnails of every look, whose commits would
  // otherwise wait for each kernel as it is first used. While the first
  // thumbnails (those on screen) render, they wait: all at once, they would
  // take the cores from the few those thumbnails need.
  if (thumbnailDeviceFactory_) {
    makeThumbnailLane();
  } else if (thumbnailRuns_ == 0) {
    buildKernelsAheadOnce(kernelsBuiltAhead_, previewHostInvalidated_, *engine_);
  }
  releaseWaitingThumbnails(true);
}

void OVLPreviewRenderer::releaseWaitingThumbnails(bool afterPicture) {
  // One thumbnail between two preview frames, when its share allows; every
  // waiting one once the preview has nothing on the GPU, as it may render
  // nothing more for now. A cancelled one ends at once. The tiles on screen
  // do not wait for their share: one goes after each picture, behind the
  // next picture if that was due.
  std::vector<std::shared_ptr<ThumbnailRun>> ready;
  if (previewHostInvalidated_) {
    ready.swap(thumbnailsWaiting_);
    ready.insert(ready.end(), thumbnailsAwaitingLane_.begin(), thumbnailsAwaitingLane_.end());
    thumbnailsAwaitingLane_.clear();
  } else if (!thumbnailPacing_.mayStart(clock_->now())) {
    bool onScreenGoes = afterPicture;
    std::erase_if(thumbnailsWaiting_, [&](const std::shared_ptr<ThumbnailRun>& run) {
      const bool cancelled = run->job->isCancelled();
      if (!cancelled && !(onScreenGoes && run->few)) return false;
      if (!cancelled) onScreenGoes = false;
      ready.push_back(run);
      return true;
    });
    if (!thumbnailsWaiting_.empty()) holdThumbnailsUntilTheirTurn();
  } else if (previewFramesInFlight_ == 0) {
    ready.swap(thumbnailsWaiting_);
  } else if (!thumbnailsWaiting_.empty()) {
    ready.push_back(thumbnailsWaiting_.front());
    thumbnailsWaiting_.erase(thumbnailsWaiting_.begin());
  }
  for (const auto& run : ready) {
    if (previewHostInvalidated_ || run->job->isCancelled()) {
      renderThumbnailStep(run);
    } else {
      encodeThumbnail(run);
    }
  }
}

void OVLPreviewRenderer::holdThumbnailsUntilTheirTurn() {
  if (thumbnailTurn_ || previewHostInvalidated_) return;
  const double wait = std::max(0.001, thumbnailPacing_.nextChance() - clock_->now());
  const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(wait));
  thumbnailTurn_ = std::make_unique<FrameTimer>(*main_, interval, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->thumbnailTurn_.reset();
    // A picture still on the GPU sends them on when it completes.
    if (self->previewFramesInFlight_ == 0) self->releaseWaitingThumbnails();
  });
}

void OVLPreviewRenderer::cancelLibraryThumbnails() {
  if (!thumbnailProgress_) return;
  thumbnailProgress_->cancel();
  // Its answer would otherwise wait for the next preview frame, and the
  // library asks for nothing more until it has it.
  std::vector<std::shared_ptr<ThumbnailRun>> cancelled;
  const auto takeCancelled = [&](const std::shared_ptr<ThumbnailRun>& run) {
    if (!run->job->isCancelled()) return false;
    cancelled.push_back(run);
    return true;
  };
  std::erase_if(thumbnailsWaiting_, takeCancelled);
  std::erase_if(thumbnailsAwaitingLane_, takeCancelled);
  for (const auto& run : cancelled) renderThumbnailStep(run);
}

void OVLPreviewRenderer::encodeThumbnail(const std::shared_ptr<ThumbnailRun>& run) {
  // The next step always comes through the main queue, never from inside
  // this one.
  const std::size_t index = run->encoded++;
  const auto next = [weak = weak_from_this(), main = main_, run, index](media::PixelBufferRef picture,
                                                                       double gpuSeconds) {
    main->async([weak, run, index, picture = std::move(picture), gpuSeconds]() mutable {
      run->pictures[index] = std::move(picture);
      ++run->finished;
      if (auto self = weak.lock()) {
        if (!run->lane) self->thumbnailPacing_.thumbnailDone(self->clock_->now(), gpuSeconds);
        self->renderThumbnailStep(run);
      } else if (!run->ended) {
        run->ended = true;
        run->job->cancel();
        ThumbnailCompletion done = std::move(run->done);
        done({});
      }
    });
  };

  const PixelSize size = run->size;
  const std::shared_ptr<gpu::Device>& device = run->lane ? run->lane->device : device_;
  std::shared_ptr<media::OVLFrame> destination = newOutputPicture(device, size.width, size.height);
  const std::uint64_t bytesPerRow = std::uint64_t(size.width) * 8;
  const gpu::BufferHandle readback =
      destination ? device->newBuffer(bytesPerRow * size.height, gpu::StorageMode::Shared) : gpu::BufferHandle{};
  if (!readback) {
    next(nullptr, 0.0);
    return;
  }

  gpu::RenderRequest request = run->request;
  const std::vector<double>& values = (*run->sets)[index];
  request.look = OVLParametersFromValues(values);
  request.specialise = thumbnailHasOwnPipelines(*run, values);
  // Seen only small: no finer inside than it can show.
  request.small = true;
  // No feedback carries from one thumbnail to the next.
  request.feedbackState = std::make_shared<gpu::FeedbackState>();
  request.destination = textureImage(destination->texture());
  gpu::CommandBuffer commandBuffer = (run->lane ? run->lane->queue : queue_)->commandBuffer();
  commandBuffer.setLabel("Orvelune thumbnail");
  const bool encoded =
      !(run->lane ? run->lane->engine->encode(commandBuffer, request) : encoder_(commandBuffer, request)).failed;
  if (encoded) {
    gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
    blit.copyTextureToBuffer(destination->texture(), readback, 0, bytesPerRow);
    blit.endEncoding();
  }
  commandBuffer.addCompletedHandler([encoded, device, readback, size, destination, run,
                                     next](const gpu::CompletedCommandBuffer& completed) {
    const bool ok = encoded && completed.status == gpu::CommandBufferStatus::Completed;
    const double gpuSeconds = std::max(0.0, completed.gpuEndTime - completed.gpuStartTime);
    conversionQueue().async([ok, device, readback, size, next, gpuSeconds] {
      media::PixelBufferRef picture;
      if (ok) {
        const auto* halves = static_cast<const std::uint16_t*>(device->contents(readback));
        if (halves != nullptr) picture = eightBitPicture(halves, size.width, size.height);
      }
      device->release(readback);
      next(std::move(picture), gpuSeconds);
    });
  });
  commandBuffer.commit();
}

}  // namespace orvelune::preview
