// The strip the deck shows while MIDI learn mode is on: what to do next,
// what the MIDI input is doing, and the ways out (copy the OSC address of
// the control being learned, the mappings in Setup, Done).
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

namespace ov_midi::bridge {
class MidiController;
}
namespace ov_ui::deck {
class DeckText;
namespace lights {
class Led;
class TextReadout;
}  // namespace lights
namespace keys {
class Key;
}
}  // namespace ov_ui::deck
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::midi_ui {

// The lamp at `wall` seconds since 1970: steady without a learn target,
// else 0.4 s on and 0.4 s off.
bool banner_lamp_lit(bool has_target, double wall);
// A message this recent lights the status readout.
inline constexpr double kActivityWindow = 1.5;

class MidiBanner : public QWidget {
 public:
  explicit MidiBanner(model_host::ModelHost& host, QWidget* parent = nullptr);
  void render();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  model_host::ModelHost& host_;
  std::weak_ptr<ov_midi::bridge::MidiController> midi_;
  std::shared_ptr<void> observation_;
  std::vector<ov_ui::Subscription> subscriptions_;
  ov_ui::Task ticker_;
  ov_ui::deck::lights::Led* lamp_ = nullptr;
  ov_ui::deck::DeckText* title_ = nullptr;
  ov_ui::deck::DeckText* instruction_ = nullptr;
  ov_ui::deck::lights::TextReadout* status_ = nullptr;
  ov_ui::deck::keys::Key* copy_ = nullptr;
  ov_ui::deck::keys::Key* mappings_ = nullptr;
  ov_ui::deck::keys::Key* done_ = nullptr;
};

}  // namespace ov_views::shell::midi_ui
