/*
 * Drives the panel window through its life on a test host: opening, placing and saving its frame,
 * closing, passing commands to the deck window, standing still under a dialog and walking its keys
 * with Tab. Tests change the host's model inside ov_ui::update, and the window registry opens or
 * removes the panel in a pass that runs after the update's body. The fixture opens the deck window
 * first and counts the play commands that reach its root. What gets stored is read from
 * host->writes, a log that tests clear just before the step they measure. Timing tests swap in a
 * fake clock before they show the panel.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_scheduler.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/menu_bar.h"
#include "ov_views/shell/panel_window/panel_window.h"
#include "shell_fixture.h"

namespace ov_views::shell::testing {
namespace {

using namespace std::chrono_literals;
using ov_prefs::Key;
using ov_prefs::PrefValue;
using panel_window::PanelWindow;

PrefValue list(ov_prefs::StringArray entries) { return PrefValue::of_string_array(std::move(entries)); }

class PanelTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Called from SetUp rather than a constructor, so a derived fixture's override runs and its
    // members already exist. It has to come before make(), which works with the hooks placed in
    // views.
    configure();
    make();
    ApplicationWindows::install_actions(windows);
    main = open_main();
    // Listens at the root of the deck window, in the bubble phase. A command given in the panel
    // window raises the count only if it is forwarded across to this window.
    deck_listener = ov_ui::on_action(
        main->root(), menus::TogglePlay::kName,
        [this](const ov_ui::Action&, ov_ui::DispatchContext&) { ++deck_plays; }, ov_ui::Phase::Bubble);
  }
  // What a fixture adds to the views before the windows are made.
  virtual void configure() {}
  // Space's command given in the panel window.
  int play_in_panel() {
    // Returns the running total, not the result of this one call: 0 means nothing has arrived so
    // far, and a second successful call in one test would give 2.
    ov_ui::dispatch_action(view(), menus::TogglePlay());
    return deck_plays;
  }
  // The model shows the panel; the window follows one deferred pass later.
  ShellWindow* show_panel() {
    // The expectation inside the body runs before the update ends, so the window has to appear
    // between the body's return and the update's. The result is null if the pass opened nothing.
    ov_ui::update([&] {
      host->show_panel(true);
      EXPECT_EQ(windows->panel_window(), nullptr) << "not before the pass";
    });
    return windows->panel_window();
  }
  // Needs an open panel window: the registry's pointer is used without a check.
  PanelWindow* view() const { return windows->panel_window()->root_as<PanelWindow>(); }
  // Keeps the order of the writes and any duplicates, so the size of the result is the number of
  // times the key was written, not the number of distinct values.
  std::vector<PrefValue> written(Key key) const {
    std::vector<PrefValue> values;
    for (const auto& [k, v] : host->writes)
      if (k == key) values.push_back(v);
    return values;
  }
  static void settle() { QApplication::processEvents(); }

  ShellWindow* main = nullptr;
  ov_ui::Subscription deck_listener;
  int deck_plays = 0;
};

TEST_F(PanelTest, NoPanelWindowAtLaunchThenOneFollowingTheModel) {
  EXPECT_EQ(windows->panel_window(), nullptr);
  ShellWindow* panel = show_panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), "ORVELUNE Modulation");
  EXPECT_EQ(panel->minimumSize(), QSize(720, 300));
  EXPECT_TRUE(panel->windowFlags().testFlag(Qt::Tool)) << "floating above the deck";
  EXPECT_FALSE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
  // On a 1920 by 1080 screen: 440 + 1040 / 2 = 960 and 320 + 440 / 2 = 540, the middle both ways.
  EXPECT_EQ(panel->geometry(), QRect(440, 320, 1040, 440)) << "the default frame, centred";
  EXPECT_EQ(panel->root()->objectName(), "panel-window");
  EXPECT_NE(panel->findChild<QWidget*>("panel-window/title"), nullptr);
  EXPECT_NE(panel->findChild<QWidget*>("drawer/modulation-bar"), nullptr);
  EXPECT_NE(panel->findChild<QWidget*>("drawer/modulation-content"), nullptr);
  EXPECT_EQ(play_in_panel(), 1) << "the deck takes the command";

  // Two layout changes in one turn open one window.
  ov_ui::update([&] {
    host->changed(kLayoutChanged);
    host->changed(kLayoutChanged);
  });
  EXPECT_EQ(windows->panel_window(), panel);

  ov_ui::update([&] { host->show_panel(false); });
  EXPECT_EQ(windows->panel_window(), nullptr);
  // The old pointer is read after the registry has let go of the window, so removal must not
  // delete the object on the spot.
  EXPECT_TRUE(panel->gone());
}

TEST_F(PanelTest, TheStoredFrameIsUsedWhenItLiesOnAScreen) {
  // The first entry has three numbers instead of four and is passed over. The second gives x, y,
  // width and height after its prefix.
  host->prefs.insert_or_assign(Key::panelWindowFrames, list({"1,2,3", "modulation:200,150,1100,500"}));
  EXPECT_EQ(show_panel()->geometry(), QRect(200, 150, 1100, 500));

  // Closed by the system without its handler: the next change reopens it
  // at the frame it had.
  ShellWindow* panel = windows->panel_window();
  panel->remove();
  ov_ui::update([&] { host->changed(kLayoutChanged); });
  ASSERT_NE(windows->panel_window(), nullptr);
  EXPECT_NE(windows->panel_window(), panel);
  EXPECT_EQ(windows->panel_window()->geometry(), QRect(200, 150, 1100, 500));
}

TEST_F(PanelTest, AStoredFrameMostlyOffTheScreenReopensWholeOnIt) {
  host->prefs.insert_or_assign(Key::panelWindowFrames, list({"modulation:1650,900,1100,500"}));
  // The stored frame would end at 1650 + 1100 = 2750 and 900 + 500 = 1400. It keeps its size and
  // is pushed back to 1920 - 1100 = 820 and 1080 - 500 = 580.
  EXPECT_EQ(show_panel()->geometry(), QRect(820, 580, 1100, 500));
}

TEST_F(PanelTest, AQuietLaunchOpensThePanelWithoutTheFocus) {
  ::setenv("ORVELUNE_QA_NO_ACTIVATE", "", 1);
  // An EXPECT, not an ASSERT, so that a failure still reaches the unsetenv. The variable belongs
  // to the whole process, and the launch test expects this attribute to be off.
  EXPECT_TRUE(show_panel()->testAttribute(Qt::WA_ShowWithoutActivating));
  ::unsetenv("ORVELUNE_QA_NO_ACTIVATE");
}

TEST_F(PanelTest, TheFrameIsSavedOnce500MsAfterTheWindowLastMoved) {
  ov_ui_testing::ScopedFakeScheduler clock;
  ShellWindow* panel = show_panel();
  settle();
  clock->advance(1s);  // the opening's own bounds change
  host->writes.clear();
  // Twenty moves 100 ms apart take two seconds, far beyond the delay, yet nothing may be written
  // because each move starts the wait again. The last move has x = 119 and is followed by 100 ms
  // here, then 399 ms, then 1 ms: 500 in all.
  for (int step = 0; step < 20; ++step) {
    panel->move(100 + step, 60);
    // Delivers the move to the window before the clock goes on; otherwise the wait would not
    // restart at this step.
    settle();
    clock->advance(100ms);
  }
  EXPECT_TRUE(written(Key::panelWindowFrames).empty()) << "still moving";
  clock->advance(399ms);
  EXPECT_TRUE(written(Key::panelWindowFrames).empty());
  clock->advance(1ms);
  ASSERT_EQ(written(Key::panelWindowFrames).size(), 1u);
  const QRect last = panel->geometry();
  EXPECT_EQ(last.size(), QSize(1040, 440));
  // The expected text comes from geometry(), not from the numbers given to move(): Qt moves a
  // window by its outer frame, while geometry() leaves the decoration out.
  EXPECT_EQ(*written(Key::panelWindowFrames).front().get_if<ov_prefs::StringArray>(),
            ov_prefs::StringArray{panel_window::frame_text({float(last.x()), float(last.y()), 1040, 440})})
      << "the last frame, inside the window's decoration";

  // The same frame again writes nothing.
  panel->move(119, 61);
  settle();
  // Goes back to the position already stored. The log was not cleared after the first save, so a
  // size of one at the end means that no second write came.
  panel->move(119, 60);
  settle();
  clock->advance(1s);
  EXPECT_EQ(written(Key::panelWindowFrames).size(), 1u);
}

TEST_F(PanelTest, SavingReplacesEveryStoredEntryUnlessTheTextIsAmongThem) {
  host->prefs.insert_or_assign(Key::panelWindowFrames, list({"a:1,2,3,4", "5,6,7,8", "9,10,11,12"}));
  // Formats as "5,6,7,8", which equals the second entry, so the list stays as it is, other entries
  // included.
  panel_window::save_frame(*host, Frame{5, 6, 7, 8});
  EXPECT_TRUE(host->writes.empty());
  // No entry has this text, so all three give way to a single one. Whole numbers are written
  // without decimals: 64 stays "64", while 120.5 keeps its fraction.
  panel_window::save_frame(*host, Frame{120.5f, 64, 1040, 440});
  EXPECT_EQ(host->prefs.at(Key::panelWindowFrames), list({"120.5,64,1040,440"}));

  host->modal_window = main;
  panel_window::save_frame(*host, Frame{1, 1, 1040, 440});
  EXPECT_EQ(host->prefs.at(Key::panelWindowFrames), list({"120.5,64,1040,440"})) << "dropped under a dialog";
}

TEST_F(PanelTest, CloseInThePanelMarksItClosedAndTheNextPassRemovesIt) {
  ShellWindow* panel = show_panel();
  int application_closes = 0;
  // Would count a close command that travelled on past the panel to the application. It must stay
  // at zero, or closing the panel would also trigger the application's own close.
  auto app_close = ov_ui::key_router().on_app_action(
      menus::CloseWindow::kName, ov_ui::Phase::Bubble,
      [&](const ov_ui::Action&, ov_ui::DispatchContext&) { ++application_closes; });
  host->writes.clear();
  ov_ui::update([&] {
    ov_ui::dispatch_action(view(), menus::CloseWindow());
    EXPECT_FALSE(panel->gone()) << "the window waits for the model";
  });
  // One write whose value is an empty array, which is different from no write at all.
  EXPECT_EQ(written(Key::openPanelWindows), std::vector<PrefValue>{list({})});
  EXPECT_TRUE(panel->gone());
  EXPECT_EQ(windows->panel_window(), nullptr);
  EXPECT_EQ(written(Key::panelWindowFrames).size(), 1u) << "its frame is kept as it goes";
  EXPECT_EQ(application_closes, 0);
}

TEST_F(PanelTest, TheCloseButtonSavesTheFrameAtOnceAndMarksThePanelClosed) {
  // This clock is never advanced, so the frame write found below cannot come from the delayed
  // save; the close itself must make it.
  ov_ui_testing::ScopedFakeScheduler clock;
  ShellWindow* panel = show_panel();
  // A QPointer turns null when its widget is deleted, which lets the test ask later whether the
  // bar outlived the window that showed it.
  const QPointer<QWidget> bar = panel->findChild<QWidget*>("drawer/modulation-bar");
  host->writes.clear();
  EXPECT_TRUE(user_close(panel));
  EXPECT_EQ(windows->panel_window(), nullptr);
  ASSERT_EQ(written(Key::panelWindowFrames).size(), 1u);
  EXPECT_EQ(written(Key::openPanelWindows), std::vector<PrefValue>{list({})});
  // Qt holds back deleteLater() until control returns to the event loop, so the pending deletions
  // are forced here before the bar is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(bar) << "the drawer keeps its pieces";
  EXPECT_EQ(windows->panel_window(), nullptr) << "the model change that follows finds nothing to do";
}

TEST_F(PanelTest, TheTitleStripMovesOrZoomsTheWindow) {
  ShellWindow* panel = show_panel();
  ov_ui_testing::show_active(panel);
  QWidget* strip = panel->findChild<QWidget*>("panel-window/title");
  const QPoint at(strip->width() - 20, strip->height() / 2);
  // Events go straight to the strip, so Qt adds none of its own and the full order of a gesture
  // must be spelled out. A move event names no button as its cause; the held ones are only in
  // `buttons`.
  const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), strip->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(strip, &event);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_TRUE(view()->title_drag());
  send(QEvent::MouseMove, Qt::NoButton);
  EXPECT_FALSE(view()->title_drag()) << "a move without the button only disarms";
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseMove, Qt::LeftButton);
  EXPECT_FALSE(view()->title_drag()) << "the move is the system's from here";
  send(QEvent::MouseButtonRelease, Qt::NoButton);

  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  // Qt sends a double click in place of the second press, so the first click's press and release
  // come before it.
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  EXPECT_FALSE(view()->title_drag()) << "a double click never moves";
  EXPECT_TRUE(panel->isMaximized());
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  send(QEvent::MouseButtonPress, Qt::LeftButton);  // the third click
  EXPECT_TRUE(view()->title_drag());
}

TEST_F(PanelTest, ADialogOfAnotherWindowBlocksThePanelUntilItEnds) {
  ShellWindow* panel = show_panel();
  ov_ui_testing::show_active(panel);
  QWidget* focused = view()->bar_focus();
  focused->setFocus();
  ASSERT_EQ(panel->focusWidget(), focused);
  const auto contexts = [&] { return ov_ui::key_contexts(view()); };
  EXPECT_EQ(contexts(), (std::vector<std::string>{"Orvelune", "OvUtilityWindow", "OvPanelWindow"}));

  ov_ui::update([&] { host->set_modal(main); });
  EXPECT_TRUE(view()->blocked());
  EXPECT_TRUE(contexts().empty());
  EXPECT_NE(panel->findChild<QWidget*>("library/save-modal"), nullptr);
  EXPECT_EQ(play_in_panel(), 0) << "no deck command is forwarded";
  // The blocked view holds the focus itself, so keys do not reach the widget that had it. That
  // widget must be remembered for the end of the dialog.
  EXPECT_EQ(panel->focusWidget(), view());

  ov_ui::update([&] { host->set_modal(nullptr); });
  EXPECT_FALSE(view()->blocked());
  EXPECT_EQ(contexts(), (std::vector<std::string>{"Orvelune", "OvUtilityWindow", "OvPanelWindow"}));
  // One, not two: the command given while blocked was dropped, not kept for later.
  EXPECT_EQ(play_in_panel(), 1);
  EXPECT_EQ(panel->focusWidget(), focused) << "the focus comes back";
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(panel->findChild<QWidget*>("library/save-modal"), nullptr);

  // A dialog of the panel window itself that keeps handling input.
  ov_ui::update([&] { host->set_modal(panel, true); });
  EXPECT_FALSE(view()->blocked());
  EXPECT_EQ(panel->focusWidget(), focused);
}

TEST_F(PanelTest, LeavingTheWindowEndsASongGestureOfTheDrawer) {
  ShellWindow* panel = show_panel();
  ov_ui_testing::show_active(panel);
  // The stub's count only serves as a baseline here, and the test asks for more rather than
  // exactly one more. It is read again before hiding, so the deactivation cannot pass for the
  // hide.
  const int before = stubs::stub_drawer()->song_drags_released();
  // Another application comes forward.
  QApplication::setActiveWindow(nullptr);
  EXPECT_GT(stubs::stub_drawer()->song_drags_released(), before) << "deactivated";
  const int shown = stubs::stub_drawer()->song_drags_released();
  panel->hide();
  EXPECT_GT(stubs::stub_drawer()->song_drags_released(), shown) << "hidden";
}

// Tab and Shift-Tab walk the panel's keys in order, round its ends, as in the
// deck: the window handles them itself.
TEST_F(PanelTest, TabWalksThePanelsKeys) {
  ShellWindow* panel = show_panel();
  ASSERT_NE(panel, nullptr);
  QWidget* content = stubs::stub_drawer()->panel_content();
  std::vector<QWidget*> keys;
  for (const char* id : {"stub/first", "stub/second", "stub/third"}) {
    auto* key = new QWidget(content);
    key->setObjectName(id);
    key->setFocusPolicy(Qt::TabFocus);
    // The vector's size is read before the key is added, giving x = 0, 40 and 80: three keys side
    // by side with gaps of 10.
    key->setGeometry(int(keys.size()) * 40, 0, 30, 20);
    key->show();
    keys.push_back(key);
  }
  ov_ui_testing::show_active(panel);
  settle();
  const auto focused = [&] {
    QWidget* now = panel->focusWidget();
    return now ? now->objectName().toStdString() : std::string("nothing");
  };
  struct Step {
    const char* key;
    const char* lands;
  };
  for (const Step step : {Step{"tab", "stub/first"}, Step{"tab", "stub/second"}, Step{"tab", "stub/third"},
                          Step{"tab", "stub/first"}, Step{"shift-tab", "stub/third"}, Step{"shift-tab", "stub/second"}}) {
    ov_ui_testing::key_click(panel, step.key);
    settle();
    EXPECT_EQ(focused(), step.lands) << step.key;
  }
  // The keys are children of the drawer's content, not of anything this test owns, so they are
  // taken out by hand and cannot join a later walk through the same content.
  for (QWidget* key : keys) delete key;
}

// The panel window with the bar the other windows carry, kept by the same
// bars as theirs.
class PanelBarTest : public PanelTest {
 protected:
  void configure() override {
    views.attach_menu_bar = [this](QMenuBar* bar) { bars.attach(bar); };
    bars.refresh(menus::MenuState{.movie = menus::MovieState{}});
  }
  // The item of `menu` in the panel window's bar whose label starts with
  // `label`, its state as the menu opens.
  QAction* item(const QString& menu, const QString& label) {
    for (QAction* heading : windows->panel_window()->menu_bar()->actions()) {
      if (heading->text() != menu) continue;
      // Sent by hand because no menu really opens here; the handlers that bring the items up to
      // date run on this signal.
      emit heading->menu()->aboutToShow();
      // Qt keeps a shortcut after a tab in the item's text, so only the part before it is
      // compared, and in full: "Play\tSpace" matches "Play", but "Play All" does not.
      for (QAction* action : heading->menu()->actions())
        if (action->text().section('\t', 0, 0) == label) return action;
    }
    // Records the failure without ending the test, so callers must check for null before they use
    // the item.
    ADD_FAILURE() << "no item " << label.toStdString() << " in " << menu.toStdString();
    return nullptr;
  }

  menus::MenuBars bars;
};

TEST_F(PanelBarTest, ItsBarGivesTheDeckItsCommandsAndClosesThePanel) {
  ShellWindow* panel = show_panel();
  ASSERT_NE(panel, nullptr);
  ov_ui_testing::show_active(panel);
  QMenuBar* bar = panel->menu_bar();
  ASSERT_EQ(bar->actions().size(), 9);
  EXPECT_EQ(bar->geometry(), QRect(0, 0, panel->width(), bar->height()));
  EXPECT_EQ(panel->root()->geometry(), QRect(0, bar->height(), panel->width(), panel->height() - bar->height()));

  QAction* play = item("Playback", "Play");
  ASSERT_TRUE(play);
  EXPECT_TRUE(play->isEnabled()) << "forwarded to the deck";
  play->trigger();
  EXPECT_EQ(deck_plays, 1);
  // The deck window does not take it either: off here as there.
  QAction* zoom = item("View", "Zoom In");
  ASSERT_TRUE(zoom);
  EXPECT_FALSE(zoom->isEnabled());

  int application_closes = 0;
  auto app_close = ov_ui::key_router().on_app_action(
      menus::CloseWindow::kName, ov_ui::Phase::Bubble,
      [&](const ov_ui::Action&, ov_ui::DispatchContext&) { ++application_closes; });
  QAction* close = item("File", "Close");
  ASSERT_TRUE(close);
  EXPECT_TRUE(close->isEnabled());
  host->writes.clear();
  // Triggered inside an update so that the pass that removes the window has run by the time of the
  // checks.
  ov_ui::update([&] { close->trigger(); });
  EXPECT_EQ(written(Key::openPanelWindows), std::vector<PrefValue>{list({})});
  EXPECT_TRUE(panel->gone());
  EXPECT_EQ(windows->panel_window(), nullptr);
  EXPECT_EQ(application_closes, 0) << "the panel's own Close, not the application's";
}

}  // namespace
}  // namespace ov_views::shell::testing
