// The learn banner, the header's MIDI key and the application-wide toggle.
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "learn_fixture.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/midi_ui/banner.h"
#include "ov_views/shell/midi_ui/midi_button.h"

namespace ov_views::shell::midi_ui::testing {
namespace {

namespace target = binding::target;

// The cases fit a cycle of 0.8 that is lit in its first half: 1000.0 is exactly 1250 cycles, so
// 1000.39 is still lit, 1000.41 and 1000.79 are dark, and 1000.81 is lit again. Without a target
// the time does not matter, and a negative time must still give an answer.
TEST(BannerLamp, SteadyWithoutATargetElseBlinksWithTheWallClock) {
  const std::vector<std::tuple<bool, double, bool>> cases{
      {false, 0.5, true}, {true, 1000.0, true},  {true, 1000.39, true}, {true, 1000.41, false},
      {true, 1000.79, false}, {true, 1000.81, true}, {true, -3.0, true},
  };
  for (const auto& [has_target, wall, lit] : cases) EXPECT_EQ(banner_lamp_lit(has_target, wall), lit) << wall;
}

TEST(Instruction, SaysWhatToDoNext) {
  EXPECT_EQ(instruction(std::string("Perform: Tap tempo"), true),
            "Move a knob, fader or pad on your controller for Perform: Tap tempo.");
  EXPECT_EQ(instruction(std::nullopt, true), "Click a control, then move a knob, fader or pad on your controller.");
  EXPECT_EQ(instruction(std::nullopt, false),
            "Connect a MIDI controller, then click a control here and move one on the controller.");
}

class BannerTest : public LearnTest {
 protected:
  // Has to run before the helpers below, which all search window. The layout hands the view to the
  // window, so the returned reference is good only until the window is replaced or destroyed.
  template <class View>
  View& show(View* view) {
    window = std::make_unique<QWidget>();
    window->resize(900, 60);
    (new QVBoxLayout(window.get()))->addWidget(view);
    ov_ui_testing::show_active(window.get());
    settle();
    return *view;
  }
  // An unknown id gives an empty list, the same as a part without visible text, so an empty result
  // alone does not prove that the part exists.
  std::vector<QString> texts(const std::string& id = {}) {
    QWidget* root = id.empty() ? window.get() : window->findChild<QWidget*>(QString::fromStdString(id));
    std::vector<QString> out;
    if (root == nullptr) return out;
    for (QWidget* w : root->findChildren<QWidget*>())
      if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(w); text && w->isVisibleTo(window.get()))
        out.push_back(text->props().text);
    return out;
  }
  bool shows(const QString& text) {
    const auto all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  void press(const std::string& id) {
    QWidget* w = window->findChild<QWidget*>(QString::fromStdString(id));
    // A fatal assertion in a helper leaves only the helper; the calling test goes on after it.
    ASSERT_NE(w, nullptr) << id;
    ov_ui_testing::mouse_click(w, w->rect().center());
    settle();
  }
  QString name_of(const std::string& id) {
    QWidget* w = window->findChild<QWidget*>(QString::fromStdString(id));
    return w ? QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name) : QString();
  }
  // A missing widget and a hidden one both read as not visible, so the tests do not depend on
  // whether a part is made late or merely hidden.
  bool visible(const std::string& id) {
    QWidget* w = window->findChild<QWidget*>(QString::fromStdString(id));
    return w != nullptr && w->isVisibleTo(window.get());
  }
};

TEST_F(BannerTest, TellsWhatToDoAndOffersTheWaysOut) {
  start_bridge();
  ov_ui::update([&] { controller->set_learning(true); });
  auto& banner = show(new MidiBanner(*model_host));
  EXPECT_EQ(banner.height(), 34);
  EXPECT_TRUE(shows("MIDI LEARN"));
  EXPECT_TRUE(shows("Connect a MIDI controller, then click a control here and move one on the controller."));
  EXPECT_TRUE(shows("NO MIDI INPUT"));
  // No control is waiting yet, so there is no address to copy.
  EXPECT_FALSE(visible("midi/copy-osc"));
  EXPECT_EQ(name_of("midi/mappings"), "Mappings 0");

  plug_in("Knobs");
  // With a target waiting, the lamp text, the instruction and the copy key should all change
  // together.
  ov_ui::update([&] { controller->learn(target::Perform{"tap"}); });
  run_for(std::chrono::milliseconds(125));
  settle();
  EXPECT_TRUE(shows("WAITING"));
  EXPECT_TRUE(shows("Move a knob, fader or pad on your controller for Perform: Tap tempo."));
  ASSERT_TRUE(visible("midi/copy-osc"));
  press("midi/copy-osc");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "/orvelune/clock/tap");
  ov_ui_testing::save_png(window.get(), "midi-banner-silver");
  ov_ui::update([] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Black); });
  settle();
  ov_ui_testing::save_png(window.get(), "midi-banner-black");
  // The finish is shared by the whole process, so it is put back for the checks and tests that
  // follow.
  ov_ui::update([] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver); });
  settle();

  // Moving a control while the tap target waits completes the mapping: the count goes from 0 to 1,
  // and the copy key leaves because nothing waits any more.
  move_cc(74);
  run_for(std::chrono::milliseconds(125));
  settle();
  EXPECT_EQ(name_of("midi/mappings"), "Mappings 1");
  EXPECT_FALSE(visible("midi/copy-osc"));

  press("midi/done");
  // Both sides are checked, since the controller and the model each hold a learn flag.
  EXPECT_FALSE(learning());
  EXPECT_FALSE(model_host->model().state.midi_learning);
}

// start_bridge() is left out on purpose: the banner must cope with having no controller and show
// no text.
TEST_F(BannerTest, WithoutABridgeTheBannerIsEmpty) {
  show(new MidiBanner(*model_host));
  EXPECT_TRUE(texts().empty());
}

TEST_F(BannerTest, HeaderKeyAndToggleCommandSwitchLearnMode) {
  start_bridge();
  show(new MidiButton(*model_host));
  auto* key = window->findChild<QWidget*>("header/midi");
  ASSERT_NE(key, nullptr);
  press("header/midi");
  EXPECT_TRUE(learning());
  EXPECT_TRUE(model_host->model().state.midi_learning);
  ov_ui_testing::save_png(window.get(), "midi-header-key-lit");
  press("header/midi");
  EXPECT_FALSE(learning());

  // The command works from any window, here one of its own.
  const std::shared_ptr<model_host::ModelHost> shared(model_host.get(), [](model_host::ModelHost*) {});
  install_actions(shared);
  ov_ui::dispatch_action(window.get(), menus::ToggleMidiLearn());
  settle();
  EXPECT_TRUE(model_host->model().state.midi_learning);
}

// The cap's middle row, darker on the black finish than on silver.
double cap_lightness(QWidget& key) {
  const QImage picture = key.grab().toImage();
  double sum = 0;
  // Samples the middle half of the row, away from the cap's ends: at 80 px wide that is x 20 to
  // 59, 40 pixels, which matches the divisor. The max() guards against dividing by zero for a tiny
  // picture.
  for (int x = picture.width() / 4; x < picture.width() * 3 / 4; ++x)
    sum += QColor(picture.pixel(x, picture.height() / 2)).lightnessF();
  return sum / std::max(1, picture.width() / 2);
}

TEST_F(BannerTest, TheHeaderKeyTakesAFinishChosenWhileItShows) {
  auto* button = new MidiButton(*model_host);
  show(button);
  auto* key = window->findChild<QWidget*>("header/midi");
  ASSERT_NE(key, nullptr);
  // Measured before the finish changes, so the test compares two pictures of the same key and
  // needs no fixed colour values.
  const double silver = cap_lightness(*key);
  ov_ui::update([&] {
    ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Black);
    button->render();  // as the finish's preference change reaches it
  });
  settle();
  const double black = cap_lightness(*key);
  ov_ui::update([] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver); });
  // Lightness runs from 0 to 1, so the margin of 0.1 asks for a clear change and not a rounding
  // difference.
  EXPECT_LT(black, silver - 0.1) << "silver " << silver << ", black " << black;
}

// With no controller the toggle has to reach the model through a dispatched intent. The lamp falls
// back to its default state, neither on nor flashing.
TEST_F(BannerTest, WithoutABridgeTheToggleGoesThroughTheModel) {
  toggle_learn(*model_host);
  EXPECT_TRUE(model_host->model().state.midi_learning);
  EXPECT_EQ(osc_lamp_state(), OscLamp{});
}

}  // namespace
}  // namespace ov_views::shell::midi_ui::testing
