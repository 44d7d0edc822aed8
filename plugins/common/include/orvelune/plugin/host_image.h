// The engine entries the editor plug-ins need beyond the application's:
// frames on a queue or command buffer the caller owns, staging buffers
// borrowed from the engine's pool, and whole frames whose pictures live in
// host memory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orvelune/gpu/handles.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/look.h"
#include "orvelune/plan/frame_plan.h"
#include "orvelune/status.h"

namespace orvelune {
struct AudioTrack;
}

namespace orvelune::gpu {

class CommandBuffer;
class CommandQueue;
class Engine;
class FeedbackState;
class TexturePool;

// A picture in host memory, never owned: four 32-bit floats a pixel (a
// focus mask may hold one float a pixel instead).
struct HostImage {
  void* data = nullptr;     // first byte of row 0; null: no picture
  std::int64_t rowBytes = 0;  // from one row to the next; may be negative
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool rowOrder = false;  // row 0 is the bottom row
};

// A buffer borrowed from an engine's pool; it goes back to the pool when the
// last copy is dropped, also after the engine itself has gone.
class HostBuffer {
 public:
  HostBuffer() = default;
  explicit operator bool() const { return lease_ != nullptr; }
  BufferHandle buffer() const;
  void* contents() const;

 private:
  friend HostBuffer acquireHostBuffer(Engine& engine, std::uint64_t bytes);
  struct Lease;
  std::shared_ptr<Lease> lease_;
};

// The look leaves the picture unchanged: switched off, or mixed in at 0.
bool isIdentity(const CRTParameters& look);

// Rows of `width` pixels of `bytesPerPixel` padded to `alignment` bytes, as
// linear images on the GPU want them.
std::uint64_t alignedRowBytes(std::uint32_t width, std::uint32_t bytesPerPixel,
                              std::uint64_t alignment = 256);

// Empty when the pool cannot give one.
HostBuffer acquireHostBuffer(Engine& engine, std::uint64_t bytes);

// Encodes and commits without waiting. Requests that share a feedback state
// are encoded and committed one after the other.
Status encodeAndCommit(Engine& engine, CommandBuffer& commandBuffer, const RenderRequest& request);

// On a command buffer of `queue`, which must belong to the engine's device;
// `gpuSeconds`, when set, receives the frame's GPU time.
Status submit(Engine& engine, CommandQueue* queue, const RenderRequest& request,
              std::function<void(double)> gpuSeconds);

struct HostFrame {
  HostImage source;
  HostImage destination;
  CRTParameters look;
  FrameClock clock;
  std::shared_ptr<const AudioTrack> audio;
  std::shared_ptr<FeedbackState> feedback;
  const HostImage* focusMask = nullptr;
  bool maskSingleChannel = true;
  float maskFeather = 0.0f;
  bool maskInvert = false;
  std::array<float, 4> maskRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height of the destination
  std::vector<HostImage> history;  // most recent first
  const HostImage* sourceB = nullptr;
  float pixelAspect = 1.0f;
};

// Renders a whole frame through staging buffers on the engine's host-memory
// queue and waits for it. On failure the destination is left untouched.
Status processHostImage(Engine& engine, HostFrame frame);

}  // namespace orvelune::gpu
