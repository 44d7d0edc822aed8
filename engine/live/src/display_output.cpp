/*
 * Shows the live picture on a chosen screen, in a window of its own. Settings, screen changes and
 * Escape all lead to placeWindow(), which decides whether and where the window shows. For each
 * accepted frame the kit draws into a texture, the GPU copies that into a host buffer and the
 * window presents it; presented() then counts the frame as done. While two frames are under way
 * further ones are refused, unless those two seem stuck.
 */
#include "orvelune/live/display_output.h"

#include <algorithm>
#include <cmath>

#include "orvelune/log.h"

namespace orvelune::live {
namespace {

constexpr double kRetrySeconds = 0.3;
constexpr double kIdentifySeconds = 2.5;
constexpr double kStuckSeconds = 0.5;
constexpr int kMaxInFlight = 2;
constexpr std::uint64_t kMaxPictureHeight = 2160;

}  // namespace

// A texture the kit draws one frame into and the host buffer the GPU copies
// it back to for the window.
struct OVLDisplayOutput::Drawable {
  ~Drawable() {
    if (texture) device->release(texture);
    if (readback) device->release(readback);
  }
  std::shared_ptr<gpu::Device> device;
  gpu::TextureHandle texture;
  gpu::BufferHandle readback;
  int width = 0;
  int height = 0;
};

std::shared_ptr<OVLDisplayOutput> OVLDisplayOutput::create(std::shared_ptr<output::OVLOutputKit> kit,
                                                           std::shared_ptr<OVLScreenList> screens,
                                                           OVLOutputEnvironment environment) {
  std::shared_ptr<OVLDisplayOutput> output(new OVLDisplayOutput());
  // Read before the next line moves the kit away.
  output->device_ = kit != nullptr ? kit->device() : nullptr;
  output->kit_ = std::move(kit);
  output->environment_ = environment.completed();
  output->screens_ = screens != nullptr ? std::move(screens) : makeXScreenList({}, output->environment_.mainQueue);
  if (output->screens_ != nullptr) {
    output->screens_->setOnChange([weak = std::weak_ptr<OVLDisplayOutput>(output)] {
      if (auto self = weak.lock()) self->placeWindow();
    });
  }
  return output;
}

OVLDisplayOutput::~OVLDisplayOutput() {
  if (screens_ != nullptr) screens_->setOnChange(nullptr);
  if (window_ != nullptr) window_->hide();
}

void OVLDisplayOutput::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  placeWindow();
}

void OVLDisplayOutput::setDisplayID(std::uint32_t displayID) {
  if (displayID == displayID_) return;
  displayID_ = displayID;
  placeWindow();
}

std::uint32_t OVLDisplayOutput::activeDisplayID() const {
  // shownOn_ keeps its value after the window is hidden, so visibility is asked for too.
  return window_ != nullptr && window_->visible() && shownOn_ ? shownOn_->displayID : 0;
}

// A screen picked by ID is not replaced by another: when it is gone there is no result, and the
// window hides. With ID 0 the first screen that is not the main one wins; if there is none, the
// first in the list serves.
std::optional<OVLScreenInfo> OVLDisplayOutput::chosenScreen() const {
  if (screens_ == nullptr) return std::nullopt;
  const std::vector<OVLScreenInfo> screens = screens_->screens();
  if (displayID_ != 0) {
    for (const OVLScreenInfo& screen : screens) {
      if (screen.displayID == displayID_) return screen;
    }
    return std::nullopt;
  }
  for (const OVLScreenInfo& screen : screens) {
    if (!screen.main) return screen;
  }
  if (!screens.empty()) return screens.front();
  return std::nullopt;
}

void OVLDisplayOutput::changed() {
  if (onChange_) onChange_();
}

void OVLDisplayOutput::placeWindow() {
  const bool visible = window_ != nullptr && window_->visible();
  std::weak_ptr<OVLDisplayOutput> weak = weak_from_this();
  // Asks again every 0.3 s until the main window is there. Turning the output off ends this, as
  // the next run then finds enabled_ false and goes past this test.
  if (enabled_ && !visible && mainWindowProbe_ && !mainWindowProbe_()) {
    // Shown after the application's own window, so that it does not come
    // up first at launch.
    environment_.after(kRetrySeconds, [weak] {
      if (auto self = weak.lock()) self->placeWindow();
    });
    return;
  }
  const std::optional<OVLScreenInfo> screen = enabled_ ? chosenScreen() : std::nullopt;
  if (!screen) {
    if (visible) {
      window_->hide();
      changed();
    }
    return;
  }
  if (window_ == nullptr) {
    std::string why;
    window_ = OVLDisplayWindow::create(screens_->xDisplay(), environment_.mainQueue, &why);
    // The output stays enabled, so the next change of screen or setting tries again.
    if (window_ == nullptr) {
      log::write(log::Level::Error, "output", "display out: %s", why.c_str());
      return;
    }
  }
  window_->setTakesKeys(screen->main);
  window_->setOnEscape([weak] {
    if (auto self = weak.lock()) {
      self->setEnabled(false);
      self->changed();
    }
  });
  window_->setFrame(screen->x, screen->y, screen->width, screen->height);
  // In real pixels: a screen 1280 wide at scale 1.5 gets 1920. beginFrame() makes new drawables
  // when this size changes.
  drawableWidth_ = int(std::lround(screen->width * screen->scale));
  drawableHeight_ = int(std::lround(screen->height * screen->scale));
  shownOn_ = screen;
  window_->show(screen->main);
  log::write(log::Level::Info, "output", "display out on %s (%.0fx%.0f)", screen->name.c_str(), double(drawableWidth_),
             double(drawableHeight_));
  // Moving a window that already shows is not reported, just its appearing.
  if (!visible) changed();
}

void OVLDisplayOutput::identify() {
  if (window_ == nullptr || !window_->visible() || !shownOn_) return;
  window_->setLabel(" ORVELUNE \u00B7 " + shownOn_->name + " ");
  // Only the latest call may clear the label. Called at 0 s and at 1 s, the timer at 2.5 s finds a
  // newer generation and leaves the label, and the one at 3.5 s clears it.
  const std::uint64_t generation = ++identifyGeneration_;
  std::weak_ptr<OVLDisplayOutput> weak = weak_from_this();
  environment_.after(kIdentifySeconds, [weak, generation] {
    auto self = weak.lock();
    if (self != nullptr && self->window_ != nullptr && self->identifyGeneration_ == generation) {
      self->window_->setLabel(std::nullopt);
    }
  });
}

bool OVLDisplayOutput::wantsFrames() { return enabled_ && window_ != nullptr && window_->visible(); }

std::uint64_t OVLDisplayOutput::pictureHeightForAspect(double pictureAspect) {
  // Before the first placement the height is 0, which must not reach the division below.
  if (drawableHeight_ <= 0) return 0;
  const std::uint64_t height = output::OVLPictureHeightToFit(
      std::uint64_t(drawableHeight_), double(drawableWidth_) / double(drawableHeight_), pictureAspect, fit_);
  return std::min(height, kMaxPictureHeight);
}

void OVLDisplayOutput::encodePicture(gpu::TextureHandle picture, gpu::CommandBuffer& commandBuffer) {
  if (kit_ == nullptr) return;
  std::shared_ptr<Drawable> drawable = beginFrame();
  if (drawable == nullptr) return;
  kit_->encodePictureIntoBGRA(picture, drawable->texture, fit_, commandBuffer);
  finishFrame(drawable, commandBuffer);
}

std::shared_ptr<OVLDisplayOutput::Drawable> OVLDisplayOutput::beginFrame() {
  const double now = environment_.clock();
  // Frames whose completion never came would block the output for good, so after 0.5 s without
  // progress the count starts over. A refused frame returns before lastProgress_ is set and so
  // does not put this off: with the last start at 1.1 s, a try at 1.5 s is refused and one at 1.7
  // s goes through.
  if (inFlight_.load() > 1 && now - lastProgress_ > kStuckSeconds) inFlight_.store(0);
  if (inFlight_.load() >= kMaxInFlight) {
    missed_ = true;
    return nullptr;
  }
  lastProgress_ = now;
  if (device_ == nullptr || drawableWidth_ <= 0 || drawableHeight_ <= 0) return nullptr;
  std::shared_ptr<Drawable> drawable;
  for (auto it = drawables_.begin(); it != drawables_.end();) {
    // A use count of 1 means that the pool alone holds the drawable; the completion handler holds
    // those the GPU still writes. An old size still in use is left for a later pass.
    if (it->use_count() == 1 && ((*it)->width != drawableWidth_ || (*it)->height != drawableHeight_)) {
      it = drawables_.erase(it);  // of an old size
    } else if (it->use_count() == 1 && drawable == nullptr) {
      drawable = *it++;
    } else {
      ++it;
    }
  }
  if (drawable == nullptr) {
    drawable = std::make_shared<Drawable>();
    drawable->device = device_;
    drawable->width = drawableWidth_;
    drawable->height = drawableHeight_;
    gpu::TextureDescriptor descriptor;
    descriptor.format = gpu::PixelFormat::BGRA8Unorm;
    descriptor.width = std::uint32_t(drawableWidth_);
    descriptor.height = std::uint32_t(drawableHeight_);
    descriptor.usage = gpu::kTextureUsageRenderTarget;
    descriptor.label = "Orvelune display out";
    drawable->texture = device_->newTexture(descriptor);
    drawable->readback =
        device_->newBuffer(std::uint64_t(drawableWidth_) * drawableHeight_ * 4, gpu::StorageMode::Shared);
    // Returns before the count goes up, as no presented() will follow for this frame.
    if (!drawable->texture || !drawable->readback) return nullptr;
    drawables_.push_back(drawable);
  }
  inFlight_.fetch_add(1);
  return drawable;
}

void OVLDisplayOutput::finishFrame(const std::shared_ptr<Drawable>& drawable, gpu::CommandBuffer& commandBuffer) {
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTextureToBuffer(drawable->texture, drawable->readback, 0, std::uint64_t(drawable->width) * 4);
  blit.endEncoding();
  std::weak_ptr<OVLDisplayOutput> weak = weak_from_this();
  auto main = environment_.mainQueue;
  // Has to run for failed frames too, or their place would stay taken. presented() runs on the
  // main queue, whichever thread reports.
  auto onPresented = [weak, main] {
    main->async([weak] {
      if (auto self = weak.lock()) self->presented();
    });
  };
  OVLDisplayWindow* window = window_.get();
  commandBuffer.addCompletedHandler([weak, drawable, window, onPresented](const gpu::CompletedCommandBuffer& done) {
    auto self = weak.lock();
    const auto* pixels = static_cast<const std::uint8_t*>(drawable->device->contents(drawable->readback));
    // The window pointer is only compared until this test has passed; `self` then keeps the window
    // alive for present().
    if (self == nullptr || done.status != gpu::CommandBufferStatus::Completed || pixels == nullptr ||
        self->window_.get() != window) {
      onPresented();
      return;
    }
    window->present(pixels, std::size_t(drawable->width) * 4, drawable->width, drawable->height, onPresented);
  });
}

void OVLDisplayOutput::presented() {
  // A frame given up in beginFrame() may still report late, so the count stops at 0.
  if (inFlight_.load() > 0) inFlight_.fetch_sub(1);
  lastProgress_ = environment_.clock();
  // A frame was refused while both places were taken, so the listener now hears that there is room
  // again.
  if (missed_ && inFlight_.load() <= 1) {
    missed_ = false;
    changed();
  }
}

}  // namespace orvelune::live
