// What the Setup window's own clickable pieces (rail items, service rows,
// finish cards, the colour swatch) share: a left click that is pressed and
// released on them, or the keyboard's click, activates them; a press does
// not take focus; they redraw when focus comes and goes.
#pragma once

#include <QWidget>
#include <optional>

#include "ov_ui/keys.h"
#include "ov_ui/update.h"

namespace ov_views::shell::setup {

class Clickable : public QWidget {
 public:
  explicit Clickable(QWidget* parent = nullptr);
  ~Clickable() override;

 protected:
  // A mouse click (no source) or the keyboard's.
  virtual void activated(std::optional<ov_ui::ClickSource> source) = 0;

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  ov_ui::Subscription keys_;
  ov_ui::Subscription click_;
  bool pressed_ = false;
};

}  // namespace ov_views::shell::setup
