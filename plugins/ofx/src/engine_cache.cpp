/*
 * Hands out one engine per device, keyed by the raw device pointer, and answers a device that
 * failed before with its stored status. One lock covers both lookup and creation, so two threads
 * asking for the same device share one engine.
 */
#include "engine_cache.h"

#include "orvelune/engine/engine.h"

namespace orvelune::ofx {

namespace {
std::unique_ptr<gpu::Engine> createEngine(const std::shared_ptr<gpu::Device>& device, Status& status) {
  return gpu::Engine::create(device, status);
}
}  // namespace

EngineCache::EngineCache() : creator_(createEngine) {}

EngineCache::~EngineCache() = default;

gpu::Engine* EngineCache::get(const std::shared_ptr<gpu::Device>& device, Status& status) {
  std::lock_guard guard(lock_);
  const gpu::Device* key = device.get();
  if (const auto failed = failures_.find(key); failed != failures_.end()) {
    status = failed->second;
    return nullptr;
  }
  std::unique_ptr<gpu::Engine>& engine = engines_[key];
  if (!engine) engine = creator_(device, status);
  if (!engine) {
    engines_.erase(key);
    failures_[key] = status;
    return nullptr;
  }
  status = Status::success();
  return engine.get();
}

void EngineCache::clear() {
  std::lock_guard guard(lock_);
  engines_.clear();
  failures_.clear();
}

// Engines and failures already held stay as they are; an empty creator brings back the real one.
void EngineCache::setCreator(Creator creator) {
  std::lock_guard guard(lock_);
  creator_ = creator ? std::move(creator) : Creator(createEngine);
}

}  // namespace orvelune::ofx
