// One tile of a frame through the engine of the GPU the host rendered on:
// the engines of the service's GPUs, the textures over the host's surfaces,
// and the tile's geometry inside the whole image.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvelune/fxplug/host_api.h"
#include "orvelune/gpu/formats.h"
#include "orvelune/gpu/handles.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/look.h"
#include "orvelune/plan/frame_plan.h"
#include "orvelune/status.h"

namespace orvelune::gpu {
class CommandQueue;
class Device;
class Engine;
}  // namespace orvelune::gpu

namespace orvelune::fxplug {

struct TileRender {
  Surface* source = nullptr;
  Surface* destination = nullptr;
  std::vector<Surface*> earlier;  // most recent first
  bool bottomUp = false;
  std::int32_t tileX = 0;
  std::int32_t tileY = 0;
  std::uint32_t imageWidth = 0;
  std::uint32_t imageHeight = 0;
  std::uint64_t deviceRegistryID = 0;  // 0: the system's default GPU
  CRTParameters look;
  ColorEncoding encoding = 0;  // transfer in the low byte, primaries in the high byte
  gpu::FrameClock clock{0, 24.0};
  float pixelAspect = 1.0f;
};

Status renderTile(TileRender& render);

// The engines of the service, one per GPU, made on first use and kept; a
// GPU whose engine could not be made is tried again by the next tile. This
// platform's GPU layer offers one GPU, the system default, under
// identifier 0.
class DeviceEngines {
 public:
  // The GPU of a registry identifier, or null.
  using Finder = std::function<std::shared_ptr<gpu::Device>(std::uint64_t registryId)>;
  using Creator = std::function<std::unique_ptr<gpu::Engine>(const std::shared_ptr<gpu::Device>&, Status&)>;
  struct Entry {
    std::shared_ptr<gpu::CommandQueue> queue;
    std::unique_ptr<gpu::Engine> engine;
  };

  // Empty functions stand for the system's GPUs and the engine's own making.
  explicit DeviceEngines(Finder finder = {}, Creator creator = {});
  ~DeviceEngines();
  DeviceEngines(const DeviceEngines&) = delete;
  DeviceEngines& operator=(const DeviceEngines&) = delete;

  // The entry of a GPU, or null with the failure in `status`.
  Entry* get(std::uint64_t registryId, Status& status);

 private:
  std::mutex lock_;
  Finder finder_;
  Creator creator_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> entries_;
};

DeviceEngines& deviceEngines();

// A texture with a surface's pixels, for reading or writing; stands for a
// texture over the surface's memory. A written one goes back to the surface
// with store().
class SurfaceTexture {
 public:
  SurfaceTexture(gpu::Device& device, gpu::TextureHandle texture, Surface& surface);
  ~SurfaceTexture();
  SurfaceTexture(const SurfaceTexture&) = delete;
  SurfaceTexture& operator=(const SurfaceTexture&) = delete;

  gpu::TextureHandle texture() const { return texture_; }
  void store();

 private:
  gpu::Device& device_;
  gpu::TextureHandle texture_;
  Surface& surface_;
};

constexpr std::uint32_t fourCharacterCode(const char (&text)[5]) {
  return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
         (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

// What the colour space's name says of the source's transfer and primaries.
ColorEncoding encodingOf(const std::optional<std::string>& colorSpace);
// The destination's pixel transform as the width of a render pixel over its
// height; 1 without one.
float pixelAspectOf(const ImageTile& destination);

// None for a surface in a format other than 'BGRA', 'RGhA' and 'RGfA'.
std::unique_ptr<SurfaceTexture> textureOf(gpu::Device& device, Surface* surface, gpu::TextureUsage usage);
gpu::PixelFormat textureFormatOf(std::uint32_t surfaceFormat);
std::string fourCharacters(std::uint32_t code);
std::string formatError(const Surface* a, const Surface* b);

}  // namespace orvelune::fxplug
