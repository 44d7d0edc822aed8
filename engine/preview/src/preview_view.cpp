#include "orvelune/preview/preview_view.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace orvelune::preview {

namespace {
// How long a draw waits for a drawable before it gives the frame up.
constexpr std::chrono::seconds kDrawableWait{1};
}  // namespace

struct OVLPreviewView::Slot {
  Slot(std::shared_ptr<gpu::Device> device, gpu::TextureHandle texture, gpu::BufferHandle buffer, PixelSize size)
      : device(std::move(device)), texture(texture), buffer(buffer), size(size) {}
  ~Slot() {
    device->release(texture);
    device->release(buffer);
  }
  std::shared_ptr<gpu::Device> device;
  gpu::TextureHandle texture;
  gpu::BufferHandle buffer;
  PixelSize size;
  bool busy = false;
  std::vector<PresentedHandler> handlers;  // of the picture being drawn
};

struct OVLPreviewView::Shared {
  std::mutex mutex;
  std::condition_variable returned;
  std::vector<std::shared_ptr<Slot>> slots;
  std::uint32_t maximum = 3;
  // The newest picture read back and not yet handed to the surface.
  std::vector<std::uint8_t> pending;
  PixelSize pendingSize;
  ColorSpace pendingSpace = ColorSpace::SRGB;
  std::vector<PresentedHandler> pendingHandlers;
  bool hasPending = false;
  bool handOverPosted = false;
  std::vector<std::uint8_t> spare;
  PresentationCounters counters;
};

std::shared_ptr<OVLPreviewView> OVLPreviewView::create(std::shared_ptr<PreviewSurface> surface,
                                                       std::shared_ptr<exec::MainQueue> mainQueue) {
  std::shared_ptr<OVLPreviewView> view(new OVLPreviewView(std::move(surface), std::move(mainQueue)));
  view->surface_->setOnChange([weak = std::weak_ptr<OVLPreviewView>(view)] {
    if (auto self = weak.lock()) self->surfaceChanged();
  });
  view->lastSize_ = view->drawableSize();
  return view;
}

OVLPreviewView::OVLPreviewView(std::shared_ptr<PreviewSurface> surface, std::shared_ptr<exec::MainQueue> mainQueue)
    : surface_(std::move(surface)), main_(std::move(mainQueue)), shared_(std::make_shared<Shared>()) {}

OVLPreviewView::~OVLPreviewView() { surface_->setOnChange(nullptr); }

void OVLPreviewView::setDevice(std::shared_ptr<gpu::Device> device) {
  if (device == device_) return;
  std::lock_guard lock(shared_->mutex);
  // Drawables on the GPU still are released when they come back.
  shared_->slots.clear();
  device_ = std::move(device);
}

void OVLPreviewView::setMaximumDrawableCount(std::uint32_t count) {
  std::lock_guard lock(shared_->mutex);
  shared_->maximum = count < 1 ? 1 : count;
}

std::uint32_t OVLPreviewView::maximumDrawableCount() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->maximum;
}

void OVLPreviewView::setAutoResizeDrawable(bool automatic) {
  autoResize_ = automatic;
  surfaceChanged();
}

void OVLPreviewView::setDrawableSize(PixelSize size) {
  fixedSize_ = size;
  surfaceChanged();
}

PixelSize OVLPreviewView::surfacePixels() const {
  const PointSize points = surface_->bounds();
  const double scale = surface_->scale();
  const auto side = [scale](double length) {
    const double pixels = std::round(length * scale);
    return pixels >= 1 && std::isfinite(pixels) ? static_cast<std::uint32_t>(pixels) : 0u;
  };
  return {side(points.width), side(points.height)};
}

PixelSize OVLPreviewView::drawableSize() const { return autoResize_ ? surfacePixels() : fixedSize_; }

void OVLPreviewView::surfaceChanged() {
  const PixelSize size = drawableSize();
  if (size == lastSize_) return;
  lastSize_ = size;
  if (auto delegate = delegate_.lock()) delegate->drawableSizeWillChange(*this, size);
  setNeedsDisplay();
}

void OVLPreviewView::setNeedsDisplay() {
  if (hidden_ || displayPending_) return;
  displayPending_ = true;
  main_->async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->displayPending_ = false;
    if (!self->hidden_) self->draw();
  });
}

void OVLPreviewView::draw() {
  if (auto delegate = delegate_.lock()) delegate->drawInView(*this);
}

std::optional<Drawable> OVLPreviewView::nextDrawable() {
  const PixelSize size = drawableSize();
  if (size.width == 0 || size.height == 0 || !device_) return std::nullopt;
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  const auto deadline = std::chrono::steady_clock::now() + kDrawableWait;
  for (;;) {
    // Free drawables of another size are of no more use.
    std::erase_if(s.slots, [&](const auto& slot) { return !slot->busy && slot->size != size; });
    for (const auto& slot : s.slots) {
      if (!slot->busy) {
        slot->busy = true;
        return Drawable{slot->texture, size};
      }
    }
    if (s.slots.size() < s.maximum) {
      Status status;
      const gpu::TextureHandle texture = device_->newTexture(
          {gpu::PixelFormat::BGRA8Unorm, size.width, size.height,
           gpu::kTextureUsageRenderTarget | gpu::kTextureUsageShaderRead, gpu::StorageMode::Private,
           "Orvelune drawable"},
          &status);
      const gpu::BufferHandle buffer =
          texture ? device_->newBuffer(std::uint64_t{size.width} * size.height * 4, gpu::StorageMode::Shared)
                  : gpu::BufferHandle{};
      if (!buffer) {
        if (texture) device_->release(texture);
        return std::nullopt;
      }
      s.slots.push_back(std::make_shared<Slot>(device_, texture, buffer, size));
      s.slots.back()->busy = true;
      return Drawable{texture, size};
    }
    if (s.returned.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
  }
}

void OVLPreviewView::addPresentedHandler(const Drawable& drawable, PresentedHandler handler) {
  std::lock_guard lock(shared_->mutex);
  for (const auto& slot : shared_->slots) {
    if (slot->texture == drawable.texture) slot->handlers.push_back(std::move(handler));
  }
}

void OVLPreviewView::present(const Drawable& drawable, gpu::CommandBuffer& commandBuffer) {
  std::shared_ptr<Slot> slot;
  std::vector<PresentedHandler> handlers;
  {
    std::lock_guard lock(shared_->mutex);
    for (const auto& candidate : shared_->slots) {
      if (candidate->texture == drawable.texture) slot = candidate;
    }
    if (slot) handlers.swap(slot->handlers);
  }
  if (!slot) return;
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTextureToBuffer(slot->texture, slot->buffer, 0, std::uint64_t{slot->size.width} * 4);
  blit.endEncoding();
  commandBuffer.addCompletedHandler([shared = shared_, slot, space = colorSpace_, main = main_,
                                     weak = weak_from_this(),
                                     handlers = std::move(handlers)](const gpu::CompletedCommandBuffer& done) mutable {
    const auto start = std::chrono::steady_clock::now();
    bool post = false;
    std::vector<PresentedHandler> missed;
    {
      std::lock_guard lock(shared->mutex);
      if (done.status != gpu::CommandBufferStatus::Completed) {
        missed.swap(handlers);
      } else {
        // A picture still waiting for the surface is overtaken.
        if (shared->hasPending) missed.swap(shared->pendingHandlers);
        shared->pendingHandlers.swap(handlers);
        const std::size_t bytes = std::size_t{slot->size.width} * slot->size.height * 4;
        shared->pending.swap(shared->spare);
        shared->pending.resize(bytes);
        std::memcpy(shared->pending.data(), slot->device->contents(slot->buffer), bytes);
        shared->pendingSize = slot->size;
        shared->pendingSpace = space;
        shared->hasPending = true;
        shared->counters.presentGpuSeconds += std::max(0.0, done.gpuEndTime - done.gpuStartTime);
        post = !shared->handOverPosted;
        shared->handOverPosted = true;
      }
      slot->busy = false;
      shared->counters.handOverSeconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    shared->returned.notify_all();
    if (!missed.empty()) {
      main->async([missed = std::move(missed)] {
        for (const PresentedHandler& handler : missed) handler(false);
      });
    }
    if (post) {
      main->async([weak] {
        if (auto self = weak.lock()) self->presentPending();
      });
    }
  });
}

void OVLPreviewView::presentPending() {
  Shared& s = *shared_;
  std::vector<std::uint8_t> picture;
  std::vector<PresentedHandler> handlers;
  PresentedFrame frame;
  {
    std::lock_guard lock(s.mutex);
    s.handOverPosted = false;
    if (!s.hasPending) return;
    s.hasPending = false;
    picture.swap(s.pending);
    handlers.swap(s.pendingHandlers);
    frame.width = s.pendingSize.width;
    frame.height = s.pendingSize.height;
    frame.colorSpace = s.pendingSpace;
  }
  const auto start = std::chrono::steady_clock::now();
  frame.bytesPerRow = std::size_t{frame.width} * 4;
  frame.bgra = picture.data();
  surface_->present(frame);
  {
    std::lock_guard lock(s.mutex);
    s.counters.presented += 1;
    s.counters.handOverSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s.spare.empty()) s.spare.swap(picture);
  }
  for (const PresentedHandler& handler : handlers) handler(true);
}

void OVLPreviewView::discard(const Drawable& drawable) {
  {
    std::lock_guard lock(shared_->mutex);
    for (const auto& slot : shared_->slots) {
      if (slot->texture == drawable.texture) slot->busy = false;
    }
  }
  shared_->returned.notify_all();
}

PresentationCounters OVLPreviewView::counters() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->counters;
}

}  // namespace orvelune::preview
