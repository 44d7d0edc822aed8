// The remote controls of the windowed application: the MIDI bridge, the
// agent server's bridge and the OSC bridge, each on the model host through
// its adapter. The windowed start-up makes them once the host exists, keeps
// them and releases them before the host; the application's quit stops them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ov_midi_bridge/midi_controller.h"
#include "ov_osc/bridge.h"
#include "ov_prefs/prefs.h"
#include "ov_views/model_host/midi_port.h"
#include "ov_views/model_host/osc_port.h"

namespace ov_mcp::bridge {
class McpController;
}

namespace ov_views::model_host {

// The test launch options that replace the bridges' preferences.
struct RemoteLaunch {
  std::optional<std::uint16_t> osc_test;
  std::optional<std::uint16_t> osc_test_feedback;  // without osc_test it changes nothing
  std::optional<std::uint16_t> mcp_test;
};

// The system's services the bridges use; tests replace them.
struct RemoteServices {
  ov_midi::bridge::MidiController::InputStarter midi_input = ov_midi::bridge::MidiController::alsa_input();
  ov_osc::bridge::Options osc;
};

class RemoteControls {
 public:

  // The MIDI bridge first: the agent server reads and chooses its clock
  // source. A bridge that cannot start shows why in its status; the others
  // start all the same.
  static std::unique_ptr<RemoteControls> start(ModelHost& host, std::shared_ptr<ov_prefs::Prefs> prefs,
                                               const RemoteLaunch& launch, RemoteServices services = {});
  // Quits first.
  ~RemoteControls();
  RemoteControls(const RemoteControls&) = delete;
  RemoteControls& operator=(const RemoteControls&) = delete;

  // What the application's quit does: the agent server stops, then OSC,
  // then MIDI (which gives back a held glitch). Once; later calls return.
  void quit();

  ov_midi::bridge::MidiController& midi() const { return *midi_; }
  ov_osc::bridge::OscController& osc() const { return *osc_; }
  ov_mcp::bridge::McpController& agents() const { return *agents_; }

 private:
  struct QuitLink;

  RemoteControls() = default;

  // The ports outlive the bridges that hold them.
  std::unique_ptr<MidiHostPort> midi_port_;
  std::shared_ptr<OscHostPort> osc_port_;
  std::shared_ptr<ov_midi::bridge::MidiController> midi_;
  std::shared_ptr<ov_mcp::bridge::McpController> agents_;
  std::shared_ptr<ov_osc::bridge::OscController> osc_;
  ov_ui::Subscription osc_changes_;
  std::unique_ptr<QuitLink> quit_link_;
  bool quit_ = false;
};

}  // namespace ov_views::model_host
