/*
 * An in-memory MidiSystem whose sources, failures and incoming bytes are set through a shared
 * FakeMidiWorld. Connecting stores the delivery callback in the world under the endpoint's key,
 * deliver calls it, and destroying the connection removes it. The system and its connections share
 * ownership of the world, so it outlives them, and one mutex in the world guards its state.
 */
#include "ov_midi/fake_midi_system.h"

namespace ov_midi::input {

class FakeConnection final : public Connection {
 public:
  FakeConnection(std::shared_ptr<FakeMidiWorld> world, std::string key)
      : world_(std::move(world)), key_(std::move(key)) {}
  // Destruction is what unregisters the delivery; after it, deliver returns false for this key.
  ~FakeConnection() override {
    std::lock_guard lock(world_->mutex_);
    world_->connections_.erase(key_);
  }

 private:
  std::shared_ptr<FakeMidiWorld> world_;
  std::string key_;
};

class FakeMidiSystem final : public MidiSystem {
 public:
  explicit FakeMidiSystem(std::shared_ptr<FakeMidiWorld> world) : world_(std::move(world)) {}

  bool open_discovery() override {
    std::lock_guard lock(world_->mutex_);
    return !world_->discovery_fails_;
  }

  std::string why_closed() const override {
    std::lock_guard lock(world_->mutex_);
    return world_->discovery_failure_;
  }

  std::vector<Endpoint> sources() override {
    std::lock_guard lock(world_->mutex_);
    std::vector<Endpoint> endpoints;
    for (const auto& source : world_->sources_) endpoints.push_back(source.endpoint);
    return endpoints;
  }

  std::optional<std::string> display_name(const Endpoint& endpoint) override {
    std::lock_guard lock(world_->mutex_);
    for (const auto& source : world_->sources_) {
      if (source.endpoint.key == endpoint.key) return source.name;
    }
    // No source has this key, as when the list was replaced after the endpoint was read.
    return std::nullopt;
  }

  ov_core::Result<std::unique_ptr<Connection>, ConnectFailure> connect(const Endpoint& endpoint,
                                                                       Delivery delivery) override {
    std::lock_guard lock(world_->mutex_);
    // Checked before anything is stored, so a refused connect leaves no entry for deliver or
    // connected to find.
    if (const auto failure = world_->connect_failures_.find(endpoint.key); failure != world_->connect_failures_.end())
      return ov_core::err(failure->second);
    // Connecting a key again replaces the earlier delivery.
    world_->connections_[endpoint.key] = std::move(delivery);
    return std::unique_ptr<Connection>(std::make_unique<FakeConnection>(world_, endpoint.key));
  }

 private:
  std::shared_ptr<FakeMidiWorld> world_;
};

void FakeMidiWorld::set_sources(std::vector<FakeSource> sources) {
  std::lock_guard lock(mutex_);
  sources_ = std::move(sources);
}

void FakeMidiWorld::set_discovery_fails(bool fails, std::string why) {
  std::lock_guard lock(mutex_);
  discovery_fails_ = fails;
  discovery_failure_ = std::move(why);
}

void FakeMidiWorld::set_connect_failure(const std::string& key, std::optional<ConnectFailure> failure) {
  std::lock_guard lock(mutex_);
  // An empty failure lifts the one set before, so the next connect for this key succeeds.
  if (failure) connect_failures_[key] = *failure;
  else connect_failures_.erase(key);
}

bool FakeMidiWorld::deliver(const std::string& key, const std::vector<std::uint8_t>& bytes,
                            std::uint64_t timestamp_us) {
  std::lock_guard lock(mutex_);
  const auto found = connections_.find(key);
  if (found == connections_.end()) return false;
  // The callback runs with the mutex held, so another thread destroying the connection waits until
  // the delivery has returned.
  found->second(bytes, timestamp_us);
  return true;
}

std::vector<std::string> FakeMidiWorld::connected() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& entry : connections_) keys.push_back(entry.first);
  return keys;
}

std::unique_ptr<MidiSystem> fake_midi_system(std::shared_ptr<FakeMidiWorld> world) {
  return std::make_unique<FakeMidiSystem>(std::move(world));
}

}  // namespace ov_midi::input
