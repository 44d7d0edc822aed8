// The engines of one effect, one per GPU device, made on first use. A device
// whose engine could not be made is not tried again until the cache is
// cleared (when the host unloads the effect).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "orvelune/status.h"

namespace orvelune::gpu {
class Device;
class Engine;
}  // namespace orvelune::gpu

namespace orvelune::ofx {

class EngineCache {
 public:
  // Makes an engine on a device (the system's default for null).
  using Creator = std::function<std::unique_ptr<gpu::Engine>(const std::shared_ptr<gpu::Device>&, Status&)>;

  EngineCache();
  ~EngineCache();
  EngineCache(const EngineCache&) = delete;
  EngineCache& operator=(const EngineCache&) = delete;

  // The engine of `device`, or null with the creation failure in `status`.
  // The pointer stays valid until clear() or the cache's end.
  gpu::Engine* get(const std::shared_ptr<gpu::Device>& device, Status& status);
  void clear();

  // Tests make engines that fail, or count them.
  void setCreator(Creator creator);

 private:
  std::mutex lock_;
  std::unordered_map<const gpu::Device*, std::unique_ptr<gpu::Engine>> engines_;
  std::unordered_map<const gpu::Device*, Status> failures_;
  Creator creator_;
};

}  // namespace orvelune::ofx
