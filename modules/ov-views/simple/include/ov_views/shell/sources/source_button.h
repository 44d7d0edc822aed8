// The "Input" key's state and the actions of the source picker behind it:
// which picture it chooses for, whether it is open, the window rows shown;
// starting and stopping live sources, files through the open panel, and the
// Record Output key. Intents are dropped while a dialog is up; the picker
// still closes. SourceButtonView draws it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_host/live_records.h"
#include "ov_ui/deck/key_rules.h"
#include "ov_views/shell/sources/source_rules.h"

class QWidget;

namespace ov_model {
struct Intent;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::sources {

// The open panel's answer: none when cancelled or failed, else the chosen
// paths (files only, one at most).
using OpenAnswer = std::optional<std::vector<std::string>>;
// Shows the platform's open panel with `prompt` and returns at once;
// `answered` runs later on the UI thread, at most once.
using OpenPanel = std::function<void(QWidget* window, const std::string& prompt,
                                     std::function<void(OpenAnswer)> answered)>;
// The file dialog of the platform.
OpenPanel platform_open_panel();

class SourceButton : public std::enable_shared_from_this<SourceButton> {
 public:
  using Dispatch = std::function<void(ov_model::Intent)>;

  // `dispatch` stands in for the model host's in tests.
  static std::shared_ptr<SourceButton> create(std::shared_ptr<model_host::ModelHost> model_host,
                                              OpenPanel open_panel, Dispatch dispatch = {});

  bool open() const { return open_; }
  LiveSlot slot() const { return slot_; }
  bool windows_expanded() const { return windows_expanded_; }
  const model_host::ModelHost& model_host() const { return *model_host_; }

  void set_redraw(std::function<void()> redraw) { redraw_ = std::move(redraw); }

  // Opens the picker for `slot` and starts looking for live sources.
  void present(LiveSlot slot);
  // The "Input" key: opens for the main picture, or closes.
  void press_input();
  void dismissed();
  void choose(const ov_host::LiveSource& source);
  void request_screens();
  void toggle_windows();
  void stop();
  // Closes the picker and asks for a file; `window` owns the panel.
  void open_file(QWidget* window);
  // The open panel's answer for `slot`.
  void file_chosen(const OpenAnswer& answer, LiveSlot slot);
  // Opens the system's screen-recording privacy settings.
  void open_screen_settings();

  // The Record Output key, drawn while `recording` was the state.
  void press_record(bool recording);
  // A monitor key's feedback as its control sound.
  void feedback(ov_ui::deck::keys::KeyFeedback feedback);

 private:
  SourceButton(std::shared_ptr<model_host::ModelHost> model_host, OpenPanel open_panel, Dispatch dispatch);
  void send(ov_model::Intent intent);
  void redraw();

  std::shared_ptr<model_host::ModelHost> model_host_;
  OpenPanel open_panel_;
  Dispatch dispatch_;
  std::function<void()> redraw_;
  bool open_ = false;
  LiveSlot slot_ = LiveSlot::A;
  bool windows_expanded_ = false;
};

// The key feedback shared by the monitor's keys: the key's sound, unless a
// dialog is up or the host is going away.
void feedback(model_host::ModelHost& model_host, ov_ui::deck::keys::KeyFeedback feedback);

}  // namespace ov_views::shell::sources
