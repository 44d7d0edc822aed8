// The remote bridges running on a real model host: a controller moved on the
// fake MIDI system and a message from the oscsend command each change a
// parameter of the real model, an agent's call sent by curl renders through
// it, and a dialog turns them away. Started together as the windowed
// start-up starts them, the agent server sees the MIDI bridge's clock, and
// the application's quit stops all three.
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "model_host_fixture.h"
#include "ov_midi/fake_midi_system.h"
#include "ov_midi/input.h"
#include "ov_midi_bridge/midi_controller.h"
#include "ov_model/model/model.h"
#include "ov_mcp/bridge/mcp_controller.h"
#include "ov_views/model_host/mcp_access.h"
#include "ov_views/model_host/midi_port.h"
#include "ov_views/model_host/osc_port.h"
#include "ov_views/model_host/remote_controls.h"

namespace ov_views::model_host::testing {
namespace {

namespace midi = ov_midi;

// Drives the bridges on the fixture's model host. The test body acts as the UI thread, so posted
// work runs only while run_until is looping.
class BridgesTest : public ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
  }
  // The bridges' own threads post to the UI thread: this waits in real time.
  bool run_until(const std::function<bool()>& done) {
    // A bridge that never gets there makes the test fail after 20 seconds instead of hanging. With
    // 2 ms of sleep per pass, that is at most about 10,000 passes.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      // Queued tasks run before the check, so a result they produce is seen in the same pass.
      scheduler->run_ready();
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  // Reads the base value, which is not the current look's value.
  double value(std::string_view key) { return model().base_values[ov_model::index(param(key))]; }
  // An agent's tool call sent by curl, answered while the UI thread runs.
  std::string call_agent(std::uint16_t port, const std::string& tool, const std::string& arguments = "{}") {
    // For get_status with the default arguments, params becomes
    // {"name":"get_status","arguments":{}}. The arguments are pasted in as raw JSON, and the body
    // is later put in single quotes for the shell, so neither may contain a single quote.
    const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + tool +
                             R"(","arguments":)" + arguments + "}}";
    const std::string command = "curl -s -X POST -H 'Content-Type: application/json' --data '" + body +
                                "' http://127.0.0.1:" + std::to_string(port) + "/mcp";
    std::string answer;
    std::atomic<bool> done = false;
    // curl blocks until the server answers, and the answer may need work on the UI thread. Running
    // curl here directly would stop that work, so it gets a thread of its own.
    std::thread agent([&] {
      if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> chunk{};
        while (std::fgets(chunk.data(), int(chunk.size()), pipe) != nullptr) answer += chunk.data();
        ::pclose(pipe);
      }
      // Set even if curl could not be started; the loop then ends and the answer is empty.
      done = true;
    });
    run_until([&] { return done.load(); });
    // The answer is read only after the join, when the other thread can no longer be writing to
    // it.
    agent.join();
    return answer;
  }
  // The starter shares the world with the test, so sources set and messages delivered by the test
  // reach the input that the bridge opens.
  static midi::bridge::MidiController::InputStarter fake_input(std::shared_ptr<midi::input::FakeMidiWorld> world) {
    return [world](auto sender, double started) {
      return midi::input::Input::start(std::move(sender), started, midi::input::fake_midi_system(world));
    };
  }
};

TEST_F(BridgesTest, AMidiControllerTurnsAParameterOfTheRealModel) {
  auto world = std::make_shared<midi::input::FakeMidiWorld>();
  world->set_sources({{{"24:0", "24:0"}, "Knobs"}});
  // Bound to controller 74 on channel 0, which is what the bytes 0xB0, 74 below address.
  const midi::binding::Binding knob{{1}, {midi::binding::Kind::Cc, 0, 74}, midi::binding::target::Parameter{"bloom"},
                                    midi::encoding::Encoding::RelativeSigned};
  ASSERT_TRUE(midi::bridge::MidiController::save(*prefs, std::vector{knob}));

  // Declared before the bridge, so it is destroyed after it.
  MidiHostPort port(*model_host);
  auto bridge = midi::bridge::MidiController::start(port, prefs, fake_input(world));
  // A message delivered before the bridge has connected to the source would have no input to
  // arrive at.
  ASSERT_TRUE(run_until([&] { return !world->connected().empty(); }));

  const double before = value("bloom");
  ASSERT_TRUE(world->deliver("24:0", {0xB0, 74, 10}));
  // Only a rise is asked for, so the test does not depend on the step size of the relative
  // encoding.
  ASSERT_TRUE(run_until([&] { return value("bloom") > before; })) << bridge->state().status.value_or("");

  // Under a dialog the turn is refused and the model keeps its value.
  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, modal::Dialog{}));
  const double turned = value("bloom");
  // An unchanged value proves nothing until the second message has been handled. The wait below
  // watches the last message change first, and the data byte is 11 instead of 10 so that the two
  // messages differ.
  const auto shown = bridge->state().controller.last_message;
  ASSERT_TRUE(world->deliver("24:0", {0xB0, 74, 11}));
  ASSERT_TRUE(run_until([&] { return bridge->state().controller.last_message != shown; }));
  EXPECT_EQ(value("bloom"), turned);
  bridge->shutdown();
}

TEST_F(BridgesTest, AnOscMessageFromOscsendSetsAParameterOfTheRealModel) {
  if (std::system("command -v oscsend >/dev/null 2>&1") != 0) GTEST_SKIP() << "liblo-tools is not installed";
  auto access = std::make_shared<OscHostPort>(*model_host);
  // Port 0 lets the system choose a free one; the real number is read from the listening status
  // below.
  auto bridge = ov_osc::bridge::OscController::start(access, prefs, ov_osc::bridge::OscSettings::test(0, std::nullopt));
  // Must be kept in a variable: dropping the subscription would end the following.
  const auto follow = follow_changes(*model_host, bridge);
  std::uint16_t port = 0;
  ASSERT_TRUE(run_until([&] {
    // The status can still be empty in the first passes, so it is checked before its state is
    // looked at.
    const auto& status = bridge->status();
    const auto* listening = status ? std::get_if<ov_osc::server::state::Listening>(&*status) : nullptr;
    if (listening) port = listening->port;
    return listening != nullptr;
  }));

  const std::string send = "oscsend 127.0.0.1 " + std::to_string(port) + " /orvelune/param/intensity f 0.25";
  // Unlike curl, oscsend does not wait for a reply, so it can run on this thread; the message is
  // handled in the loop that follows.
  ASSERT_EQ(std::system(send.c_str()), 0);
  // 0.25 is exact in both float and double, so comparing with == holds.
  ASSERT_TRUE(run_until([&] { return value("intensity") == 0.25; }));
  EXPECT_FALSE(bridge->last_message().empty());
  bridge->quit();
}

TEST_F(BridgesTest, AnAgentsCallFromCurlRendersThroughTheHostUnlessADialogIsUp) {
  if (std::system("command -v curl >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
  // No MIDI clock control is given, as this test runs the agent server alone.
  auto bridge = ov_mcp::bridge::McpController::start(std::make_shared<McpHostAccess>(*model_host), prefs, 0, nullptr);
  // Checked without waiting: the server is expected to be listening by the time start returns.
  ASSERT_EQ(bridge->status().kind, ov_mcp::bridge::ServerStatus::Kind::Listening) << bridge->status().message;
  const auto call = [&](const std::string& tool) { return call_agent(bridge->status().port, tool); };
  model().media = {ov_host::MediaKind::Still, 64, 48, false, 0, 0, 1};

  const std::string rendered = call("render_preview");
  // The count on the fake host shows that the call got as far as rendering, which the answer's
  // text alone would not.
  EXPECT_EQ(host->count("render_current_frame"), 1u) << rendered;
  EXPECT_EQ(rendered.find("busy"), std::string::npos) << rendered;

  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, modal::Dialog{}));
  EXPECT_NE(call("render_preview").find("Orvelune is busy with a dialog. Dismiss it and try again."),
            std::string::npos);
  // The dialog's claim is still in place, so the changed answer shows that shutting down takes
  // precedence over being busy.
  model_host->shutdown();
  EXPECT_NE(call("render_preview").find("Orvelune is shutting down."), std::string::npos);
  // Still the one render from the first call: neither refused call reached the host.
  EXPECT_EQ(host->count("render_current_frame"), 1u);
  bridge->shutdown();
}

TEST_F(BridgesTest, StartedTogetherTheAgentSeesTheMidiClockAndTheQuitStopsAllThree) {
  if (std::system("command -v curl >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
  auto world = std::make_shared<midi::input::FakeMidiWorld>();
  world->set_sources({{{"24:0", "24:0"}, "Knobs"}});
  RemoteServices services;
  services.midi_input = fake_input(world);
  // OSC and the agent server both get test port 0, and OSC gets no feedback port.
  auto controls = RemoteControls::start(*model_host, prefs, {0, std::nullopt, 0}, std::move(services));
  // Used again after the quit, where it must turn false.
  const auto osc_listening = [&] {
    const auto& status = controls->osc().status();
    return status && std::holds_alternative<ov_osc::server::state::Listening>(*status);
  };
  ASSERT_TRUE(run_until([&] { return !world->connected().empty() && osc_listening(); }));
  // This reference stays valid after the quit, because the bridges are freed only when controls is
  // reset.
  const auto& agents = controls->agents();
  ASSERT_EQ(agents.status().kind, ov_mcp::bridge::ServerStatus::Kind::Listening) << agents.status().message;
  EXPECT_TRUE(controls->osc().settings().loopback_only);

  // The agent reads the MIDI bridge's sources and chooses one to follow.
  ASSERT_NE(call_agent(agents.status().port, "get_status").find("Knobs"), std::string::npos);
  // The source is chosen by its name, while the checks below expect its identity to be stored.
  const std::string chosen =
      call_agent(agents.status().port, "set_modulator", R"({"slot":1,"midi_clock_source":"Knobs"})");
  EXPECT_EQ(chosen.find(R"("isError":true)"), std::string::npos) << chosen;
  const auto& sources = controls->midi().state().sources;
  ASSERT_EQ(sources.size(), 1u);
  // The choice must show in two places: the saved preference, held as a 64-bit integer, and the
  // clock that the running bridge follows.
  EXPECT_EQ(prefs->values.at(ov_prefs::Key::midiClockSource), pv(std::int64_t{sources[0].identity}));
  EXPECT_EQ(controls->midi().state().controller.clock.selected, sources[0].identity);

  // The application quits: the host and the three bridges stop.
  QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  QCoreApplication::exec();
  EXPECT_TRUE(model_host->shut_down());
  EXPECT_EQ(agents.status().kind, ov_mcp::bridge::ServerStatus::Kind::Stopped);
  EXPECT_FALSE(osc_listening());
  EXPECT_TRUE(world->connected().empty());
  // Destroyed while the fixture's host still exists; the destructor's own quit returns at once
  // because the signal has already done the work.
  controls.reset();
}

}  // namespace
}  // namespace ov_views::model_host::testing
