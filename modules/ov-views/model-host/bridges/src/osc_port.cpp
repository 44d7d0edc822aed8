/*
 * Passes the OSC bridge's intents and tasks to the model host, and the host's change events back
 * to the bridge. Refusals are translated into the bridge's own error type.
 */
#include "ov_views/model_host/osc_port.h"

#include "ov_model/model/model.h"

namespace ov_views::model_host {

ov_core::Result<void, ov_osc::bridge::ExternalDispatchError> OscHostPort::dispatch_external(ov_model::Intent intent) {
  using Refusal = ov_osc::bridge::ExternalDispatchError;
  const auto applied = host_.dispatch_external(std::move(intent));
  if (applied) return {};
  return ov_core::err(applied.error() == ExternalDispatchError::Busy ? Refusal::Busy : Refusal::ShuttingDown);
}

void OscHostPort::dispatch_system(ov_model::Intent intent) { host_.dispatch_system(std::move(intent)); }

void OscHostPort::post(std::function<void()> task) { ov_ui::post(std::move(task)); }

ov_ui::Subscription follow_changes(ModelHost& host, std::weak_ptr<ov_osc::bridge::OscController> bridge) {
  return host.subscribe([bridge = std::move(bridge)](const ModelEvent& e) {
    // Other kinds of model event are dropped here.
    const auto* changed = std::get_if<event::Changed>(&e);
    if (!changed) return;
    // The subscription holds the bridge weakly, so it does not keep it alive; lock() then holds it
    // for the length of this call.
    if (const auto live = bridge.lock()) live->model_changed(changed->bit);
  });
}

}  // namespace ov_views::model_host
