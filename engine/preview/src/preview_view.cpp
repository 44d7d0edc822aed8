/*
 * Lends out a few textures to draw into, reads each finished picture into a buffer and hands it to
 * the surface on the main queue. A drawable comes from nextDrawable and goes back through present
 * or discard. When the GPU is done the picture joins a queue, and presentPending passes on the
 * oldest and frees its slot. The pool sits in Shared behind one mutex, and the completion handlers
 * hold it too, so it can outlive the view. A draw that finds no free drawable leaves a note, and a
 * returning one then asks for a redraw.
 */
#include "orvelune/preview/preview_view.h"

#include <chrono>
#include <cmath>
#include <deque>
#include <utility>

namespace orvelune::preview {

// Keeps its own reference to the device, so texture and buffer go back to the one that made them
// even after setDevice has switched. Completion handlers share the slot, which delays the release
// until the GPU has finished.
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
  // From nextDrawable until its picture reached the surface, or was given up.
  bool busy = false;
  std::vector<PresentedHandler> handlers;  // of the picture being drawn
};

// A picture read back into its slot's buffer, waiting for the surface.
struct OVLPreviewView::Finished {
  // Still marked busy while it waits here, so no new draw can overwrite the buffer.
  std::shared_ptr<Slot> slot;
  ColorSpace space = ColorSpace::SRGB;
  std::vector<PresentedHandler> handlers;
};

// The mutex guards these fields and also each slot's busy flag and handlers.
struct OVLPreviewView::Shared {
  std::mutex mutex;
  std::vector<std::shared_ptr<Slot>> slots;
  std::uint32_t maximum = 3;
  // Handed over in the order they were drawn: a newer picture never
  // overtakes one the GPU already drew, and as each holds its drawable
  // until then, no more are drawn than the surface takes.
  std::deque<Finished> finished;
  // A draw found every drawable on loan; the first one back draws again.
  bool drawWanted = false;
  PresentationCounters counters;
};

std::shared_ptr<OVLPreviewView> OVLPreviewView::create(std::shared_ptr<PreviewSurface> surface,
                                                       std::shared_ptr<exec::MainQueue> mainQueue) {
  std::shared_ptr<OVLPreviewView> view(new OVLPreviewView(std::move(surface), std::move(mainQueue)));
  view->surface_->setOnChange([weak = std::weak_ptr<OVLPreviewView>(view)] {
    if (auto self = weak.lock()) self->surfaceChanged();
  });
  // Gives surfaceChanged something to compare with, so a first notice with the same size isn't
  // taken for a resize.
  view->lastSize_ = view->drawableSize();
  return view;
}

OVLPreviewView::OVLPreviewView(std::shared_ptr<PreviewSurface> surface, std::shared_ptr<exec::MainQueue> mainQueue)
    : surface_(std::move(surface)), main_(std::move(mainQueue)), shared_(std::make_shared<Shared>()) {}

// The surface is shared and may live on, so its callback is taken away.
OVLPreviewView::~OVLPreviewView() { surface_->setOnChange(nullptr); }

void OVLPreviewView::setDevice(std::shared_ptr<gpu::Device> device) {
  // Setting the same device again keeps the pool instead of throwing away usable textures.
  if (device == device_) return;
  std::lock_guard lock(shared_->mutex);
  // Drawables on the GPU still are released when they come back.
  shared_->slots.clear();
  device_ = std::move(device);
}

void OVLPreviewView::setMaximumDrawableCount(std::uint32_t count) {
  std::lock_guard lock(shared_->mutex);
  // With a maximum of 0 nextDrawable could not create a single drawable, so 1 is the least.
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
    // 333.3 points at scale 1.5 are 499.95 and round to 500 pixels. Lengths that come to less than
    // 1 pixel or aren't finite give 0, for which nextDrawable lends nothing.
    const double pixels = std::round(length * scale);
    return pixels >= 1 && std::isfinite(pixels) ? static_cast<std::uint32_t>(pixels) : 0u;
  };
  return {side(points.width), side(points.height)};
}

PixelSize OVLPreviewView::drawableSize() const { return autoResize_ ? surfacePixels() : fixedSize_; }

void OVLPreviewView::surfaceChanged() {
  const PixelSize size = drawableSize();
  // Notices that leave the pixel size as it was cause neither a delegate call nor a redraw.
  if (size == lastSize_) return;
  // Stored before the delegate is called, so a size notice raised from inside that call ends at
  // the test above.
  lastSize_ = size;
  if (auto delegate = delegate_.lock()) delegate->drawableSizeWillChange(*this, size);
  setNeedsDisplay();
}

void OVLPreviewView::setNeedsDisplay() {
  // Many requests before the main queue gets round to them make one draw.
  if (hidden_ || displayPending_) return;
  displayPending_ = true;
  main_->async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before drawing, so a request made during the draw queues another one instead of
    // being lost.
    self->displayPending_ = false;
    // Tested again because the view may have been hidden since the request was queued.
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
  std::lock_guard lock(s.mutex);
  // Free drawables of another size are of no more use.
  std::erase_if(s.slots, [&](const auto& slot) { return !slot->busy && slot->size != size; });
  for (const auto& slot : s.slots) {
    if (!slot->busy) {
      slot->busy = true;
      return Drawable{slot->texture, size, slot->buffer};
    }
  }
  // Never wait here: this is the interface thread, and a slow picture
  // would hold every other event with it.
  if (s.slots.size() >= s.maximum) {
    s.drawWanted = true;
    return std::nullopt;
  }
  Status status;
  // The texture is private to the GPU, so the surface can't read it. Each slot therefore pairs it
  // with a shared buffer for the pixels.
  const gpu::TextureHandle texture = device_->newTexture(
      {gpu::PixelFormat::BGRA8Unorm, size.width, size.height,
       gpu::kTextureUsageRenderTarget | gpu::kTextureUsageShaderRead, gpu::StorageMode::Private, "Orvelune drawable"},
      &status);
  const gpu::BufferHandle buffer =
      texture ? device_->newBuffer(std::uint64_t{size.width} * size.height * 4, gpu::StorageMode::Shared)
              : gpu::BufferHandle{};
  if (!buffer) {
    // No slot owns the texture yet, so nothing else would release it.
    if (texture) device_->release(texture);
    return std::nullopt;
  }
  s.slots.push_back(std::make_shared<Slot>(device_, texture, buffer, size));
  s.slots.back()->busy = true;
  return Drawable{texture, size, buffer};
}

bool OVLPreviewView::hasFreeDrawable() const {
  std::lock_guard lock(shared_->mutex);
  std::uint32_t onLoan = 0;
  for (const auto& slot : shared_->slots) onLoan += slot->busy ? 1 : 0;
  // Counts loans, not slots: below the maximum there is either an idle slot or room for a new one.
  return onLoan < shared_->maximum;
}

// Call this before present, which takes the handlers along with the picture. One added later would
// stay in the slot and go with its next picture.
void OVLPreviewView::addPresentedHandler(const Drawable& drawable, PresentedHandler handler) {
  std::lock_guard lock(shared_->mutex);
  for (const auto& slot : shared_->slots) {
    if (slot->texture == drawable.texture) slot->handlers.push_back(std::move(handler));
  }
}

void OVLPreviewView::present(const Drawable& drawable, gpu::CommandBuffer& commandBuffer, DrawnInto drawn) {
  std::shared_ptr<Slot> slot;
  std::vector<PresentedHandler> handlers;
  {
    std::lock_guard lock(shared_->mutex);
    for (const auto& candidate : shared_->slots) {
      if (candidate->texture == drawable.texture) slot = candidate;
    }
    // Moved out so the slot starts its next picture with an empty list.
    if (slot) handlers.swap(slot->handlers);
  }
  if (!slot) return;
  // With any other value the picture must already be in the slot's buffer, as that is what
  // presentPending reads.
  if (drawn == DrawnInto::Texture) {
    gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
    blit.copyTextureToBuffer(slot->texture, slot->buffer, 0, std::uint64_t{slot->size.width} * 4);
    blit.endEncoding();
  }
  // The colour space is captured now, so a later change doesn't relabel a picture that was drawn
  // for the old one.
  commandBuffer.addCompletedHandler([shared = shared_, slot, space = colorSpace_, main = main_,
                                     weak = weak_from_this(),
                                     handlers = std::move(handlers)](const gpu::CompletedCommandBuffer& done) mutable {
    const bool completed = done.status == gpu::CommandBufferStatus::Completed;
    bool drawAgain = false;
    {
      std::lock_guard lock(shared->mutex);
      if (completed) {
        // The slot stays busy on this path. A failed picture has nothing to hand over, so its slot
        // is freed at once.
        shared->finished.push_back({slot, space, std::move(handlers)});
        shared->counters.presentGpuSeconds += std::max(0.0, done.gpuEndTime - done.gpuStartTime);
      } else {
        slot->busy = false;
        drawAgain = std::exchange(shared->drawWanted, false);
      }
    }
    if (!completed) {
      // Handlers hear of the miss on the main queue, outside the lock, and even if the view has
      // gone.
      main->async([weak, drawAgain, missed = std::move(handlers)] {
        for (const PresentedHandler& handler : missed) handler(false);
        auto self = weak.lock();
        if (self && drawAgain) self->setNeedsDisplay();
      });
      return;
    }
    // One hand-over for each picture, so none waits for a later one.
    main->async([weak] {
      if (auto self = weak.lock()) self->presentPending();
    });
  });
}

bool OVLPreviewView::presentPending() {
  Shared& s = *shared_;
  Finished picture;
  {
    std::lock_guard lock(s.mutex);
    // Normal when presentFinished has already taken the picture that this call was queued for.
    if (s.finished.empty()) return false;
    picture = std::move(s.finished.front());
    s.finished.pop_front();
  }
  // The slot stays on loan until here, so its buffer still holds this picture.
  const auto start = std::chrono::steady_clock::now();
  const Slot& slot = *picture.slot;
  PresentedFrame frame;
  frame.width = slot.size.width;
  frame.height = slot.size.height;
  frame.bytesPerRow = std::size_t{frame.width} * 4;
  frame.bgra = static_cast<const std::uint8_t*>(slot.device->contents(slot.buffer));
  frame.colorSpace = picture.space;
  // Called without the lock, so a slow surface doesn't hold up completion handlers that need it.
  if (frame.bgra != nullptr) surface_->present(frame);
  bool drawAgain = false;
  {
    std::lock_guard lock(s.mutex);
    // Freed only after the surface call returns, because the next draw may write to the same
    // buffer.
    picture.slot->busy = false;
    if (frame.bgra != nullptr) s.counters.presented += 1;
    s.counters.handOverSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reads and clears the note in one step, so several missed draws lead to one redraw.
    drawAgain = std::exchange(s.drawWanted, false);
  }
  // A handler may call back into this view, where most methods take the same mutex, so it must not
  // run under the lock.
  for (const PresentedHandler& handler : picture.handlers) handler(frame.bgra != nullptr);
  if (drawAgain) setNeedsDisplay();
  return true;
}

void OVLPreviewView::presentFinished() {
  while (presentPending()) {
  }
}

// For a drawable that won't be presented. Without this its slot would stay on loan and count
// against the maximum.
void OVLPreviewView::discard(const Drawable& drawable) {
  std::lock_guard lock(shared_->mutex);
  for (const auto& slot : shared_->slots) {
    if (slot->texture == drawable.texture) slot->busy = false;
  }
}

PresentationCounters OVLPreviewView::counters() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->counters;
}

}  // namespace orvelune::preview
