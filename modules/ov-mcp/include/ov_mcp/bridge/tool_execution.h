// One tool call on the model host, on the UI thread: the problem message
// cleared first, the tool run, a problem it caused answered as its error;
// render_preview asks for the picture and finishes later.
#pragma once

#include "ov_mcp/bridge/model_host_access.h"
#include "ov_mcp/controller/completion.h"
#include "ov_mcp/controller/executor.h"

namespace ov_mcp::bridge {

// The tools' executor over the model host.
class UiExecutor final : public controller::Executor {
 public:
  UiExecutor(ModelHostAccess& host, midi::Control* midi) : host_(host), midi_(midi) {}
  const ov_model::model::Model& model() const override { return host_.model(); }
  std::optional<std::string> dispatch(ov_model::Intent intent) override;
  midi::Control* midi() const override { return midi_; }

 private:
  ModelHostAccess& host_;
  midi::Control* midi_;
};

controller::Completion execute(ModelHostAccess& host, midi::Control* midi, Tool tool, const Json& arguments);

// render_preview's picture size: the width asked for (768 when none), held
// to 128 … 1920, the height from the picture's shape, both rounded; a very
// tall picture keeps its longer side at 1920.
std::pair<std::uint32_t, std::uint32_t> preview_size(std::optional<double> asked, std::uint32_t picture_width,
                                                     std::uint32_t picture_height);

}  // namespace ov_mcp::bridge
