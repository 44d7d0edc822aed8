// Presented-frame capture, a measuring hook for tests: three slots that the
// GPU copies preview drawables into, and the newest one that was both
// copied and shown, as PNG. Only in builds with the QA hooks.
//
// Staging and reading happen on the main thread; the GPU completion and
// the presented handlers mark slots from their threads through atomics, and
// a slot that a reader holds is never reused.
#pragma once

#ifdef ORVELUNE_QA_HOOKS

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "orvelune/error.h"
#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/media/media_player.h"
#include "orvelune/preview/preview_view.h"

namespace orvelune::preview {

// Rows of a capture start on 256-byte boundaries.
constexpr std::uint64_t captureBytesPerRow(std::uint32_t width) { return (std::uint64_t{width} * 4 + 255) / 256 * 256; }

class PreviewCapture {
 public:
  static constexpr std::size_t kSlots = 3;

  PreviewCapture(std::shared_ptr<gpu::Device> device, std::shared_ptr<const media::MediaClock> clock);
  ~PreviewCapture();

  // What the renderer showed when the drawable was staged.
  struct Moment {
    std::uint64_t sourceGeneration = 0;
    double clockSeconds = 0;
    ColorSpace colorSpace = ColorSpace::SRGB;
  };
  // Adds the copy of the drawable to the command buffer (after its drawing);
  // skips the frame when every slot is held or in use by the newest ready
  // capture.
  // `inPixels`: the picture was written into the drawable's pixels, not
  // drawn into its texture.
  void stage(const Drawable& drawable, bool inPixels, gpu::CommandBuffer& commandBuffer, OVLPreviewView& view,
             const Moment& moment);
  // The newest capture that was copied and shown, as PNG, provided the view
  // still has the size the captures were made for.
  std::optional<std::vector<std::uint8_t>> presentedFrame(PixelSize drawableSize, Error* error);
  void releaseSlots();
  PixelSize captureSize() const { return captureSize_; }

 private:
  struct Slot;
  std::shared_ptr<Slot> newestReady() const;

  std::shared_ptr<gpu::Device> device_;
  std::shared_ptr<const media::MediaClock> clock_;
  std::array<std::shared_ptr<Slot>, kSlots> slots_;
  PixelSize captureSize_;
  std::uint64_t sequence_ = 0;
};

}  // namespace orvelune::preview

#endif  // ORVELUNE_QA_HOOKS
