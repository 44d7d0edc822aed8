// The OSC bridge's view of the model host, and the change events it follows.
#pragma once

#include <memory>

#include "ov_osc/bridge.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {

class OscHostPort final : public ov_osc::bridge::ModelHostPort {
 public:
  explicit OscHostPort(ModelHost& host) : host_(host) {}

  const ov_model::model::Model& model() const override { return host_.model(); }
  ov_core::Result<void, ov_osc::bridge::ExternalDispatchError> dispatch_external(ov_model::Intent intent) override;
  void dispatch_system(ov_model::Intent intent) override;
  // Never waits: it only queues the task for the UI thread.
  void post(std::function<void()> task) override;

 private:
  ModelHost& host_;
};

// Hands every changed aspect to the bridge while the subscription is kept
// and the bridge lives.
ov_ui::Subscription follow_changes(ModelHost& host, std::weak_ptr<ov_osc::bridge::OscController> bridge);

}  // namespace ov_views::model_host
