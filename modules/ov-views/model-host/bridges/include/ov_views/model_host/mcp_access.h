// The agent bridge's view of the model host.
#pragma once

#include "ov_mcp/bridge/model_host_access.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {

class McpHostAccess final : public ov_mcp::bridge::ModelHostAccess {
 public:
  explicit McpHostAccess(ModelHost& host) : host_(host) {}

  const ov_model::model::Model& model() const override { return host_.model(); }
  std::optional<ov_mcp::bridge::Refusal> dispatch_external(ov_model::Intent intent) override;
  // Never waits: it only queues the task for the UI thread.
  void post(std::function<void()> task) override;

 private:
  ModelHost& host_;
};

}  // namespace ov_views::model_host
