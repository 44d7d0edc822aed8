// The four output switches with their status lines and the link to the
// outputs' setup, and the frame-sharing lamp of the monitor's status strip.
// Each reads the model's output state and the host on every render; the
// switches redraw only when what they show changed.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ov_ui/deck/font.h"
#include "ov_ui/update.h"
#include "ov_views/shell/sources/source_rules.h"

namespace ov_ui::deck {
class DeckText;
namespace keys {
class Key;
class ToggleKey;
}
namespace lights {
class VfdText;
}
}  // namespace ov_ui::deck
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::outputs {

// "output/switches".
class OutputSwitches final : public QWidget {
 public:
  explicit OutputSwitches(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent = nullptr);
  void render();
  // How often the switches have been drawn.
  std::size_t draws() const { return draws_; }

 private:
  struct Row {
    ov_ui::deck::keys::ToggleKey* key;
    ov_ui::deck::DeckText* caption;
    ov_ui::deck::lights::VfdText* status;
  };
  std::shared_ptr<model_host::ModelHost> model_host_;
  std::vector<Row> rows_;
  ov_ui::deck::keys::Key* setup_;
  ov_ui::Subscription subscription_;
  std::optional<std::pair<ov_ui::deck::Finish, std::vector<SwitchEntry>>> drawn_;
  std::size_t draws_ = 0;
};

// "monitor/output-lamps" around "output/lamp/SYPHON".
class OutputLamps final : public QWidget {
 public:
  explicit OutputLamps(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent = nullptr);
  void render();

 private:
  std::shared_ptr<model_host::ModelHost> model_host_;
  QWidget* lamp_;
  ov_ui::deck::lights::VfdText* name_;
  ov_ui::Subscription subscription_;
};

}  // namespace ov_views::shell::outputs
