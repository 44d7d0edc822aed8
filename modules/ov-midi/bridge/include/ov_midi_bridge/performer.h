// The model as the mapping controller reads it, and the executor through
// which the bridge's intents reach the model host.
#pragma once

#include "ov_midi/controller.h"
#include "ov_midi_bridge/model_host_port.h"

namespace ov_midi::model {

class Executor {
 public:
  virtual ~Executor() = default;
  virtual void dispatch(ov_model::Intent intent) = 0;
};

class Performer final : public controller::Performer {
 public:
  explicit Performer(const bridge::ModelHostPort& host) : host_(host) {}

  double base_value(std::string_view key) const override;
  std::optional<ov_host::core::ParamDesc> descriptor(std::string_view key) const override;
  // The macro's index, which addresses its amount; the core lists the
  // macros in an order of its own.
  std::optional<std::size_t> macro_index(std::string_view key) const override;

 private:
  const bridge::ModelHostPort& host_;
};

}  // namespace ov_midi::model

namespace ov_midi::bridge {

// Every intent of a message goes through it; refusals are dropped, and the
// bridge remembers a glitch hold the host accepted.
class UiExecutor final : public model::Executor {
 public:
  UiExecutor(ModelHostPort& host, bool& glitch_held) : host_(host), glitch_held_(glitch_held) {}
  void dispatch(ov_model::Intent intent) override;

 private:
  ModelHostPort& host_;
  bool& glitch_held_;
};

}  // namespace ov_midi::bridge
