/*
 * Shares rendered frames with other programs by copying textures back to host memory.
 * publishFrameTexture takes a free readback from a small pool, records a copy into the caller's
 * command buffer and returns without waiting for it. When that buffer finishes, the completion
 * handler crops the picture, puts its rows in top-first order and hands them to the server. A
 * lease owned by the handler then frees the readback for a later frame.
 */
#include "orvelune/live/frame_share_output.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "orvelune/live/frame_share.h"

namespace orvelune::live {
namespace {

// As many as the live output has frames in flight; with all of them still
// on their way a frame is not shared.
constexpr std::size_t kReadbacks = 3;

// Host memory one shared frame is copied back into.
struct Readback {
  // The last owner may be a lease rather than the pool, so the device is held here to still exist
  // for the release.
  ~Readback() {
    if (buffer) device->release(buffer);
  }
  std::shared_ptr<gpu::Device> device;
  gpu::BufferHandle buffer;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Claimed in take() under the pool's mutex but cleared by a Lease without it, hence atomic.
  std::atomic<bool> busy{false};
};

// Held by the completion handler: the readback is free again once the
// handler has run or was dropped with an uncommitted command buffer.
struct Lease {
  explicit Lease(std::shared_ptr<Readback> taken) : readback(std::move(taken)) {}
  ~Lease() { readback->busy.store(false); }
  std::shared_ptr<Readback> readback;
};

class FrameShareOutput final : public output::OVLFrameServer {
 public:
  FrameShareOutput(std::shared_ptr<OVLFrameShareServer> server, std::shared_ptr<gpu::Device> device)
      : server_(std::move(server)), device_(std::move(device)) {}
  ~FrameShareOutput() override { server_->stop(); }

  bool hasClients() const override { return server_->hasClients(); }

  void publishFrameTexture(gpu::TextureHandle texture, gpu::CommandBuffer& commandBuffer, gpu::Origin origin,
                           gpu::Size size, bool flipped) override {
    const auto info = device_->textureInfo(texture);
    if (!info || info->format != gpu::PixelFormat::BGRA8Unorm || origin.x >= info->width ||
        origin.y >= info->height) {
      return;
    }
    // The origin lies inside the texture here, so the subtractions cannot wrap. With a texture
    // 1920 wide, origin.x 1800 and a requested width of 200, 120 columns are shared.
    const std::uint32_t width = std::min(size.width, info->width - origin.x);
    const std::uint32_t height = std::min(size.height, info->height - origin.y);
    if (width == 0 || height == 0) return;
    std::shared_ptr<Readback> readback = take(info->width, info->height);
    if (readback == nullptr) return;
    auto lease = std::make_shared<Lease>(readback);
    const std::size_t rowBytes = std::size_t(info->width) * 4;
    gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
    // The whole texture is copied and the crop waits for the handler, so a readback's size depends
    // on the texture alone and a moving crop needs no new buffer.
    blit.copyTextureToBuffer(texture, readback->buffer, 0, rowBytes);
    blit.endEncoding();
    // Owning the server and the lease lets the handler run after this object is gone.
    commandBuffer.addCompletedHandler([server = server_, lease, origin, width, height, rowBytes,
                                       flipped](const gpu::CompletedCommandBuffer& done) {
      const Readback& readback = *lease->readback;
      const auto* pixels = static_cast<const std::uint8_t*>(readback.device->contents(readback.buffer));
      if (done.status == gpu::CommandBufferStatus::Completed && pixels != nullptr) {
        // For a texture 1920 wide and origin (10, 2) this is 2 × 7680 + 40 = 15400 bytes in.
        const std::uint8_t* first = pixels + origin.y * rowBytes + std::size_t(origin.x) * 4;
        if (flipped) {
          // Flipped rows already run from the top, so they go out in place, with the texture's
          // stride instead of the crop's.
          server->publishFrame(first, rowBytes, width, height);
        } else {
          // Row zero is the bottom row: clients get rows from the top.
          std::vector<std::uint8_t> upright(std::size_t(width) * 4 * height);
          for (std::uint32_t y = 0; y < height; ++y) {
            std::memcpy(upright.data() + std::size_t(y) * width * 4, first + (height - 1 - y) * rowBytes,
                        std::size_t(width) * 4);
          }
          server->publishFrame(upright.data(), std::size_t(width) * 4, width, height);
        }
      }
    });
  }

  void stop() override { server_->stop(); }

 private:
  // A readback of that size that no frame uses now; none when all are busy.
  std::shared_ptr<Readback> take(std::uint32_t width, std::uint32_t height) {
    std::lock_guard guard(mutex_);
    // Idle readbacks of another size go first, which makes room after a resize. Busy ones stay and
    // still count towards kReadbacks, so frames may be skipped until they finish.
    std::erase_if(readbacks_, [&](const std::shared_ptr<Readback>& r) {
      return !r->busy.load() && (r->width != width || r->height != height);
    });
    for (const auto& readback : readbacks_) {
      bool idle = false;
      if (readback->busy.compare_exchange_strong(idle, true)) return readback;
    }
    if (readbacks_.size() >= kReadbacks) return nullptr;
    auto readback = std::make_shared<Readback>();
    readback->device = device_;
    readback->width = width;
    readback->height = height;
    readback->buffer = device_->newBuffer(std::uint64_t(width) * height * 4, gpu::StorageMode::Shared);
    if (!readback->buffer) return nullptr;
    readback->busy.store(true);
    readbacks_.push_back(readback);
    return readback;
  }

  std::shared_ptr<OVLFrameShareServer> server_;
  std::shared_ptr<gpu::Device> device_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Readback>> readbacks_;
};

}  // namespace

std::unique_ptr<output::OVLFrameServer> makeFrameShareServer(const std::string& name,
                                                             std::shared_ptr<gpu::Device> device, std::string* error,
                                                             std::filesystem::path folder) {
  if (device == nullptr) {
    if (error != nullptr) *error = "no device";
    return nullptr;
  }
  std::shared_ptr<OVLFrameShareServer> server = OVLFrameShareServer::create(name, error, std::move(folder));
  if (server == nullptr) return nullptr;
  return std::make_unique<FrameShareOutput>(std::move(server), std::move(device));
}

void installFrameShareServer() {
  // The factory signature has no place for an error text, so a failure shows just as a null
  // server.
  output::setFrameServerFactory([](const std::string& name, std::shared_ptr<gpu::Device> device) {
    return makeFrameShareServer(name, std::move(device));
  });
}

}  // namespace orvelune::live
