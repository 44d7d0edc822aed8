// The hint panel: a frameless tool-tip window that never takes focus or
// input, is hidden from accessibility (the hint's text already belongs to
// its control), and hides on any click, key or scroll in the application.
#pragma once

#include <ov_platform/services.h>

#include <memory>

namespace ov_platform {

class QtHintPanel final : public HintPanelPlatform {
 public:
  QtHintPanel();
  ~QtHintPanel() override;
  QtHintPanel(const QtHintPanel&) = delete;
  QtHintPanel& operator=(const QtHintPanel&) = delete;

  void configure(QWidget* host) override;
  std::optional<std::pair<Rect, Rect>> anchor_on_screen(QWidget* window, Rect rect) const override;
  void show(Rect frame) override;
  void hide() override;
  bool is_visible() const override;

  // Whether the application filter that hides the shown panel is installed.
  bool watching_input() const;

 private:
  class Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace ov_platform
