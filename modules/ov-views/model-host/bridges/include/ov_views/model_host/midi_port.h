// The MIDI bridge's view of the model host. Made by the windowed start-up
// before the bridge and kept until after it.
#pragma once

#include "ov_midi_bridge/model_host_port.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {

// Keeps only a reference to the host, so each call sees the host's state at that moment and the
// host must outlive the port.
class MidiHostPort final : public ov_midi::bridge::ModelHostPort {
 public:
  explicit MidiHostPort(ModelHost& host) : host_(host) {}

  void dispatch_system(ov_model::Intent intent) override;
  ov_core::Result<void, ov_midi::bridge::ExternalDispatchError> dispatch_external(ov_model::Intent intent) override;
  bool modal_up() const override { return host_.modal_up(); }
  const ov_host::core::Core& core() const override { return host_.core(); }
  double base_value(ov_schema::ParamId id) const override;
  double look_value(ov_schema::ParamId id) const override;
  // The index is bounds-checked by at() on the model's macros, whereas the two parameter readers
  // above index their arrays directly.
  double macro_amount(std::size_t index) const override;
  ov_midi::bridge::PerformSettings perform_settings() const override;
  std::vector<std::string> look_names() const override;
  bool midi_learning() const override;
  // The observer runs on every model event and is not told which. The handle owns the host's
  // subscription, so keep it for as long as the observer should be called.
  std::unique_ptr<ov_midi::bridge::Registration> subscribe(std::function<void()> observer) override;
  const ov_host::Clock& clock() const override { return host_.clock(); }
  void post(std::function<void()> task) override;
  // The returned handle owns the pending UI task.
  std::unique_ptr<ov_midi::bridge::Registration> after(std::chrono::nanoseconds delay,
                                                       std::function<void()> task) override;

 private:
  ModelHost& host_;
};

}  // namespace ov_views::model_host
