/*
 * Carries an agent's intents to the model host and its tasks to the UI queue. An empty result
 * means the intent was applied; otherwise Busy stays Busy and any other error becomes
 * ShuttingDown.
 */
#include "ov_views/model_host/mcp_access.h"

#include "ov_model/model/model.h"

namespace ov_views::model_host {

std::optional<ov_mcp::bridge::Refusal> McpHostAccess::dispatch_external(ov_model::Intent intent) {
  const auto applied = host_.dispatch_external(std::move(intent));
  if (applied) return std::nullopt;
  return applied.error() == ExternalDispatchError::Busy ? ov_mcp::bridge::Refusal::Busy
                                                         : ov_mcp::bridge::Refusal::ShuttingDown;
}

void McpHostAccess::post(std::function<void()> task) { ov_ui::post(std::move(task)); }

}  // namespace ov_views::model_host
