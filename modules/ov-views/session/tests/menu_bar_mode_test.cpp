/*
 * Checks the list of status entries that a set of facts produces, and then the background object
 * that puts such a list in a tray item while menu bar mode is on. The first test calls
 * status_entries directly and compares titles, flags and tags. The others use a fixture where a
 * fake item replaces the tray icon, with the tray probe and one services flag as the inputs.
 * Nothing reacts at the moment of a change: the event loop has to run before a new item, a window
 * or a changed flag can be seen.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ov_views/shell/session_ui/menu_bar_mode.h"
#include "ov_views/shell/tray.h"
#include "session_fixture.h"

namespace ov_views::shell::session_ui::testing {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> titles(const std::vector<StatusEntry>& entries) {
  std::vector<std::string> result;
  for (const auto& e : entries) result.push_back(e.title);
  return result;
}

// The result points into the vector passed in, or is null when no title matches. A search in a
// temporary list may therefore only be compared within the same expression, as the last checks of
// the first test do.
const StatusEntry* find(const std::vector<StatusEntry>& entries, std::string_view title) {
  for (const auto& e : entries)
    if (e.title == title) return &e;
  return nullptr;
}

TEST(StatusEntries, TheQuietMenuAndWhatRunningWorkAdds) {
  StatusFacts quiet;
  quiet.look = "Living Room TV";
  const auto idle = status_entries(quiet);
  // An entry with an empty title marks a break between groups, so the order and the breaks are
  // compared together.
  EXPECT_EQ(titles(idle), (std::vector<std::string>{"Open ORVELUNE", "No input", "Look: Living Room TV",
                                                     "Bypass effects", "Camera out", "Frame share out", "NDI out",
                                                     "Display out", "Start recording", "", "Render queue… (0)",
                                                     "MCP off", "", "Quit ORVELUNE"}));
  EXPECT_FALSE(find(idle, "Start recording")->enabled) << "no live input";
  EXPECT_FALSE(find(idle, "No input")->enabled);
  EXPECT_FALSE(find(idle, "No input")->action);

  StatusFacts busy = quiet;
  busy.input = "clip.mov";
  busy.live = true;
  busy.recording = true;
  busy.bypassed = true;
  busy.ndi_out = true;
  // 0.427 is 42.7 percent and must read 42%, so the fraction is cut, not rounded.
  busy.export_progress = 0.427;
  // A progress below zero must read 0%, not -50%.
  busy.batch = std::pair{std::string("a.mov"), -0.5};
  busy.waiting = "Paused for live output";
  busy.active_jobs = 2;
  busy.queue_paused = true;
  busy.mcp_port = 8765;
  const auto running = status_entries(busy);
  EXPECT_EQ(titles(running), (std::vector<std::string>{"Open ORVELUNE", "clip.mov", "Look: Living Room TV",
                                                        "Bypass effects", "Camera out", "Frame share out", "NDI out",
                                                        "Display out", "Stop recording", "", "Export: 42%",
                                                        "Cancel export", "Batch: a.mov · 0%", "Paused for live output",
                                                        "Render queue… (2)", "Resume queue",
                                                        "MCP: http://127.0.0.1:8765/mcp", "", "Quit ORVELUNE"}));
  EXPECT_TRUE(find(running, "Stop recording")->enabled);
  EXPECT_TRUE(find(running, "Bypass effects")->checked);
  EXPECT_TRUE(find(running, "NDI out")->checked);
  EXPECT_FALSE(find(running, "Camera out")->checked);
  // The title changes with the state but the tag does not: the same tag pauses and resumes.
  EXPECT_EQ(find(running, "Resume queue")->action, kPauseQueue);

  // The waiting text and the paused flag stay set here, so only the job count of 0 can hide both
  // entries.
  busy.active_jobs = 0;
  EXPECT_EQ(find(status_entries(busy), "Paused for live output"), nullptr) << "only while jobs wait";
  EXPECT_EQ(find(status_entries(busy), "Resume queue"), nullptr);
}

class FakeStatusItem final : public StatusItem {
 public:
  void update(const std::vector<StatusEntry>& entries) override { shown = entries; }
  // Hands the tags over and leaves the list empty, so one choice is acted on once however often
  // the item is polled.
  std::vector<std::uint8_t> take_chosen() override { return std::exchange(chosen, {}); }
  std::vector<StatusEntry> shown;
  std::vector<std::uint8_t> chosen;
};

class MenuBarModeTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    tray(true);
    Views views = stubs::stub_views();
    views.refresh_menu_bar = [](bool, bool, std::optional<bool>) {};
    windows = ApplicationWindows::create(port, views, [] { return std::vector<Frame>{{0, 0, 1920, 1080}}; });
    background = install_background(windows, session_host, [this] {
      // The raw pointer is taken before ownership leaves with the return, and the counter tells a
      // reused item from one made again.
      auto made = std::make_unique<FakeStatusItem>();
      item = made.get();
      ++items_made;
      return made;
    });
  }
  void TearDown() override {
    // The background object goes first, while the windows it was installed with still exist.
    // Windows that were not opened, or are gone, come back as null and are skipped.
    background.reset();
    for (ShellWindow* w : {windows->main_window(), windows->render_queue_window()})
      if (w != nullptr) w->remove();
    windows.reset();
    // The probe is set through a free function and not held by the fixture, so it is cleared here
    // or the next test would inherit it.
    set_tray_probe({});
    SessionTest::TearDown();
  }
  void mode(bool on) { m().services.menu_bar_enabled = on; }
  void tray(bool shown) { set_tray_probe([shown] { return shown; }); }
  // Stands for a click in the menu: the tag waits in the fake item until the loop run below lets
  // it be taken. A failed assertion leaves only this helper, not the test that called it.
  void choose(std::uint8_t tag) {
    ASSERT_NE(item, nullptr);
    item->chosen.push_back(tag);
    run_for(100ms);
  }

  std::shared_ptr<shell::testing::FakeHost> port = std::make_shared<shell::testing::FakeHost>();
  std::shared_ptr<ApplicationWindows> windows;
  std::shared_ptr<void> background;
  // Borrowed from the unique_ptr the factory returned; null until an item has been made.
  FakeStatusItem* item = nullptr;
  int items_made = 0;
};

TEST_F(MenuBarModeTest, TheItemFollowsTheModeAndTheDeckComesBackWhenItEnds) {
  run_for(100ms);
  EXPECT_EQ(items_made, 0) << "off: no item";
  mode(true);
  run_for(100ms);
  ASSERT_EQ(items_made, 1);
  EXPECT_EQ(item->shown.front().title, "Open ORVELUNE");
  EXPECT_TRUE(m().services.background_rendering) << "no deck window";

  choose(kOpenDeck);
  ShellWindow* deck = windows->main_window();
  ASSERT_NE(deck, nullptr);
  EXPECT_EQ(deck->size(), QSize(1280, 800));
  EXPECT_FALSE(m().services.background_rendering);

  deck->showMinimized();
  run_for(100ms);
  EXPECT_TRUE(m().services.background_rendering) << "a minimised deck is hidden";

  // With the mode goes the item that could bring the deck back, so a minimised deck has to be
  // restored.
  mode(false);
  run_for(100ms);
  EXPECT_FALSE(deck->isMinimized()) << "restored";
  EXPECT_FALSE(m().services.background_rendering);
  run_for(100ms);
  EXPECT_EQ(items_made, 1);
}

TEST_F(MenuBarModeTest, WithoutATrayTheModeIsOffAndAClosedDeckComesBack) {
  tray(false);
  mode(true);
  run_for(100ms);
  EXPECT_EQ(items_made, 0) << "nothing to show it in";
  EXPECT_FALSE(m().services.background_rendering);

  // The mode was switched on earlier and is not touched again: the arrival of the tray alone must
  // be enough to make the item.
  tray(true);
  run_for(100ms);
  ASSERT_EQ(items_made, 1);
  EXPECT_TRUE(m().services.background_rendering) << "no deck window";
  EXPECT_EQ(windows->main_window(), nullptr);

  tray(false);
  run_for(100ms);
  EXPECT_NE(windows->main_window(), nullptr) << "the tray went: the deck is the way back";
  EXPECT_FALSE(m().services.background_rendering);
}

TEST_F(MenuBarModeTest, ActionsReachTheModelUnlessADialogIsUp) {
  mode(true);
  run_for(100ms);
  const double before = m().value("enabled", false);
  choose(kBypass);
  EXPECT_NE(m().value("enabled", false), before);

  choose(kPauseQueue);
  EXPECT_TRUE(m().services.render_queue.paused);

  choose(kRenderQueue);
  EXPECT_NE(windows->render_queue_window(), nullptr);

  QWidget dialog;
  // The slot is claimed with the address of a local widget, so it is given back below before that
  // widget is destroyed.
  ASSERT_TRUE(session_host->claim_modal(&dialog, model_host::ModalKind{}));
  const double held = m().value("enabled", false);
  choose(kBypass);
  EXPECT_EQ(m().value("enabled", false), held) << "dropped while the dialog is up";
  session_host->release_modal(&dialog);
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing
