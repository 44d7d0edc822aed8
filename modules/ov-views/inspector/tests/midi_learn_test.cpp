// MIDI learn on the inspector over a real MIDI bridge fed from memory: a
// knob picked in learn mode is bound to the next controller move and then
// follows the controller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "model_host_fixture.h"
#include "ov_midi/fake_midi_system.h"
#include "ov_midi/input.h"
#include "ov_midi_bridge/midi_controller.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/model_host/midi_port.h"
#include "ov_views/shell/inspector/controls.h"
#include "ov_views/shell/services.h"

namespace ov_views::shell::inspector {
namespace {

namespace target = ov_midi::binding::target;
using ov_model::index;

class InspectorLearnTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    port = std::make_unique<model_host::MidiHostPort>(*model_host);
    auto world = std::make_shared<ov_midi::input::FakeMidiWorld>();
    controller = ov_midi::bridge::MidiController::start(*port, prefs, [world](auto sender, double started) {
      return ov_midi::input::Input::start(std::move(sender), started, ov_midi::input::fake_midi_system(world));
    });
    services_global().set({controller, nullptr, nullptr});
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    panel = new Controls(shared, nullptr);
    panel->resize(468, 900);
    ov_ui::adopt_window(panel);
    ov_ui_testing::show_active(panel);
    settle();
  }
  void TearDown() override {
    delete panel.data();
    settle();
    controller->shutdown();
    services_global().set({});
    controller.reset();
    port.reset();
    ModelHostTest::TearDown();
  }
  void settle() {
    scheduler->run_ready();
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  }
  // A controller knob at `value`; the bridge tells its observers on its next tick.
  void cc(std::uint8_t number, std::uint8_t value) {
    ov_ui::update([&] {
      controller->receive(ov_midi::input::event::Messages{{{ov_midi::message::ControlChange{0, number, value}}, {}, 1}});
    });
    run_for(std::chrono::milliseconds(100));
    settle();
  }
  QWidget* visible(const std::string& id) const {
    for (QWidget* found : panel->findChildren<QWidget*>(QString::fromStdString(id)))
      if (found->isVisibleTo(panel)) return found;
    return nullptr;
  }

  std::unique_ptr<model_host::MidiHostPort> port;
  std::shared_ptr<ov_midi::bridge::MidiController> controller;
  std::shared_ptr<model_host::ModelHost> shared;
  QPointer<Controls> panel;
};

TEST_F(InspectorLearnTest, AKnobPickedInLearnModeFollowsTheController) {
  ov_ui::update([&] { panel->state().select_stage("Beam"); });
  settle();
  QWidget* holder = visible("inspector/spotSize/learn");
  ASSERT_NE(holder, nullptr);
  ov_ui::update([&] { controller->set_learning(true); });
  settle();
  ov_ui_testing::save_png(panel, "inspector-midi-learn");

  // The press lands on the outline over the knob, as the platform would send it.
  const QPoint centre = holder->mapTo(panel, holder->rect().center());
  QWidget* hit = panel->childAt(centre);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->objectName(), "midi/learn-outline");
  ov_ui_testing::mouse_click(hit, hit->mapFrom(panel, centre));
  settle();
  ASSERT_EQ(controller->state().controller.learn_target, ov_midi::binding::Target(target::Parameter{"spotSize"}));

  cc(74, 0);
  ASSERT_EQ(controller->state().controller.bindings.size(), 1u);
  EXPECT_EQ(controller->state().controller.bindings[0].control.name(), "CC 74");
  ov_ui::update([&] { controller->set_learning(false); });
  settle();

  // Soft takeover: the knob is picked up on the way and then follows to the top.
  for (int value = 0; value <= 127; value += 8) cc(74, std::uint8_t(value));
  cc(74, 127);
  const double top = model().values[index(param("spotSize"))];
  EXPECT_NEAR(top, model().core->descriptor(param("spotSize")).maximum, 1e-6);
  auto* knob = dynamic_cast<ov_ui::deck::Knob*>(visible("inspector/spotSize/control"));
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->props().value, top);
}

}  // namespace
}  // namespace ov_views::shell::inspector
