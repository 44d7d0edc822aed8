// Switching MIDI learn mode and what several views share about the remote
// controls: the header's MIDI key, the application-wide toggle, the learn
// instruction, the OSC lamp, and reaching the application's windows.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/deck/font.h"
#include "ov_ui/update.h"

namespace ov_ui::deck::keys {
class Key;
}
namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell {
class ApplicationWindows;
}

namespace ov_views::shell::midi_ui {

// Flips learn mode: through the MIDI bridge when there is one (it clears
// the learn target and tells the model), else through the model alone.
void toggle_learn(model_host::ModelHost& host);

// The application-wide ToggleMidiLearn: it works from every window. Once,
// at start-up; it never keeps the host alive.
void install_actions(const std::shared_ptr<model_host::ModelHost>& host);

// What the user does next in learn mode.
std::string instruction(const std::optional<std::string>& label, bool has_source);

struct OscLamp {
  std::uint8_t on = 0;
  bool flash = false;  // a message came less than half a second ago
  bool operator==(const OscLamp&) const = default;
};
OscLamp osc_lamp_state();

std::weak_ptr<ApplicationWindows> window_manager();
// Brings the main deck window forward; nothing when it is gone.
void show_main();

// The header's "MIDI" key, lit while learn mode is on.
class MidiButton : public QWidget {
 public:
  MidiButton(model_host::ModelHost& host, QWidget* parent = nullptr);
  void render();

 private:
  model_host::ModelHost& host_;
  ov_ui::deck::keys::Key* key_;
  std::vector<ov_ui::Subscription> subscriptions_;
  std::shared_ptr<void> midi_observation_;
  std::optional<bool> shown_lit_;
  std::optional<ov_ui::deck::Finish> shown_finish_;
};

}  // namespace ov_views::shell::midi_ui
