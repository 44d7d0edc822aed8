// A focusable, clickable row around one piece of content that runs one
// callback when activated: a plain row (an OSC address that a click copies)
// or a disclosure row that shows and flips its owner's expanded state. On a
// disclosure row Enter does nothing, so that it cannot flip by accident.
// Render it under its id; the caller renders the content into content().
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/update.h"
#include "ov_views/shell/setup/clickable.h"

namespace ov_views::shell::setup::kit {
class Stack;
}

namespace ov_views::shell::midi_ui::service_row {

class ServiceRow final : public setup::Clickable {
 public:
  struct Props {
    std::string label;
    std::function<void()> on_activate;
    // None: a plain row; else a disclosure row, expanded or not.
    std::optional<bool> expanded;
  };

  explicit ServiceRow(QWidget* parent = nullptr);
  ~ServiceRow() override;
  void set(Props props);
  setup::kit::Stack& content() { return *content_; }

 protected:
  void activated(std::optional<ov_ui::ClickSource> source) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void activate();

  Props props_;
  setup::kit::Stack* content_;
  std::vector<ov_ui::Subscription> actions_;
};

}  // namespace ov_views::shell::midi_ui::service_row
