// The window set while the application shell is not part of the build: one
// plain main window, no commands, no Setup window. Its dumps read the
// window's accessibility tree.
#pragma once

#include <QPointer>
#include <memory>

#include "ov_app/windowed/window_set.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_app {

class PlainWindowSet final : public WindowSet {
 public:
  explicit PlainWindowSet(ov_views::model_host::ModelHost& host) : host_(host) {}
  void install_actions() override {}
  void install_background() override {}
  ov_core::Result<QWidget*, std::string> open_main(const std::optional<std::array<float, 4>>& frame) override;
  QWidget* main_window() const override { return main_.data(); }
  Status open_setup(std::string_view page) override;
  void open_urls(const desktop::UrlBatch& urls) override;
  void reopen() override;
  Status activate_accessibility() override;
  ov_core::Result<nlohmann::json, std::string> text_dump() override;
  ov_core::Result<nlohmann::json, std::string> accessibility_dump() override;

 private:
  ov_views::model_host::ModelHost& host_;
  QPointer<QWidget> main_;
};

// The accessible texts of a window's tree, each with its frame.
nlohmann::json accessible_texts(const nlohmann::json& tree);

}  // namespace ov_app
