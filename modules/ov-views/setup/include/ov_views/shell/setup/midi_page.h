// The MIDI page: the connected MIDI inputs, whether program change selects
// looks, and the mappings, each with how a knob is read and a key that
// removes it; Learn switches learn mode and shows the deck, where mappings
// are made. Everything comes from the MIDI bridge and every change goes
// through it; without one the page says the service is unavailable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ov_core/result.h"
#include "ov_prefs/value.h"
#include "ov_ui/update.h"
#include "ov_views/shell/setup/setup_window.h"

namespace ov_midi::bridge {
class MidiController;
}
namespace ov_views::shell::setup::kit {
class Stack;
}

namespace ov_views::shell::setup::midi_page {

class MidiPage final : public PageView {
 public:
  // Finds the bridge in the application's services; `show_deck` brings the
  // deck window forward for learning.
  MidiPage(ModelHost& host, std::function<void()> show_deck, QWidget* parent = nullptr);
  ~MidiPage() override;

  void render() override;

  const std::optional<std::string>& error() const { return error_; }
  bool confirm_clear() const { return confirm_clear_; }

 private:
  // MIDI could not start and nothing has been found since.
  bool midi_closed() const;
  void controllers(kit::Stack& column, bool dark);
  void mappings(kit::Stack& column, bool dark);
  // Keeps the outcome of an edit: its failure shows until the next edit.
  void edited(const ov_core::Result<void, ov_prefs::PrefError>& result);

  ModelHost& host_;
  std::function<void()> show_deck_;
  std::shared_ptr<ov_midi::bridge::MidiController> controller_;
  std::shared_ptr<void> observation_;
  std::optional<std::string> error_;
  bool confirm_clear_ = false;
  kit::Stack* column_;
  ov_ui::RenderRequest render_;
};

}  // namespace ov_views::shell::setup::midi_page
