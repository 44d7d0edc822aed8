/*
 * Hands out GPU engines by device, making each on first request and remembering both successes and
 * failures. get() looks in the engine map, then the failure map, then among owned engines, and
 * only then calls the creator. One mutex covers all of these steps, so a slow creation also delays
 * requests for other devices.
 */
#include "engines.h"

#include "orvelune/engine/engine.h"
#include "orvelune/log.h"

namespace orvelune::ae {

namespace {

std::unique_ptr<gpu::Engine> createEngine(const std::shared_ptr<gpu::Device>& device, Status& status) {
  return gpu::Engine::create(device, status);
}

}  // namespace

// An empty creator selects createEngine, the real one.
Engines::Engines(Creator creator) : creator_(creator ? std::move(creator) : Creator(createEngine)) {}

// Defined here because destroying the owned engines needs the complete Engine type, which the
// header only declares.
Engines::~Engines() = default;

gpu::Engine* Engines::get(gpu::Device* device, Status& status) {
  // Held while an engine is made, so that one device never gets two.
  std::lock_guard guard(lock_);
  if (const auto found = engines_.find(device); found != engines_.end()) {
    status = Status::success();
    return found->second;
  }
  if (const auto failed = failures_.find(device); failed != failures_.end()) {
    status = failed->second;
    return nullptr;
  }
  // The default device's engine serves the host's device when they are one.
  for (const auto& engine : owned_) {
    if (device && engine->device().get() == device) {
      engines_[device] = engine.get();
      status = Status::success();
      return engine.get();
    }
  }
  // The empty deleter keeps this shared_ptr from destroying a device that the host owns.
  const std::shared_ptr<gpu::Device> shared =
      device ? std::shared_ptr<gpu::Device>(device, [](gpu::Device*) {}) : std::shared_ptr<gpu::Device>();
  status = Status::success();
  std::unique_ptr<gpu::Engine> made = creator_(shared, status);
  if (!made) {
    if (!status.failed) status = Status::failure("no engine could be made");
    failures_[device] = status;
    log::write(log::Level::Error, "ae", "engine unavailable: %s", status.message.c_str());
    return nullptr;
  }
  gpu::Engine* engine = made.get();
  // Growing the vector moves the unique_ptrs but not the engines, so the raw pointers in the map
  // stay valid.
  owned_.push_back(std::move(made));
  engines_[device] = engine;
  return engine;
}

gpu::CommandQueue& Engines::hostQueue(gpu::Engine& engine) { return engine.hostMemoryQueue(); }

Engines& engines() {
  static Engines registry;
  return registry;
}

}  // namespace orvelune::ae
