// The GPU render engine: one per device, created once, then asked frame after
// frame to encode the emulation chain of a look into a command buffer. It
// neither commits nor waits; the caller commits.
#pragma once

#include <memory>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/gpu/shader_library.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/status.h"

namespace orvelune::gpu {

struct PassLog;

class Engine {
 public:
  // Builds every pipeline of the program's shader library on `device` (the
  // system's default device when null). Either a complete engine, with
  // `status` set to success, or null with `status` naming the first thing
  // that went wrong.
  static std::unique_ptr<Engine> create(std::shared_ptr<Device> device, Status& status);
  // The same with another shader library (tests use one that lacks a kernel).
  static std::unique_ptr<Engine> create(std::shared_ptr<Device> device,
                                        const ShaderLibrary& library, Status& status);

  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Encodes one frame of `request` into `commandBuffer`. When `log` is given,
  // every pass is appended to it. The request is not kept after the call.
  Status encode(CommandBuffer& commandBuffer, const RenderRequest& request,
                PassLog* log = nullptr);

  const std::shared_ptr<Device>& device() const;
  const std::shared_ptr<TexturePool>& texturePool() const;
  // The engine's own queue, for work on host memory that the editor
  // plug-ins run apart from their host's queue.
  CommandQueue& hostMemoryQueue() const;

  struct Impl;

 private:
  explicit Engine(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvelune::gpu
