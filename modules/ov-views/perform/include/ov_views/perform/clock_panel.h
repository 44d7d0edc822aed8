// The clock panel (tempo entry, beat dots, tempo source, status and the tap,
// scale, nudge and restart keys) and the dock's tempo readout.
#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "ov_ui/update.h"

namespace ov_ui::deck {
class DeckText;
class EditGroup;
namespace keys {
class Key;
}
namespace lights {
class Led;
class VfdText;
}  // namespace lights
}  // namespace ov_ui::deck
namespace ov_ui::numeric_entry {
class NumericEntry;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::perform::clock {

// "perform/clock-panel".
class ClockPanel final : public QWidget {
 public:
  explicit ClockPanel(std::shared_ptr<model_host::ModelHost> host, QWidget* parent = nullptr);
  ~ClockPanel() override;
  void render();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Parts;
  std::shared_ptr<model_host::ModelHost> host_;
  std::shared_ptr<ov_ui::deck::EditGroup> edit_group_;
  std::unique_ptr<Parts> parts_;
  ov_ui::Subscription subscription_;
};

// "perform/clock": the tempo, "BPM" and four beat lamps on glass.
class TempoReadout final : public QWidget {
 public:
  struct Props {
    double bpm = 120;
    int beat = 0;
    bool open = false;
    std::function<void()> on_press;
  };
  explicit TempoReadout(QWidget* parent = nullptr);
  ~TempoReadout() override;
  void set(Props props);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Props props_;
  ov_ui::deck::lights::VfdText* tempo_;
  ov_ui::deck::lights::Led* leds_[4];
  ov_ui::Subscription click_;
  std::optional<std::pair<bool, bool>> frame_rendered_;  // open and focus shown, as last rendered
};

}  // namespace ov_views::shell::perform::clock
