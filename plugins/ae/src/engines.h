// The process's engines, one per GPU device, made on first use and kept
// until the process ends. A device on which no engine could be made keeps
// that failure: it never gets an engine later.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "orvelune/status.h"

namespace orvelune::gpu {
class CommandQueue;
class Device;
class Engine;
}  // namespace orvelune::gpu

namespace orvelune::ae {

class Engines {
 public:
  // Makes an engine on a device (the system's default for null).
  using Creator = std::function<std::unique_ptr<gpu::Engine>(const std::shared_ptr<gpu::Device>&, Status&)>;

  explicit Engines(Creator creator = {});
  ~Engines();
  Engines(const Engines&) = delete;
  Engines& operator=(const Engines&) = delete;

  // The engine of `device` (null: the default device), or null with the
  // failure in `status`. A device the host hands in is the host's: it must
  // outlive the process's renders, as the host's own devices do.
  gpu::Engine* get(gpu::Device* device, Status& status);
  // Where the host-memory route renders on the engine's device.
  gpu::CommandQueue& hostQueue(gpu::Engine& engine);

 private:
  std::mutex lock_;
  Creator creator_;
  std::vector<std::unique_ptr<gpu::Engine>> owned_;
  std::unordered_map<const gpu::Device*, gpu::Engine*> engines_;
  std::unordered_map<const gpu::Device*, Status> failures_;
};

// The registry of the process.
Engines& engines();

}  // namespace orvelune::ae
