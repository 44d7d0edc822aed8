// The Setup window's OSC, Agents and MIDI pages over the remote controls the
// start-up starts: each shows its server's or inputs' live state, and the
// MIDI page's Learn reaches the program's MIDI bridge and the deck window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <thread>

#include "model_host_fixture.h"
#include "ov_midi/fake_midi_system.h"
#include "ov_midi/input.h"
#include "ov_midi_bridge/midi_controller.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/services.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/setup_window.h"
#include "remote_bridges.h"
#include "shell_window_set.h"

namespace ov_app {
namespace {

namespace shell = ov_views::shell;
using ov_views::model_host::ModelHost;
using namespace std::chrono_literals;

// Runs the actual bridges between the model host and the windows, with a fake MIDI system in place
// of the machine's. The servers work on threads of their own, so tests wait with `run_until` for a
// state to appear instead of checking it at once.
class SetupBridgesTest : public ov_views::model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    ov_ui_testing::kit();
    shell::setup::appearance::AppearanceSettings::reset_for_testing();
    // Unowned: `model_host` keeps the host, and TearDown retires it after this handle is dropped.
    shared = std::shared_ptr<ModelHost>(&make(), [](ModelHost*) {});
    install_appearance(*shared, std::nullopt);
    // The one MIDI source the fake world lists, set before the bridges start. The MIDI page's case
    // looks for its name, Knobs.
    world->set_sources({{{"24:0", "24:0"}, "Knobs"}});
    ov_views::model_host::RemoteServices services;
    // The lambda holds its own share of the fake world, so the input can use it for as long as the
    // services keep the lambda.
    services.midi_input = [world = world](auto sender, double started) {
      return ov_midi::input::Input::start(std::move(sender), started, ov_midi::input::fake_midi_system(world));
    };
    // Port 0: the system picks a free one for each server.
    bridges = start_remote_bridges(*shared, BridgeLaunch{0, std::nullopt, 0}, std::move(services));
    // Built after the bridges and released before them, so the windows never outlive what their
    // pages point to.
    windows = std::make_shared<ShellWindowSet>(shared);
    windows->install_actions();
    auto main = windows->open_main(std::array<float, 4>{0, 0, 1100, 700});
    ASSERT_TRUE(main) << main.error();
    ov_ui_testing::show_active(*main);
  }
  void TearDown() override {
    // The pages hold the bridges unowned, as in the program: they go first.
    if (auto* setup = setup_window()) delete setup->window();
    windows.reset();
    bridges.reset();
    shared.reset();
    // The hosts stay alive to the end of the process, since views released here may still draw
    // from them.
    static std::vector<std::unique_ptr<ModelHost>> retired;
    if (model_host) retired.push_back(std::move(model_host));
    shell::setup::appearance::AppearanceSettings::reset_for_testing();
    ModelHostTest::TearDown();
  }

  // The bridges' threads post to the UI thread: this waits in real time.
  bool run_until(const std::function<bool()>& done) {
    // Twenty real seconds is only the bound for a failure; a condition that comes true ends the
    // wait within a pass.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      // Three kinds of waiting in one pass: the fixture's clock moves on, Qt handles what the
      // bridges posted, and the short sleep gives their threads real time to work.
      run_for(50ms);
      QApplication::processEvents();
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  // Finds the view inside the registered window, and gives null when there is no registry, no
  // Setup window or no such view in it. TearDown relies on that when a test never opened Setup.
  static shell::setup::SetupWindow* setup_window() {
    auto registry = shell::current_application_windows();
    QWidget* window = registry ? registry->setup_window() : nullptr;
    if (window == nullptr) return nullptr;
    for (QWidget* child : window->findChildren<QWidget*>())
      if (auto* setup = dynamic_cast<shell::setup::SetupWindow*>(child)) return setup;
    return nullptr;
  }
  // Looks the element up by object name at each call, so a wait still finds it if the page builds
  // it late.
  QWidget* element(const char* id) const {
    auto* setup = setup_window();
    return setup ? setup->findChild<QWidget*>(id) : nullptr;
  }
  // Every line of text the element shows.
  QString shown(const char* id) const {
    // A marker instead of an empty string, so a failed check tells a missing element from one that
    // shows no text.
    QWidget* found = element(id);
    if (found == nullptr) return "(none)";
    QStringList texts;
    // Searches the element's descendants but not the element itself, and includes hidden ones.
    for (QWidget* part : found->findChildren<QWidget*>()) {
      if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(part)) texts << text->props().text;
      if (auto* paragraph = dynamic_cast<shell::setup::kit::Paragraph*>(part)) texts << paragraph->props().text;
    }
    return texts.join(" | ");
  }

  std::shared_ptr<ov_midi::input::FakeMidiWorld> world = std::make_shared<ov_midi::input::FakeMidiWorld>();
  std::shared_ptr<ModelHost> shared;
  // Typed as void since the test needs just its lifetime; the shared pointer still destroys the
  // bridges by their real type.
  std::shared_ptr<void> bridges;
  std::shared_ptr<ShellWindowSet> windows;
};

TEST_F(SetupBridgesTest, EachRemotePageShowsItsBridgesLiveState) {
  struct Case {
    const char* page;
    const char* element;
    const char* expected;
  };
  // The expected text stops before the port number, because the system picks it. It is looked for
  // as a part of the joined text, so "LISTENING · PORT 50123" would match.
  for (const Case& c : {Case{"osc", "osc/status", "LISTENING · PORT "}, Case{"agents", "mcp/status", "LISTENING · PORT "},
                        Case{"midi", "midi/input/0", "Knobs"}}) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(windows->open_setup(c.page));
    EXPECT_TRUE(run_until([&] { return shown(c.element).contains(c.expected); })) << shown(c.element).toStdString();
    if (auto* setup = setup_window()) ov_ui_testing::save_png(setup->window(), std::string("setup-") + c.page);
  }
}

TEST_F(SetupBridgesTest, LearnOnTheMidiPageStartsLearningAndBringsTheDeckBack) {
  ASSERT_TRUE(windows->open_setup("midi"));
  // The page's elements may not exist yet when `open_setup` returns.
  ASSERT_TRUE(run_until([&] { return element("midi/learn") != nullptr; }));
  // Hidden first, so that the deck being visible at the end can only come from the Learn click.
  windows->main_window()->hide();
  QWidget* learn = element("midi/learn");
  ov_ui_testing::mouse_click(learn, learn->rect().center());
  // Reads the bridge's own state, not the page's label, which shows that the click reached the
  // bridge the program shares.
  ASSERT_TRUE(run_until([] { return shell::services_global().get().midi->state().controller.learning; }));
  EXPECT_TRUE(windows->main_window()->isVisible());
}

// The banner keeps a weak handle to the bridge the start-up shares with the
// views: it must still reach the bridge once the deck shows it.
TEST_F(SetupBridgesTest, TheDeckShowsTheLearnBannerWithItsParts) {
  // Starts learning on the bridge itself, with no Setup page open, so the deck has to learn of it
  // from the bridge.
  ov_ui::update([] { shell::services_global().get().midi->set_learning(true); });
  QWidget* deck = windows->main_window();
  // The texts and key names the banner shows.
  const auto shown_in_banner = [deck] {
    QStringList texts;
    auto* banner = deck->findChild<QWidget*>("midi/banner");
    // Visibility is judged relative to the deck: a hidden widget in between counts as hidden, but
    // the deck itself need not be on the screen.
    if (banner == nullptr || !banner->isVisibleTo(deck)) return texts;
    for (QWidget* part : banner->findChildren<QWidget*>()) {
      if (!part->isVisibleTo(deck)) continue;
      // A text part gives its text; other parts count just when named under "midi/" and give their
      // accessible name, which is how the keys' labels are read.
      if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(part)) texts << text->props().text;
      else if (part->objectName().startsWith("midi/"))
        texts << QAccessible::queryAccessibleInterface(part)->text(QAccessible::Name);
    }
    return texts;
  };
  // On a list, `contains` compares whole entries, so one text must be exactly "WAITING".
  EXPECT_TRUE(run_until([&] { return shown_in_banner().contains("WAITING"); }))
      << shown_in_banner().join(" | ").toStdString();
  // One reading for all the parts, so they are checked against the same moment of the banner.
  const QStringList texts = shown_in_banner();
  for (const char* part : {"MIDI LEARN", "Click a control, then move a knob, fader or pad on your controller.",
                           "Mappings 0", "Done"})
    EXPECT_TRUE(texts.contains(part)) << part << " in " << texts.join(" | ").toStdString();
  ov_ui_testing::save_png(deck, "deck-midi-banner");
}

}  // namespace
}  // namespace ov_app
