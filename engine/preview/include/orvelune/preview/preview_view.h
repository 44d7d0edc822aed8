// The view the preview renderer draws into. It draws on demand only: a
// request for display is coalesced into one draw on the main queue, a draw
// now calls its delegate at once. Each picture goes into an offscreen BGRA8
// drawable, is read back when the GPU is done and handed to the surface on
// the main queue, every one in the order drawn; a drawable is on loan until
// its picture reached the surface, and at most maximumDrawableCount are.
//
// Everything runs on the main thread except where said otherwise.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "orvelune/exec/queue.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/preview/preview_surface.h"

namespace orvelune::preview {

class OVLPreviewView;

class PreviewViewDelegate {
 public:
  virtual ~PreviewViewDelegate() = default;
  virtual void drawableSizeWillChange(OVLPreviewView& view, PixelSize size) = 0;
  virtual void drawInView(OVLPreviewView& view) = 0;
};

// One drawable on loan to the frame being drawn.
struct Drawable {
  gpu::TextureHandle texture;  // BGRA8Unorm, render target
  PixelSize size;
  // The BGRA8 words the surface is handed, row after row: a picture written
  // here directly is presented without reading the texture back.
  gpu::BufferHandle pixels;
};

// Where the time of the pictures went, for measurements.
struct PresentationCounters {
  std::uint64_t presented = 0;
  double presentGpuSeconds = 0;  // drawing the picture and reading it back
  double handOverSeconds = 0;    // copying out on completion and the surface's present
};

class OVLPreviewView : public std::enable_shared_from_this<OVLPreviewView> {
 public:
  static std::shared_ptr<OVLPreviewView> create(std::shared_ptr<PreviewSurface> surface,
                                                std::shared_ptr<exec::MainQueue> mainQueue = exec::mainQueue());
  ~OVLPreviewView();
  OVLPreviewView(const OVLPreviewView&) = delete;
  OVLPreviewView& operator=(const OVLPreviewView&) = delete;

  const std::shared_ptr<PreviewSurface>& surface() const { return surface_; }

  void setDevice(std::shared_ptr<gpu::Device> device);
  const std::shared_ptr<gpu::Device>& device() const { return device_; }
  void setDelegate(std::weak_ptr<PreviewViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<PreviewViewDelegate> delegate() const { return delegate_.lock(); }

  void setClearColor(std::array<double, 4> rgba) { clearColor_ = rgba; }
  std::array<double, 4> clearColor() const { return clearColor_; }
  // Off: the drawn pictures may be read again (preview capture).
  void setFramebufferOnly(bool only) { framebufferOnly_ = only; }
  bool framebufferOnly() const { return framebufferOnly_; }
  void setPresentsWithTransaction(bool transaction) { presentsWithTransaction_ = transaction; }
  bool presentsWithTransaction() const { return presentsWithTransaction_; }
  void setMaximumDrawableCount(std::uint32_t count);
  std::uint32_t maximumDrawableCount() const;
  void setColorSpace(ColorSpace space) { colorSpace_ = space; }
  ColorSpace colorSpace() const { return colorSpace_; }
  // With automatic resizing off, the drawable keeps the size set here.
  void setAutoResizeDrawable(bool automatic);
  bool autoResizeDrawable() const { return autoResize_; }
  void setDrawableSize(PixelSize size);
  PixelSize drawableSize() const;

  PointSize bounds() const { return surface_->bounds(); }
  bool windowVisible() const { return surface_->windowVisible(); }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool hidden() const { return hidden_; }

  // One draw on the main queue soon, however often asked; none while hidden.
  void setNeedsDisplay();
  bool needsDisplay() const { return displayPending_; }
  // Asks the delegate to draw now.
  void draw();

  // A free drawable of the current size; none for a zero size, or at once
  // when every one is on loan, and then the view draws again as soon as one
  // comes back.
  std::optional<Drawable> nextDrawable();
  // Whether a drawable is free or may still be made: false while every one
  // is on loan.
  bool hasFreeDrawable() const;
  // Called on the main thread once the drawable's next picture reached the
  // surface (true), or when it never will: the GPU failed (false). Added
  // before present().
  using PresentedHandler = std::function<void(bool presented)>;
  void addPresentedHandler(const Drawable& drawable, PresentedHandler handler);
  // Encodes the read-back of the drawable into the command buffer (after
  // the drawing), unless the picture was written into its pixels, and, once
  // the buffer completes, hands the picture to the surface on the main
  // queue. The caller commits.
  enum class DrawnInto { Texture, Pixels };
  void present(const Drawable& drawable, gpu::CommandBuffer& commandBuffer, DrawnInto drawn = DrawnInto::Texture);
  // Hands the oldest finished picture over, if there is one, and says
  // whether there was.
  bool presentPending();
  // Hands over every finished picture, oldest first: after a commit that was
  // waited for, its picture is the last one shown.
  void presentFinished();
  // Gives a drawable back unused.
  void discard(const Drawable& drawable);

  PresentationCounters counters() const;

 private:
  struct Slot;
  struct Finished;
  struct Shared;

  OVLPreviewView(std::shared_ptr<PreviewSurface> surface, std::shared_ptr<exec::MainQueue> mainQueue);
  void surfaceChanged();
  PixelSize surfacePixels() const;

  std::shared_ptr<PreviewSurface> surface_;
  std::shared_ptr<exec::MainQueue> main_;
  std::shared_ptr<gpu::Device> device_;
  std::weak_ptr<PreviewViewDelegate> delegate_;
  std::array<double, 4> clearColor_{0, 0, 0, 1};
  bool framebufferOnly_ = true;
  bool presentsWithTransaction_ = false;
  ColorSpace colorSpace_ = ColorSpace::SRGB;
  bool autoResize_ = true;
  PixelSize fixedSize_;
  PixelSize lastSize_;
  bool hidden_ = false;
  bool displayPending_ = false;
  // Drawables and the picture waiting for the surface; completion threads
  // touch them too.
  std::shared_ptr<Shared> shared_;
};

}  // namespace orvelune::preview
