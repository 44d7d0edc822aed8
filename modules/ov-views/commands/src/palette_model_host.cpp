#include "ov_model/model/intent.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/command_palette/command_palette.h"

namespace ov_views::shell::command_palette {
namespace {

class ModelHostPalette final : public PaletteHost {
 public:
  explicit ModelHostPalette(model_host::ModelHost& host) : host_(host) {}
  const ov_model::model::Model& model() const override { return host_.model(); }
  void dispatch(ov_model::Intent intent) override { (void)host_.dispatch_system(std::move(intent)); }
  void detent() override {
    if (host_.modal_up()) return;
    host_.play_control_feedback(4);
  }
  ov_ui::Subscription subscribe(std::function<void()> changed) override {
    return host_.subscribe([changed = std::move(changed)](const model_host::ModelEvent&) { changed(); });
  }

 private:
  model_host::ModelHost& host_;
};

}  // namespace

std::shared_ptr<PaletteHost> palette_host(model_host::ModelHost& host) {
  return std::make_shared<ModelHostPalette>(host);
}

}  // namespace ov_views::shell::command_palette
