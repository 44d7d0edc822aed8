// A model host with a real MIDI bridge whose input is a MIDI system held in
// memory, on the offscreen platform, time driven by hand.
#pragma once

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "model_host_fixture.h"
#include "ov_midi/fake_midi_system.h"
#include "ov_midi/input.h"
#include "ov_midi_bridge/midi_controller.h"
#include "ov_model/model/intent.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/model_host/midi_port.h"
#include "ov_views/shell/services.h"

namespace ov_views::shell::midi_ui::testing {

namespace binding = ov_midi::binding;

class LearnTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    static const bool fonts = [] {
      (void)ov_ui::deck::register_fonts();
      return true;
    }();
    (void)fonts;
    ov_ui_testing::kit();
    ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
    make();
    ov_ui::update([&] { model_host->dispatch_system(ov_model::intent::PickLook{"Clean Slate"}); });
  }
  void TearDown() override {
    window.reset();
    if (controller) controller->shutdown();
    services_global().set({});
    controller.reset();
    port.reset();
    ModelHostTest::TearDown();
  }
  void start_bridge() {
    port = std::make_unique<model_host::MidiHostPort>(*model_host);
    world = std::make_shared<ov_midi::input::FakeMidiWorld>();
    controller = ov_midi::bridge::MidiController::start(*port, prefs, [world = world](auto sender, double started) {
      return ov_midi::input::Input::start(std::move(sender), started, ov_midi::input::fake_midi_system(world));
    });
    services_global().set({controller, nullptr, nullptr});
  }
  // A controller plugged in, of identity 1 as move_cc's messages say. The
  // input finds it on a scan of its own thread, so it is waited for: a source
  // handed to the bridge directly could be undone by that thread's first
  // report, which comes when it comes.
  void plug_in(const std::string& name) {
    world->set_sources({{{name, "1"}, name}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (controller->state().sources.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      settle();
    }
    ASSERT_FALSE(controller->state().sources.empty()) << name << " never came";
  }
  // A controller knob moved, as the input delivers it.
  void move_cc(std::uint8_t number, std::uint8_t value = 64) {
    ov_ui::update([&] {
      controller->receive(ov_midi::input::event::Messages{
          {{ov_midi::message::ControlChange{0, number, value}}, {}, 1}});
    });
    // The bridge tells its observers on its next clock tick.
    run_for(std::chrono::milliseconds(100));
    settle();
  }
  void settle() {
    scheduler->run_ready();
    QApplication::processEvents();
    ov_ui_testing::collect_released();
  }
  bool learning() const { return controller->state().controller.learning; }
  std::optional<binding::Target> learn_target() const { return controller->state().controller.learn_target; }
  const std::vector<binding::Binding>& bindings() const { return controller->state().controller.bindings; }

  std::unique_ptr<model_host::MidiHostPort> port;
  std::shared_ptr<ov_midi::input::FakeMidiWorld> world;
  std::shared_ptr<ov_midi::bridge::MidiController> controller;
  std::unique_ptr<QWidget> window;
};

}  // namespace ov_views::shell::midi_ui::testing
