// The idle screen: the word the engine draws the card from, where the keys
// lie over the card, and the highlight, press and glitch as the pointer and
// the keyboard move over the keys.
#include "deck_fixture.h"
#include "idle_screen.h"

namespace ov_views::shell::testing {
namespace {

using namespace std::chrono_literals;
using Focus = ov_host::IdleCard::Focus;
using monitor::IdleCard;

TEST(IdleWord, PacksTheStateTheEngineDrawsFrom) {
  IdleCard card;
  card.glitch_step = 3;
  card.highlighted = monitor::kIdlePlugins;
  card.blink_on = true;
  card.pressed = true;
  EXPECT_EQ(monitor::idle_word(card, false), 0x0001'0103'0000'0003ull);
  EXPECT_EQ(monitor::idle_word(card, true), 0x0101'0103'0000'0003ull);
  EXPECT_EQ(monitor::idle_blink_word(true), 1ull << 40);

  struct Case {
    std::uint64_t word;
    ov_host::IdleCard record;
  };
  const Case cases[] = {
      {0x0001'0103'0000'0003ull, {3, Focus::InstallPlugins, true, true, false}},
      // Reduced motion draws no glitch; the engine has four frames at most.
      {0x0100'0002'0000'0003ull, {0, Focus::LiveInput, false, false, true}},
      {0x0000'0001'0000'0009ull, {4, Focus::OpenFile, false, false, false}},
      {1ull << 40, ov_host::IdleCard::resting()},
  };
  for (const Case& c : cases) EXPECT_EQ(monitor::idle_record(c.word), c.record) << std::hex << c.word;
}

TEST(IdleGeometry, KeysLieOverTheCardsButtons) {
  struct Case {
    std::optional<QSizeF> area;
    QRectF row;
    double unit;
  };
  const double s = 1280.0 / 480;
  const Case cases[] = {
      {QSizeF(1280, 720), QRectF(20 * s, 164 * s, 440 * s, 40 * s), s},
      // A square area centres the card: 1000 × 562.5 from y 218.75.
      {QSizeF(1000, 1000), QRectF(20 * 1000.0 / 480, 218.75 + 164 * 1000.0 / 480, 440 * 1000.0 / 480, 40 * 1000.0 / 480),
       1000.0 / 480},
      {std::nullopt, QRectF(20 * 320.0 / 480, 164 * 320.0 / 480, 440 * 320.0 / 480, 40 * 320.0 / 480), 320.0 / 480},
  };
  for (const Case& c : cases) {
    const auto geometry = monitor::idle_geometry(c.area);
    EXPECT_NEAR(geometry.row.x(), c.row.x(), 1e-9);
    EXPECT_NEAR(geometry.row.y(), c.row.y(), 1e-9);
    EXPECT_NEAR(geometry.row.width(), c.row.width(), 1e-9);
    EXPECT_NEAR(geometry.row.height(), c.row.height(), 1e-9);
    EXPECT_NEAR(geometry.unit, c.unit, 1e-12);
  }
  const auto hd = monitor::idle_geometry(QSizeF(1280, 720));
  EXPECT_NEAR(hd.row.x(), 53.333, 1e-3);
  EXPECT_NEAR(hd.row.y(), 437.333, 1e-3);
  EXPECT_NEAR(hd.widths[0], 320, 1e-9);
  EXPECT_NEAR(hd.widths[1], 346.667, 1e-3);
  EXPECT_NEAR(hd.widths[2], 480, 1e-9);
  EXPECT_NEAR(hd.gap, 13.333, 1e-3);
}

class IdleTest : public DeckTest {
 protected:
  std::vector<ov_host::IdleCard> cards() { return std::exchange(deck_host->idle_cards, {}); }
  void act(const std::function<void()>& what) {
    ov_ui::update(what);
    settle();
  }
  const IdleCard& idle() { return deck().idle(); }
};

TEST_F(IdleTest, TheFirstCardIsSentOnceAtOpeningWithoutAPicture) {
  open();
  const auto sent = cards();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), ov_host::IdleCard::resting());
  EXPECT_TRUE(shown("monitor/idle-keys"));
  EXPECT_EQ(name_of(element("monitor/idle-keys")), "No input");
  EXPECT_EQ(name_of(element("plugins")), "Install Plugins");
  // Without a source button the live key's place stays empty and the
  // plug-ins key keeps its place over the card.
  EXPECT_FALSE(shown("live"));
  const double unit = element("plugins")->parentWidget()->width() / 440.0;
  EXPECT_NEAR(element("plugins")->x(), 260 * unit, 1.5);
}

TEST_F(IdleTest, NothingIsSentAtOpeningOverAPicture) {
  load_still("/p/a.png");
  cards();
  open();
  EXPECT_TRUE(cards().empty());
  EXPECT_FALSE(shown("monitor/idle-keys"));
  // The blink keeps running and changes nothing while the still is loaded.
  run_for(1600ms);
  EXPECT_TRUE(cards().empty());
}

TEST_F(IdleTest, TheHighlightMovesWithAFreshGlitchAndDropsStaleFrames) {
  open();
  cards();
  act([&] { deck().set_idle_item(monitor::kIdleLive, true); });
  run_for(50ms);
  // The pointer reaches the plug-ins key before it leaves the live key.
  act([&] {
    deck().set_idle_item(monitor::kIdlePlugins, true);
    deck().set_idle_item(monitor::kIdleLive, false);
  });
  run_for(300ms);
  std::vector<std::pair<Focus, std::uint32_t>> seen;
  for (const auto& card : cards())
    if (seen.empty() || seen.back() != std::pair(card.focus, card.glitch)) seen.emplace_back(card.focus, card.glitch);
  const std::vector<std::pair<Focus, std::uint32_t>> expected = {
      {Focus::LiveInput, 0},      {Focus::LiveInput, 1},      {Focus::InstallPlugins, 0},
      {Focus::InstallPlugins, 1}, {Focus::InstallPlugins, 2}, {Focus::InstallPlugins, 3},
      {Focus::InstallPlugins, 4}, {Focus::InstallPlugins, 0}};
  EXPECT_EQ(seen, expected);
}

TEST_F(IdleTest, ThePointerWinsOverTheKeyboardAndPressesClearOnChange) {
  open();
  act([&] { deck().set_idle_focus(monitor::kIdleOpen, true); });
  act([&] { deck().set_idle_item(monitor::kIdlePlugins, true); });
  EXPECT_EQ(idle().highlighted, monitor::kIdlePlugins);
  act([&] { deck().set_idle_pressed(monitor::kIdlePlugins, true); });
  EXPECT_TRUE(idle().pressed);
  EXPECT_TRUE(deck_host->idle_cards.back().pressed);
  // A release off the key still lets go.
  act([&] { deck().set_idle_pressed(monitor::kIdlePlugins, false); });
  EXPECT_FALSE(idle().pressed);
  act([&] { deck().set_idle_pressed(monitor::kIdlePlugins, true); });
  act([&] { deck().set_idle_item(monitor::kIdlePlugins, false); });
  EXPECT_EQ(idle().highlighted, monitor::kIdleOpen);
  EXPECT_FALSE(idle().pressed);
  // A key that is not highlighted takes no press.
  act([&] { deck().set_idle_pressed(monitor::kIdlePlugins, true); });
  EXPECT_FALSE(idle().pressed);
}

TEST_F(IdleTest, ReducedMotionHighlightsWithoutAGlitch) {
  setenv("ORVELUNE_REDUCED_MOTION", "1", 1);
  open();
  cards();
  act([&] { deck().set_idle_item(monitor::kIdleOpen, true); });
  run_for(300ms);
  unsetenv("ORVELUNE_REDUCED_MOTION");
  const auto sent = cards();
  ASSERT_FALSE(sent.empty());
  for (const auto& card : sent) {
    EXPECT_EQ(card.glitch, 0u);
    EXPECT_TRUE(card.no_glitch);
  }
  EXPECT_FALSE(idle().glitch_task.active());
}

TEST_F(IdleTest, APictureUnmountsTheKeysAndThePictureOnlyWindowGetsTheBlinkAlone) {
  open();
  act([&] { deck().set_idle_item(monitor::kIdleOpen, true); });
  load_still("/p/a.png");
  EXPECT_EQ(idle().highlighted, monitor::kIdleNone);
  EXPECT_FALSE(shown("monitor/idle-keys"));
  // The picture goes (as a new session takes it away).
  model().media.kind = ov_host::MediaKind::None;
  set_preference(ov_prefs::Key::libraryWidth, ov_prefs::PrefValue::of_double(240));
  EXPECT_TRUE(shown("monitor/idle-keys"));

  act([&] { (void)windows->toggle_viewer(); });
  ASSERT_EQ(model_host->preview_window(), model_host::PreviewWindow::PictureOnly);
  cards();
  run_for(1600ms);
  const auto sent = cards();
  ASSERT_FALSE(sent.empty());
  bool blinked_on = false;
  bool blinked_off = false;
  for (const auto& card : sent) {
    EXPECT_EQ(card.focus, Focus::None);
    EXPECT_EQ(card.glitch, 0u);
    EXPECT_FALSE(card.pressed);
    (card.blink ? blinked_on : blinked_off) = true;
  }
  EXPECT_TRUE(blinked_on && blinked_off);
}

TEST_F(IdleTest, TheOpenKeyAsksForAFileAndThePluginsKeyOpensSetup) {
  open();
  auto* key = element("open");
  ASSERT_NE(key, nullptr);
  ov_ui_testing::mouse_click(key, key->rect().center());
  settle();
  ASSERT_NE(scripted.last("open"), nullptr);
  EXPECT_EQ(scripted.last("open")->texts, std::vector<std::string>{"Open Media"});
  // Keyboard focus reaches the keys, and Space presses the focused one.
  element("plugins")->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(idle().focused, monitor::kIdlePlugins);
  ov_ui_testing::key_click(main_window, "space");
  settle();
  EXPECT_NE(windows->setup_window(), nullptr);
}

TEST_F(IdleTest, TheFirstTabsReachTheCardsKeysInTheirOrder) {
  open();
  settle();
  ov_ui_testing::key_click(main_window, "tab");
  settle();
  EXPECT_EQ(idle().focused, monitor::kIdleOpen);
  // This deck has no source button, so no live key.
  ov_ui_testing::key_click(main_window, "tab");
  settle();
  EXPECT_EQ(idle().focused, monitor::kIdlePlugins);
}

}  // namespace
}  // namespace ov_views::shell::testing
