/*
 * Starts the three bridges on one model host, joins the agent server to the MIDI clock, and stops
 * them all on the application's quit or on destruction, whichever comes first. Stopping does not
 * free the bridges, so their status can still be read until the object is destroyed.
 */
#include "ov_views/model_host/remote_controls.h"

#include <QCoreApplication>

#include "ov_mcp/bridge/mcp_controller.h"
#include "ov_mcp/midi.h"
#include "ov_views/model_host/mcp_access.h"

namespace ov_views::model_host {
namespace {

// The MIDI bridge's clock source as the agent server reads and chooses it.
class AgentMidiClock final : public ov_mcp::midi::Control {
 public:
  explicit AgentMidiClock(std::shared_ptr<ov_midi::bridge::MidiControl> control) : control_(std::move(control)) {}

  ov_mcp::midi::Snapshot snapshot() const override {
    const auto taken = control_->snapshot();
    // The source list starts empty and is filled by the loop below.
    ov_mcp::midi::Snapshot snapshot{{}, taken.tempo, static_cast<std::int32_t>(taken.selected), taken.receiving};
    for (const auto& source : taken.sources) snapshot.sources.push_back({source.name, source.identity});
    return snapshot;
  }
  std::optional<std::string> select_source(std::int32_t id) override {
    // The conversion keeps the bits: an id of -1 reaches the control as 4294967295.
    auto chosen = control_->select_source(static_cast<std::uint32_t>(id));
    if (chosen) return std::nullopt;
    return chosen.error();
  }

 private:
  std::shared_ptr<ov_midi::bridge::MidiControl> control_;
};

}  // namespace

// Ties the quit signal's connection to a lifetime. Without an application the connection stays
// default-made, and disconnecting it does nothing.
struct RemoteControls::QuitLink {
  QMetaObject::Connection connection;
  ~QuitLink() { QObject::disconnect(connection); }
};

std::unique_ptr<RemoteControls> RemoteControls::start(ModelHost& host, std::shared_ptr<ov_prefs::Prefs> prefs,
                                                      const RemoteLaunch& launch, RemoteServices services) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<RemoteControls> self(new RemoteControls);
  self->midi_port_ = std::make_unique<MidiHostPort>(host);
  self->midi_ = ov_midi::bridge::MidiController::start(*self->midi_port_, prefs, std::move(services.midi_input));

  self->agents_ = ov_mcp::bridge::McpController::start(std::make_shared<McpHostAccess>(host), prefs, launch.mcp_test,
                                                       std::make_shared<AgentMidiClock>(self->midi_->control()));

  std::optional<ov_osc::bridge::OscSettings> osc_test;
  // A port of 0 still counts as given, because the optional is tested and not the number.
  if (launch.osc_test) osc_test = ov_osc::bridge::OscSettings::test(*launch.osc_test, launch.osc_test_feedback);
  self->osc_port_ = std::make_shared<OscHostPort>(host);
  self->osc_ = ov_osc::bridge::OscController::start(self->osc_port_, std::move(prefs), osc_test, std::move(services.osc));
  // Needs osc_ to be set already, since only a weak pointer to it is kept.
  self->osc_changes_ = follow_changes(host, self->osc_);

  self->quit_link_ = std::make_unique<QuitLink>();
  if (auto* app = QCoreApplication::instance())
    self->quit_link_->connection =
        QObject::connect(app, &QCoreApplication::aboutToQuit, [controls = self.get()] { controls->quit(); });
  return self;
}

RemoteControls::~RemoteControls() {
  // The signal's handler holds a raw pointer to this object, so the link is cut before anything
  // else goes.
  quit_link_.reset();
  quit();
}

void RemoteControls::quit() {
  if (quit_) return;
  // Set before the shutdowns, so a call made during them returns at once.
  quit_ = true;
  agents_->shutdown();
  // Cancelled first, so that no model change is handed to a bridge that is quitting.
  osc_changes_.cancel();
  osc_->quit();
  midi_->shutdown();
}

}  // namespace ov_views::model_host
