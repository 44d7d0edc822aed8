/*
 * Renders look previews on a worker thread and hands them back through the post function. render
 * answers from the cache or queues an Operation; run takes it, renders it without the lock and
 * posts the result; deliver then drops it if it is stale, or caches it and calls the completion.
 * The mutex covers the queue and the cancelled flags, but render and deliver also read pending_
 * and the cache without it, so posted calls must run on the thread that calls render. The GPU
 * objects are created on first use by the worker.
 */
#include "orvelune/plugin/look_renderer.h"

#include <algorithm>
#include <cmath>

#include "orvelune/engine/engine.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/plugin/look_menus.h"

namespace orvelune::plugin {

namespace {

// Matches the end of a key made for width 768.
constexpr std::string_view kLargeSuffix = ":768";

std::uint8_t toByte(float v) {
  // NaN would pass through clamp, and converting it to an integer is undefined; infinities become
  // 0 as well. Adding 0.5 rounds to nearest, so 0.5 gives 128.
  if (!std::isfinite(v)) return 0;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The engine, its queue and the uploaded source, touched only by the
// renderer's worker thread.
class EngineRenderer {
 public:
  ~EngineRenderer() {
    // The texture must be released here, while the engine that owns its device still exists;
    // members are destroyed after this body.
    if (input_ && engine_) engine_->device()->release(input_);
  }

  LookRenderer::Result operator()(const LookRenderer::Job& job) {
    LookRenderer::Result result;
    std::optional<std::string> creationFailure;
    // Creation is tried once. The job that tried gets the engine's own message, later ones the
    // general message below.
    if (!engine_ && !attempted_) {
      attempted_ = true;
      Status status;
      engine_ = gpu::Engine::create(nullptr, status);
      if (engine_) {
        queue_ = engine_->device()->newCommandQueue("Orvelune look browser");
      } else {
        creationFailure = status.message;
      }
    }
    if (!engine_ || !queue_) {
      result.message = creationFailure ? *creationFailure : std::string("Vulkan rendering is unavailable.");
      return result;
    }
    gpu::Device& device = *engine_->device();
    const LookPreviewFrame& frame = *job.source;
    // The uploaded texture is reused while jobs share the same frame object. The comparison is by
    // pointer, so changed pixels need a new frame. Holding source_ also stops a new frame from
    // being allocated at the old address and taken for the old one.
    if (job.source != source_) {
      if (input_) device.release(input_);
      input_ = device.newTexture({gpu::PixelFormat::RGBA32Float, frame.width, frame.height, gpu::kTextureUsageShaderRead,
                                  gpu::StorageMode::Private, "Orvelune look browser source"});
      source_ = input_ ? job.source : nullptr;
      if (!input_ || device.replaceRegion(input_, frame.pixels.data(), std::uint64_t{frame.width} * 16).failed) {
        result.message = "The preview could not be rendered.";
        return result;
      }
    }
    // Each job has its own output texture, which every return path from here on must release.
    const gpu::TextureHandle output =
        device.newTexture({gpu::PixelFormat::RGBA32Float, job.width, job.height,
                           gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite, gpu::StorageMode::Private,
                           "Orvelune look browser picture"});
    if (!output) {
      result.message = "The preview could not be rendered.";
      return result;
    }
    gpu::RenderRequest request;
    request.source.handle = input_;
    request.destination.handle = output;
    request.look = job.look;
    // A pass-through job shows the source itself, whatever the look's parameters say.
    if (job.passThrough) request.look.enabled = false;
    request.sourceEncoding = frame.encoding;
    request.frameIndex = frame.clock.frame;
    request.frameRate = frame.clock.rate;
    request.audio = frame.audio;
    // Every picture starts without feedback history.
    request.feedbackState = std::make_shared<gpu::FeedbackState>();
    gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
    const Status encoded = engine_->encode(commandBuffer, request);
    if (encoded.failed) {
      device.release(output);
      result.message = encoded.message;
      return result;
    }
    commandBuffer.commit();
    // Waiting blocks only the worker, and the texture can be read back only once the GPU is done.
    commandBuffer.waitUntilCompleted();
    std::vector<float> floats(std::size_t{job.width} * job.height * 4);
    if (commandBuffer.status() != gpu::CommandBufferStatus::Completed ||
        device.getBytes(output, floats.data(), std::uint64_t{job.width} * 16).failed) {
      device.release(output);
      result.message = "The preview could not be rendered.";
      return result;
    }
    device.release(output);
    auto picture = std::make_shared<LookPicture>();
    picture->width = job.width;
    picture->height = job.height;
    picture->pixels.resize(floats.size());
    std::transform(floats.begin(), floats.end(), picture->pixels.begin(), toByte);
    result.picture = std::move(picture);
    return result;
  }

 private:
  // Declared first and so destroyed last, after the queue made from its device.
  std::unique_ptr<gpu::Engine> engine_;
  std::shared_ptr<gpu::CommandQueue> queue_;
  std::shared_ptr<const LookPreviewFrame> source_;
  gpu::TextureHandle input_;
  bool attempted_ = false;
};

}  // namespace

LookRenderer::RenderFunction engineRenderFunction() {
  // EngineRenderer can't be copied because it owns the engine through a unique_ptr. Sharing it
  // lets the returned function be copied, with all copies using one engine.
  auto renderer = std::make_shared<EngineRenderer>();
  return [renderer](const LookRenderer::Job& job) { return (*renderer)(job); };
}

LookRenderer::LookRenderer(Post post, RenderFunction render)
    : post_(std::move(post)), render_(render ? std::move(render) : engineRenderFunction()) {
  // Started in the body, when the members that run uses have been initialized.
  worker_ = std::thread([this] { run(); });
}

LookRenderer::~LookRenderer() {
  close();
  // Results already posted hold a weak pointer to alive_ and do nothing once it is gone, so they
  // don't touch a destroyed renderer.
  alive_.reset();
  {
    std::lock_guard guard(mutex_);
    // Set under the mutex so that the worker can't miss it between testing its condition and going
    // to sleep. The join then waits for a picture still being rendered.
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::string LookRenderer::key(std::int64_t look, std::int64_t generation, std::uint64_t width) {
  // Look 5 of generation 2 at width 768 gives "2:5:768". The width must stay last, since
  // kLargeSuffix is matched against the end.
  return std::to_string(generation) + ":" + std::to_string(look) + ":" + std::to_string(width);
}

std::uint32_t LookRenderer::heightFor(const LookPreviewFrame& frame, std::uint32_t width) {
  // Keeps the frame's shape: 1920 by 1080 at width 320 gives 180. max avoids dividing by a zero
  // width, and the result is at least 8 rows.
  const double height = std::round(static_cast<double>(width) * frame.height / std::max(frame.width, 1u));
  return std::max<std::uint32_t>(8, static_cast<std::uint32_t>(height));
}

// A cached picture calls the completion before render returns; otherwise it comes later through
// post. The completion is never called for a request that is already pending, arrives after close,
// has no source or is cancelled.
void LookRenderer::render(std::int64_t look, std::shared_ptr<const LookPreviewFrame> source, std::int64_t generation,
                          std::uint32_t width, bool selected, Completion completion) {
  const std::string requestKey = key(look, generation, width);
  if (const auto hit = cached_.find(requestKey); hit != cached_.end()) {
    // Moves the entry to the recently used end. splice keeps list iterators valid, so the one
    // stored in cached_ still holds.
    cache_.splice(cache_.end(), cache_, hit->second);
    completion(hit->second->second, std::nullopt);
    return;
  }
  if (pending_.count(requestKey) || closed_ || !source) return;

  auto operation = std::make_shared<Operation>();
  operation->key = requestKey;
  operation->selected = selected;
  operation->completion = std::move(completion);
  const std::vector<LookEntry>& menu = lookMenu();
  // Indices past the end of the menu keep default parameters; negative ones ask for the source
  // without a look.
  if (look >= 0 && static_cast<std::size_t>(look) < menu.size()) {
    operation->job.look = menu[static_cast<std::size_t>(look)].parameters;
  }
  operation->job.passThrough = look < 0;
  operation->job.width = width;
  operation->job.height = heightFor(*source, width);
  operation->job.source = std::move(source);

  std::lock_guard guard(mutex_);
  if (selected) {
    // Only the newest large preview stays queued.
    for (auto& [other, queued] : pending_) {
      // The flag is needed as well as the removal from pending_: the operation may still be in the
      // queue, where run skips it, or already be rendering, where deliver drops it.
      if (other != requestKey && other.ends_with(kLargeSuffix)) queued->cancelled = true;
    }
    std::erase_if(pending_, [&](const auto& p) { return p.first.ends_with(kLargeSuffix); });
    // The selected look goes ahead of waiting thumbnails.
    queue_.push_front(operation);
  } else {
    queue_.push_back(operation);
  }
  pending_[requestKey] = operation;
  wake_.notify_all();
}

void LookRenderer::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    std::shared_ptr<Operation> operation = queue_.front();
    queue_.pop_front();
    if (operation->cancelled) continue;
    // Rendering is slow, so the lock is released to let render and cancelAll go on meanwhile.
    lock.unlock();
    Result result = render_(operation->job);
    lock.lock();
    if (stopping_) return;
    post_([this, alive = std::weak_ptr<int>(alive_), operation, result = std::move(result)]() mutable {
      if (alive.lock()) deliver(operation, std::move(result));
    });
  }
}

void LookRenderer::deliver(const std::shared_ptr<Operation>& operation, Result result) {
  const auto it = pending_.find(operation->key);
  // After a cancellation the same key may have been requested again, so the operation itself is
  // compared and an old result can't stand in for the new request.
  if (it == pending_.end() || it->second != operation) return;
  pending_.erase(it);
  bool cancelled;
  {
    std::lock_guard guard(mutex_);
    cancelled = operation->cancelled;
  }
  if (closed_ || cancelled) return;
  // Failures are not cached, so asking again renders again.
  if (result.picture) cache(operation->key, result.picture);
  operation->completion(std::move(result.picture), std::move(result.message));
}

void LookRenderer::cache(const std::string& pictureKey, std::shared_ptr<const LookPicture> picture) {
  const std::size_t bytes = picture->pixels.size();
  if (const auto old = cached_.find(pictureKey); old != cached_.end()) {
    // The replaced picture's size is subtracted first; otherwise cacheBytes_ would drift upwards
    // and evict too early.
    cacheBytes_ -= old->second->second->pixels.size();
    cache_.erase(old->second);
    cached_.erase(old);
  }
  cache_.emplace_back(pictureKey, std::move(picture));
  cached_[pictureKey] = std::prev(cache_.end());
  cacheBytes_ += bytes;
  // Drops the least recently used pictures first. One that alone exceeds the limit is removed too,
  // though its completion still receives it.
  while (cacheBytes_ > kCacheBytes && !cache_.empty()) {
    cacheBytes_ -= cache_.front().second->pixels.size();
    // The map entry goes first because its key is read from the list node that pop_front destroys.
    cached_.erase(cache_.front().first);
    cache_.pop_front();
  }
}

void LookRenderer::cancelAll() {
  std::lock_guard guard(mutex_);
  // Clearing the queue doesn't reach an operation the worker has already taken, so each one is
  // flagged too.
  for (auto& [k, operation] : pending_) operation->cancelled = true;
  queue_.clear();
  pending_.clear();
}

void LookRenderer::clearCache() {
  cache_.clear();
  cached_.clear();
  cacheBytes_ = 0;
}

void LookRenderer::close() {
  // From here on render queues nothing new, though it still answers from the cache.
  closed_ = true;
  cancelAll();
}

}  // namespace orvelune::plugin
