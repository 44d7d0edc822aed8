// The appearance settings and the Appearance page: which finish is shown,
// following the desktop, the cards, the surround colour and its panel, and
// the switches with their sounds, refusals and error lines.
#include <QAccessible>
#include <QColorDialog>
#include <QVBoxLayout>

#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/setup/pages.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/tray.h"
#include "setup_fixture.h"

namespace ov_views::shell::setup::testing {
namespace {

using appearance::AppearanceSettings;
using appearance::FinishMode;
using appearance::LaunchFinish;
using ov_prefs::Key;
using ov_ui::deck::Finish;

// Plays the desktop's light or dark scheme, so tests can turn it at will. Readers ask is_dark()
// for the state, and the emitter only says that something may have changed, without carrying the
// new value.
class FakeStyle final : public appearance::SystemStyle {
 public:
  bool is_dark() override { return dark; }
  ov_ui::Subscription observe(std::function<void()> changed) override { return emitter.subscribe(changed); }
  void switch_to(bool now_dark) {
    // The flag is set before the event goes out, because a listener that answers by calling
    // is_dark() would otherwise read the old scheme.
    dark = now_dark;
    ov_ui::update([&] { emitter.send(); });
  }
  bool dark = false;
  ov_ui::EventEmitter<> emitter;
};

class AppearanceTest : public SetupTest {};

TEST_F(AppearanceTest, TheStoredFinishMatchesExactly) {
  // The match is exact: "Black" with a capital, "black " with a trailing space, a number and a
  // missing value all fall back to System. None of them is an error.
  const std::vector<std::pair<std::optional<ov_prefs::PrefValue>, FinishMode>> cases = {
      {std::nullopt, FinishMode::System},     {pv("black"), FinishMode::Black}, {pv("silver"), FinishMode::Silver},
      {pv("Black"), FinishMode::System},      {pv("system"), FinishMode::System}, {pv("black "), FinishMode::System},
      {pv(std::int64_t{2}), FinishMode::System},
  };
  for (const auto& [stored, mode] : cases) {
    // Each row starts with the key gone; otherwise a row with no value would read what the row
    // before it left.
    prefs->values.erase(Key::finish);
    if (stored) prefs->values.insert_or_assign(Key::finish, *stored);
    EXPECT_EQ(appearance::stored_finish(*prefs), mode);
  }
  EXPECT_EQ(appearance::launch_finish("black"), LaunchFinish::Black);
  EXPECT_EQ(appearance::launch_finish("silver"), LaunchFinish::Silver);
  EXPECT_EQ(appearance::launch_finish("Black"), LaunchFinish::None);
  EXPECT_EQ(appearance::launch_finish(std::nullopt), LaunchFinish::None);
}

TEST_F(AppearanceTest, AForcedFinishWinsThenTheChoiceThenTheDesktop) {
  struct Case {
    LaunchFinish forced;
    FinishMode finish;
    bool system_dark;
    Finish shown;
  };
  // Each row settles one rank. A dark desktop counts only while the choice is System, as in the
  // second row; a Silver choice beats it in the third. In the fifth, a forced Black beats the
  // Silver choice, and in the last a forced Silver beats the dark desktop.
  const std::vector<Case> cases = {
      {LaunchFinish::None, FinishMode::System, false, Finish::Silver},
      {LaunchFinish::None, FinishMode::System, true, Finish::Black},
      {LaunchFinish::None, FinishMode::Silver, true, Finish::Silver},
      {LaunchFinish::None, FinishMode::Black, false, Finish::Black},
      {LaunchFinish::Black, FinishMode::Silver, false, Finish::Black},
      {LaunchFinish::Silver, FinishMode::System, true, Finish::Silver},
  };
  for (const auto& c : cases)
    EXPECT_EQ((AppearanceSettings{c.system_dark, c.finish, c.forced}.resolved()), c.shown)
        << int(c.forced) << int(c.finish) << c.system_dark;

  // Before start-up installs it, the desktop counts as light.
  prefs->values.insert_or_assign(Key::finish, pv("black"));
  EXPECT_EQ(AppearanceSettings::current(*model_host), (AppearanceSettings{false, FinishMode::Black, LaunchFinish::None}));
}

TEST_F(AppearanceTest, TheDesktopTurningDarkTurnsASystemFinishBlack) {
  auto style = std::make_shared<FakeStyle>();
  AppearanceSettings::install(*model_host, LaunchFinish::None, style);
  EXPECT_EQ(AppearanceSettings::current(*model_host).resolved(), Finish::Silver);
  // Counting starts after install(), so only later changes are counted.
  int changes = 0;
  auto watching = AppearanceSettings::observe([&] { ++changes; });
  style->switch_to(true);
  EXPECT_TRUE(AppearanceSettings::current(*model_host).system_dark);
  EXPECT_EQ(AppearanceSettings::current(*model_host).resolved(), Finish::Black);
  EXPECT_EQ(changes, 1);
  // The same scheme again: nothing changes.
  style->switch_to(true);
  EXPECT_EQ(changes, 1);
}

// The finish shown changes for every window at once: the kit's finish moves
// with it, and parts a view set once when it was built take it too.
TEST_F(AppearanceTest, ASwitchReachesTheKitAndPartsSetOnce) {
  // With no style there is no desktop to follow and it counts as light, so System gives Silver at
  // the start.
  AppearanceSettings::install(*model_host, LaunchFinish::None, nullptr);
  ASSERT_EQ(ov_ui::deck::Theme::current(), Finish::Silver);
  // The glass is built once, before the loop, and the test never tells it about a finish. What it
  // draws can change only by following the kit.
  ov_ui::deck::surfaces::SmokedGlass glass;
  for (const auto [mode, shown] : {std::pair{FinishMode::Black, Finish::Black}, {FinishMode::Silver, Finish::Silver}}) {
    const auto set = ov_ui::update([&] { return AppearanceSettings::set_mode(*model_host, mode); });
    // Two things are checked: that update() gave back a result, and that the result of set_mode()
    // inside it is a success.
    ASSERT_TRUE(set && *set);
    EXPECT_EQ(ov_ui::deck::Theme::current(), shown);
    EXPECT_EQ(glass.drawn_finish(), shown);
  }
}

TEST(PackRgbTest, ComponentsRoundAndClamp) {
  struct Case {
    double r, g, b;
    std::int64_t rgb;
  };
  // Each component is clamped to 0..1, scaled by 255 and rounded. In the first row 1.2 becomes 1
  // and gives ff, -0.1 becomes 0 and gives 00, and 0.5 * 255 = 127.5 rounds up to 128, which is 80
  // in hex: together 0xff0080.
  const std::vector<Case> cases = {
      {1.2, -0.1, 0.5, 0xff0080}, {127.5 / 255, 0, 1, 0x8000ff}, {0, 0, 0, 0}, {1, 1, 1, 0xffffff}};
  for (const auto& c : cases) EXPECT_EQ(pages::pack_rgb(c.r, c.g, c.b), c.rgb) << c.r << ' ' << c.g << ' ' << c.b;
}

class AppearancePageTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // The probe answers for the machine, so the tests do not depend on whether the desktop running
    // them has a tray. A test that wants another answer replaces it before open().
    set_tray_probe([] { return true; });
  }
  void TearDown() override {
    set_tray_probe({});
    // The layout made the page a child of the window, while the unique_ptr owns it too. Deleting
    // the page first takes it out of the window; the other way round the window would delete it
    // and the pointer would delete it again.
    page.reset();
    window.reset();
    // The panel is reached through a static call and can outlast the page, so it is hidden for the
    // next test. It is null if no test has opened it.
    if (auto* panel = pages::AppearancePage::color_panel()) panel->hide();
    SetupTest::TearDown();
  }
  // Opens the page on whatever preferences, settings and tray probe are in place, so tests set
  // those up first. Building and first render share one update, and settle() runs once the window
  // is shown and active.
  pages::AppearancePage& open() {
    window = plate();
    window->resize(560, 760);
    ov_ui::update([&] {
      page = std::make_unique<pages::AppearancePage>(*model_host);
      (new QVBoxLayout(window.get()))->addWidget(page.get());
      page->render();
    });
    ov_ui_testing::show_active(window.get());
    settle();
    return *page;
  }
  QWidget* widget(const std::string& id) { return find(window.get(), id); }
  void press(const std::string& id) {
    auto* target = widget(id);
    ASSERT_NE(target, nullptr) << id;
    ov_ui_testing::mouse_click(target, target->rect().center());
    settle();
  }
  // A card that is not on the page counts as not selected.
  bool selected(const std::string& id) {
    auto* card = widget(id);
    return card && QAccessible::queryAccessibleInterface(card)->state().selected;
  }
  // Returning the whole list lets a test show that exactly one card is selected, not just that the
  // expected one is.
  std::vector<std::string> selected_cards() {
    std::vector<std::string> ids;
    for (const char* mode : {"system", "silver", "black"})
      if (selected(std::string("setup/appearance/finish/") + mode)) ids.push_back(mode);
    return ids;
  }
  std::optional<ov_prefs::PrefValue> stored(Key key) {
    const auto found = prefs->values.find(key);
    return found == prefs->values.end() ? std::nullopt : std::optional(found->second);
  }
  // Counting also uses the events up: taken_events() hands over what has gathered since it was
  // last called, so a second count sees only newer events. Events for other keys are dropped along
  // the way.
  int preference_events(Key key) {
    int count = 0;
    for (const auto& event : taken_events())
      if (const auto* changed = std::get_if<model_host::event::PreferenceChanged>(&event); changed && changed->key == key)
        ++count;
    return count;
  }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<pages::AppearancePage> page;
};

TEST_F(AppearancePageTest, ChoosingACardSavesItWhileAForcedFinishStays) {
  prefs->values.insert_or_assign(Key::finish, pv("silver"));
  AppearanceSettings::install(*model_host, LaunchFinish::Black, nullptr);
  open();
  // The two answers differ on purpose: the window shows the forced Black, while the selected card
  // is the stored Silver.
  EXPECT_EQ(ov_ui::deck::Theme::current(), Finish::Black);
  EXPECT_EQ(selected_cards(), std::vector<std::string>{"silver"});
  const auto forced_note = [&] {
    auto* note = dynamic_cast<kit::Paragraph*>(widget("setup/appearance/finish/forced"));
    return note ? note->props().text.toStdString() : std::string("no note");
  };
  EXPECT_EQ(forced_note(), "This run shows the black finish given at launch (--finish); the finish chosen here applies "
                           "from the next launch.");

  // The press saves "system" and moves the selection, but the forced finish still decides what is
  // shown.
  press("setup/appearance/finish/system");
  EXPECT_EQ(stored(Key::finish), pv("system"));
  EXPECT_EQ(selected_cards(), std::vector<std::string>{"system"});
  EXPECT_EQ(AppearanceSettings::current(*model_host).resolved(), Finish::Black);
  EXPECT_EQ(ov_ui::deck::Theme::current(), Finish::Black);

  // A stored value of another type is an error, printed.
  prefs->values.insert_or_assign(Key::finish, pv(std::int64_t{1}));
  ::testing::internal::CaptureStderr();
  press("setup/appearance/finish/black");
  EXPECT_EQ(diagnostics(::testing::internal::GetCapturedStderr()), "orvelune: finish: finish is not a String\n");
}

TEST_F(AppearancePageTest, TheSystemCardSaysWhatTheDesktopShows) {
  auto style = std::make_shared<FakeStyle>();
  AppearanceSettings::install(*model_host, LaunchFinish::None, style);
  open();
  // The caption is found by its text, the first one in the card that starts with "now". An empty
  // string means there is none.
  const auto caption = [&] {
    for (QWidget* child : widget("setup/appearance/finish/system")->findChildren<QWidget*>())
      if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child); text && text->props().text.startsWith("now"))
        return text->props().text;
    return QString();
  };
  EXPECT_EQ(caption(), "now silver");
  EXPECT_EQ(widget("setup/appearance/finish/forced"), nullptr);
  style->switch_to(true);
  settle();
  EXPECT_EQ(caption(), "now black");
  EXPECT_EQ(ov_ui::deck::Theme::current(), Finish::Black);
  style->switch_to(false);
  settle();
}

TEST_F(AppearancePageTest, TheColourPanelFollowsTheStoredColourAndWritesChanges) {
  // The stored number has a bit above the 24 colour bits. Only the low 24 count, so 0x1345678 is
  // shown as #345678.
  prefs->values.insert_or_assign(Key::viewerBackgroundRGB, pv(std::int64_t{0x1345678}));
  open();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("setup/appearance/background-color"))->text(QAccessible::Value),
            "#345678");
  press("setup/appearance/background-color");
  auto* panel = pages::AppearancePage::color_panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->currentColor(), QColor(0x34, 0x56, 0x78));
  EXPECT_TRUE(page->watching_color_panel());
  // Throws away the events of opening the page and the panel, so the count below holds only the
  // colour change.
  taken_events();

  panel->setCurrentColor(QColor(0x10, 0x20, 0x30));
  // The scheduler's time is moved by hand, so no real waiting is needed. Within 50 ms the panel's
  // new colour is stored, with one event for it.
  scheduler->advance(std::chrono::milliseconds(50));
  EXPECT_EQ(stored(Key::viewerBackgroundRGB), pv(std::int64_t{0x102030}));
  EXPECT_EQ(preference_events(Key::viewerBackgroundRGB), 1);
  // The same colour: no more writes.
  const int writes = prefs->writes;
  // The watch goes on while the panel is open, but an unchanged colour is neither written nor
  // announced again.
  scheduler->advance(std::chrono::milliseconds(200));
  EXPECT_EQ(prefs->writes, writes);
  EXPECT_EQ(preference_events(Key::viewerBackgroundRGB), 0);

  panel->hide();
  // Hiding the panel is noticed once the scheduler has moved on, and the page then stops watching.
  scheduler->advance(std::chrono::milliseconds(50));
  settle();
  EXPECT_FALSE(page->watching_color_panel());
}

TEST_F(AppearancePageTest, ResetWritesBlackEvenWhenNothingIsStored) {
  open();
  // Reading the sounds also empties the list, so the check at the end sees only the sound of the
  // press.
  sounds();
  press("setup/appearance/reset-background");
  // Black is written as an explicit 0; the key is not left missing.
  EXPECT_EQ(stored(Key::viewerBackgroundRGB), pv(std::int64_t{0}));
  EXPECT_EQ(sounds(), std::vector<int>{2});
}

TEST_F(AppearancePageTest, ControlSoundsAreOnUntilSwitchedOffAndTheOffClickIsSilent) {
  open();
  sounds();
  // The same widget is read before and after both presses, so the key has to be updated in place
  // and not rebuilt.
  auto* key = widget("setup/appearance/sound-enabled");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(key)->text(QAccessible::Value), "On");
  press("setup/appearance/sound-enabled");
  EXPECT_EQ(stored(Key::soundEnabled), pv(false));
  // The new setting already holds when the click's sound is decided. That is why switching off is
  // silent, while switching on again below makes a sound.
  EXPECT_EQ(sounds(), std::vector<int>{});
  EXPECT_EQ(QAccessible::queryAccessibleInterface(key)->text(QAccessible::Value), "Off");
  press("setup/appearance/sound-enabled");
  EXPECT_EQ(stored(Key::soundEnabled), pv(true));
  EXPECT_EQ(sounds(), std::vector<int>{3});
}

TEST_F(AppearancePageTest, SwitchesStoreTheirPreferences) {
  open();
  press("setup/appearance/capture-compatibility");
  EXPECT_EQ(stored(Key::viewerCaptureCompatibility), pv(true));
  press("setup/appearance/menu-bar");
  EXPECT_EQ(stored(Key::menuBarEnabled), pv(true));
  // The switch has to reach the running model as well as the stored preference.
  EXPECT_TRUE(model().services.menu_bar_enabled);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("setup/appearance/menu-bar"))->text(QAccessible::Value), "On");
}

TEST_F(AppearancePageTest, WithoutATrayTheModeIsUnavailableAndSaysWhy) {
  const auto help = [&] {
    auto* row = widget("setup/appearance/menu-bar/row");
    if (row == nullptr) return QString();
    for (QWidget* child : row->findChildren<QWidget*>())
      if (auto* paragraph = dynamic_cast<kit::Paragraph*>(child)) return paragraph->props().text;
    return QString();
  };
  // Replaces the probe from SetUp(). It has to happen before open(), so that the page is built
  // without a tray.
  set_tray_probe([] { return false; });
  prefs->values.insert_or_assign(Key::menuBarEnabled, pv(true));
  open();
  auto* key = QAccessible::queryAccessibleInterface(widget("setup/appearance/menu-bar"));
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->state().disabled);
  EXPECT_EQ(key->text(QAccessible::Value), "Off") << "stored on, but off in effect";
  EXPECT_EQ(help(), kNoTrayNote);
  const int writes = prefs->writes;
  // A press on the disabled key must not touch the stored true, so the user's choice is kept
  // although the mode is off in effect.
  press("setup/appearance/menu-bar");
  EXPECT_EQ(prefs->writes, writes);
  EXPECT_FALSE(model().services.menu_bar_enabled);
}

TEST_F(AppearancePageTest, AModalDialogLeavesEveryPreferenceAsItWas) {
  open();
  QWidget dialog;
  // The dialog is never shown: the claim alone is enough to block the page. The test stops if the
  // claim is refused, as the presses would then prove nothing.
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  sounds();
  const int writes = prefs->writes;
  for (const char* id : {"setup/appearance/capture-compatibility", "setup/appearance/menu-bar",
                         "setup/appearance/sound-enabled", "setup/appearance/reset-background",
                         "setup/appearance/finish/black"})
    press(id);
  // The write count catches a write that stores the value already there, which comparing values
  // would miss.
  EXPECT_EQ(prefs->writes, writes);
  EXPECT_FALSE(stored(Key::menuBarEnabled));
  EXPECT_EQ(sounds(), std::vector<int>{});
  // The host was given the dialog's address, so the claim is given back before the dialog goes out
  // of scope.
  model_host->release_modal(&dialog);
}

TEST_F(AppearancePageTest, AFailedWriteIsOneLineNamingTheKey) {
  open();
  // Set after open(), so the failure meets only the three presses. Each gives one line, in the
  // order pressed.
  prefs->failure = "disk full";
  ::testing::internal::CaptureStderr();
  press("setup/appearance/capture-compatibility");
  press("setup/appearance/sound-enabled");
  press("setup/appearance/reset-background");
  EXPECT_EQ(diagnostics(::testing::internal::GetCapturedStderr()),
            "orvelune: viewerCaptureCompatibility: disk full\n"
            "orvelune: soundEnabled: disk full\n"
            "orvelune: viewerBackgroundRGB: disk full\n");
  EXPECT_FALSE(stored(Key::viewerCaptureCompatibility));
}

TEST_F(AppearancePageTest, Screenshots) {
  prefs->values.insert_or_assign(Key::viewerBackgroundRGB, pv(std::int64_t{0x203040}));
  prefs->values.insert_or_assign(Key::menuBarEnabled, pv(true));
  AppearanceSettings::install(*model_host, LaunchFinish::None, nullptr);
  open();
  shoot(window.get(), "setup-appearance-silver");
  prefs->values.insert_or_assign(Key::finish, pv("black"));
  // The finish was put straight into the store, past set_mode(), so the settings are installed
  // again to take it up.
  AppearanceSettings::install(*model_host, LaunchFinish::None, nullptr);
  settle();
  // The cast relies on plate() having made the window a Faceplate. The window itself is set again
  // here, as it is not part of the page.
  static_cast<ov_ui::deck::surfaces::Faceplate*>(window.get())->set();
  shoot(window.get(), "setup-appearance-black");
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
