/*
 * Drives MenuBars against a real QMenuBar in a real window and reads the result back through Qt's
 * own actions. A fixture builds a window, a bar and a focusable child; a test attaches the bar,
 * usually hands refresh a MenuState, finds menus and items by their shown text, and triggers them.
 * Listeners on the window or its child record which command arrived, which shows the route it
 * took. Menus are looked up anew after a rebuild, since that replaces the QMenu objects. The last
 * test uses a router of its own and checks the commands that act on windows.
 */
#include "ov_views/shell/menus/menu_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <tuple>

#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/install.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"

namespace ov_views::shell::menus {
namespace {

// The static runs the registration once per process and keeps its outcome, so later fixtures only
// check it. It is a function of its own because ASSERT_TRUE has to return from a void function and
// cannot be used in a constructor.
void register_once() {
  static const bool registered = [] {
    ov_ui_testing::kit();
    return register_commands(ov_ui::key_router().registry()).ok();
  }();
  ASSERT_TRUE(registered);
}

// Matches the exact title and gives null when there is none. A rebuild replaces the menus, so
// tests call this again after a refresh that changed something.
QMenu* menu_named(QMenuBar& bar, const QString& title) {
  for (QAction* action : bar.actions())
    if (action->text() == title) return action->menu();
  return nullptr;
}

// The item shown as `text`, with its shortcut after a tab when it has one.
QAction* item(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions())
    if (action->text() == text) return action;
  // A missing item is reported here, as a non-fatal failure; the caller's own check sees a
  // non-null pointer either way.
  ADD_FAILURE() << "no item " << text.toStdString();
  // One shared empty action lets chained calls such as item(...)->isEnabled() run on without
  // dereferencing null.
  static QAction none;
  return &none;
}

// A deck-like window with a bar and a focusable element below its root.
class MenuBarTest : public ::testing::Test {
 protected:
  MenuBarTest() {
    register_once();
    auto* layout = new QVBoxLayout(window.get());
    layout->setMenuBar(bar);
    focused->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(focused);
  }

  // Members are built in this order because bar and focused take the window as their parent. They
  // are destroyed in reverse, so bars goes before the window deletes the bar.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QMenuBar* bar = new QMenuBar(window.get());
  QWidget* focused = new QWidget(window.get());
  MenuBars bars;
};

TEST_F(MenuBarTest, ShowsTheMenusWithShortcutTextsAndRebuildsOnlyOnAChange) {
  bars.attach(bar);
  // attach alone fills the bar, so the nine titles are there before the first refresh.
  ASSERT_EQ(bar->actions().size(), 9);
  QMenu* file = menu_named(*bar, "File");
  ASSERT_TRUE(file);
  EXPECT_TRUE(item(file, "Save Session\tCtrl+S"));
  EXPECT_TRUE(item(file, "Render Queue…"));
  // No export label has been given yet, so just the ellipsis and the shortcut are left of the
  // item's text, and it is off.
  EXPECT_FALSE(item(file, "…\tCtrl+R")->isEnabled());

  // The ampersand in the file name has to come out doubled, because Qt reads a single one in an
  // action's text as a mnemonic marker.
  MenuState state{.recent_sessions = {"/shows/R&D.orvelune"}, .unsaved_changes = true,
                  .export_label = "Export Movie", .export_enabled = true};
  EXPECT_TRUE(bars.refresh(state));
  file = menu_named(*bar, "File");
  EXPECT_TRUE(item(file, "Save Session…\tCtrl+S"));
  EXPECT_TRUE(item(file, "Export Movie…\tCtrl+R")->isEnabled());
  EXPECT_EQ(item(file, "Open Recent Session")->menu()->actions().front()->text(), "R&&D.orvelune");

  EXPECT_FALSE(bars.refresh(state));
  // An attach, one changed state and one equal state give a count of 1: neither the fill made by
  // attach nor an equal snapshot counts as a rebuild.
  EXPECT_EQ(bars.rebuilds(), 1u);
  state.split = true;
  EXPECT_TRUE(bars.refresh(state));
  EXPECT_TRUE(item(menu_named(*bar, "Looks"), "A/B Split\t\\")->isChecked());
  EXPECT_EQ(bars.rebuilds(), 2u);
}

// A movie that loops changes the state twice a loop: an open menu stays as
// it is under the pointer, and the bar takes the last state once it closes.
TEST_F(MenuBarTest, AnOpenMenuIsNotTakenAwayByAChangeButRebuiltWhenItCloses) {
  ov_ui_testing::show_active(window.get());
  bars.attach(bar);
  bars.refresh(MenuState{.movie = MovieState{.playing = true}});
  QMenu* playback = menu_named(*bar, "Playback");
  ASSERT_TRUE(playback);
  // popup returns at once, unlike exec, so the test can go on while the menu is open.
  playback->popup(window->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(playback->isVisible());
  // QPointer turns null when its action is deleted, which is how the check further down notices a
  // menu emptied under the pointer.
  const QPointer<QAction> pause = item(playback, "Pause\tSpace");

  // refresh answers whether the state changed, not whether the bar was rebuilt: it is true here
  // although the open menu puts the rebuild off.
  EXPECT_TRUE(bars.refresh(MenuState{.movie = MovieState{.playing = false}}));
  EXPECT_TRUE(bars.refresh(MenuState{.movie = MovieState{.playing = true, .looping = true}}));
  QCoreApplication::processEvents();
  EXPECT_EQ(menu_named(*bar, "Playback"), playback);
  EXPECT_TRUE(playback->isVisible());
  EXPECT_TRUE(pause);
  // The looping state has been received but not applied, so the open menu still shows the state it
  // was built from.
  EXPECT_FALSE(item(playback, "Loop Whole Movie\tL")->isChecked());

  playback->hide();
  QCoreApplication::processEvents();
  QMenu* rebuilt = menu_named(*bar, "Playback");
  ASSERT_TRUE(rebuilt);
  EXPECT_NE(rebuilt, playback);
  // Of the two states that came in while the menu was open, the later one is shown, hence the
  // check mark.
  EXPECT_TRUE(item(rebuilt, "Loop Whole Movie\tL")->isChecked());
}

TEST_F(MenuBarTest, AnItemSendsItsCommandInItsWindowAndIsOffWhereNothingTakesIt) {
  std::vector<std::string> received;
  // One listener sits on the window and the other on its focused child. Play is received on the
  // window although the child has the focus, so a command also reaches the parents of the focused
  // element.
  auto play = ov_ui::on_action(window.get(), TogglePlay::kName,
                               [&](const ov_ui::Action& action, ov_ui::DispatchContext&) {
                                 received.emplace_back(action.name());
                               });
  auto session = ov_ui::on_action(focused, TriggerSessionLook::kName,
                                  [&](const ov_ui::Action& action, ov_ui::DispatchContext&) {
                                    // Positions count from 0 while the shortcuts count from 1, so
                                    // the item shown as "B\t2" arrives as "look 1". The cast holds
                                    // because this listener is registered under that command's
                                    // name.
                                    received.push_back("look " + std::to_string(
                                        static_cast<const TriggerSessionLook&>(action).position));
                                  });
  ov_ui_testing::show_active(window.get());
  focused->setFocus();
  bars.attach(bar);
  PerformMenu perform{.session_looks = {{"A", false}, {"B", true}}, .session_look_count = 2,
                      .launch_available = true};
  bars.refresh(MenuState{.perform = perform, .movie = MovieState{}});

  QMenu* playback = menu_named(*bar, "Playback");
  // Emitting the signal stands for opening the menu: the items bring their enabled state up to
  // date on it, without a popup on screen.
  emit playback->aboutToShow();
  QAction* play_item = item(playback, "Play\tSpace");
  ASSERT_TRUE(play_item);
  EXPECT_TRUE(play_item->isEnabled());
  EXPECT_FALSE(item(playback, "Next Frame\t→")->isEnabled());  // nothing listens for it here
  play_item->trigger();
  QMenu* perform_menu = menu_named(*bar, "Perform");
  emit perform_menu->aboutToShow();
  QAction* second = item(perform_menu, "B\t2");
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->isChecked());
  second->trigger();
  EXPECT_EQ(received, (std::vector<std::string>{"orvelune::TogglePlay", "look 1"}));
}

TEST_F(MenuBarTest, TheTextEditingItemsStayOnWithNoTextFieldFocused) {
  ov_ui_testing::show_active(window.get());
  focused->setFocus();
  bars.attach(bar);
  bars.refresh(MenuState{});
  QMenu* edit = menu_named(*bar, "Edit");
  ASSERT_TRUE(edit);
  emit edit->aboutToShow();
  for (QAction* action : edit->actions()) {
    if (action->isSeparator()) continue;
    // Cuts the shortcut off: of a text such as "Save Session\tCtrl+S" the part before the tab is
    // compared.
    const QString label = action->text().section('\t', 0, 0);
    // Undo and Redo follow the model's history, empty here.
    EXPECT_EQ(action->isEnabled(), label != "Undo" && label != "Redo") << label.toStdString();
  }
}

TEST_F(MenuBarTest, AnItemChosenWhileTheBarHoldsTheKeyboardGoesToTheElementFocusedBefore) {
  std::vector<std::string> received;
  // The listener is on the focused child, a sibling of the bar. A command sent from the bar itself
  // would climb to the window and miss it.
  auto play = ov_ui::on_action(focused, TogglePlay::kName, [&](const ov_ui::Action& action, ov_ui::DispatchContext&) {
    received.emplace_back(action.name());
  });
  ov_ui_testing::show_active(window.get());
  focused->setFocus();
  bars.attach(bar);
  bars.refresh(MenuState{.movie = MovieState{}});
  // The bar's own keyboard navigation (Alt) takes the focus for a while.
  bar->setFocusPolicy(Qt::StrongFocus);
  bar->setFocus();
  // Without the focus really on the bar, the checks below would pass for the wrong reason.
  ASSERT_EQ(window->focusWidget(), bar);
  QMenu* playback = menu_named(*bar, "Playback");
  emit playback->aboutToShow();
  QAction* play_item = item(playback, "Play\tSpace");
  EXPECT_TRUE(play_item->isEnabled());
  play_item->trigger();
  EXPECT_EQ(received, std::vector<std::string>{"orvelune::TogglePlay"});
}

// Escape in a menu opened from the bar leaves the bar in its own keyboard
// navigation, where Space and the look keys did nothing until a second
// Escape: the keyboard goes back to the element that had it.
TEST_F(MenuBarTest, AMenuClosedWithEscapeGivesTheKeyboardBack) {
  ov_ui_testing::show_active(window.get());
  focused->setFocus();
  bars.attach(bar);
  QMenu* playback = menu_named(*bar, "Playback");
  ASSERT_TRUE(playback);
  bar->setActiveAction(playback->menuAction());  // as a click on its title does
  QCoreApplication::processEvents();
  ASSERT_TRUE(playback->isVisible());

  ov_ui_testing::key_click(playback, "escape");
  // Several turns, so that work queued during one turn is handled in a following one before the
  // focus is read.
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  EXPECT_FALSE(playback->isVisible());
  EXPECT_EQ(window->focusWidget(), focused);
  // A null active action shows that the bar has left its keyboard navigation.
  EXPECT_FALSE(bar->activeAction());
}

// What the desktop adds on the system the menus were drawn for: without them
// no item would reach full screen or bring the deck back.
TEST_F(MenuBarTest, ViewEndsWithFullScreenAndWindowWithTheDeck) {
  // Declared before the subscriptions, so it outlives the listeners that write to it by reference.
  std::vector<std::string> received;
  std::vector<ov_ui::Subscription> listening;
  for (const std::string_view name : {ToggleFullscreen::kName, ShowDeck::kName})
    listening.push_back(ov_ui::on_action(focused, name, [&](const ov_ui::Action& action, ov_ui::DispatchContext&) {
      received.emplace_back(action.name());
    }));
  ov_ui_testing::show_active(window.get());
  focused->setFocus();
  bars.attach(bar);
  for (const auto& [menu, text, command] : {std::tuple{"View", "Full Screen", "orvelune::ToggleFullscreen"},
                                            std::tuple{"Window", "Orvelune", "orvelune::ShowDeck"}}) {
    QMenu* shown = menu_named(*bar, menu);
    ASSERT_TRUE(shown);
    // Guards the index of the last item but one, used on the next line.
    ASSERT_GE(shown->actions().size(), 2);
    EXPECT_TRUE(shown->actions()[shown->actions().size() - 2]->isSeparator()) << menu;
    QAction* last = shown->actions().back();
    EXPECT_EQ(last->text(), text);
    emit shown->aboutToShow();
    EXPECT_TRUE(last->isEnabled()) << menu;
    last->trigger();
    EXPECT_EQ(received.back(), command);
  }
  // The listener above merely recorded the command and the window never went full screen, so the
  // item must come up unchecked.
  emit menu_named(*bar, "View")->aboutToShow();
  EXPECT_FALSE(menu_named(*bar, "View")->actions().back()->isChecked());
}

TEST_F(MenuBarTest, ThePlatformCommandsActOnTheWindows) {
  // A router of its own keeps the binding count and the application-wide listeners apart from the
  // shared one. The commands are registered before install_menus, which binds keys.
  ov_ui::KeyRouter router;
  ASSERT_TRUE(register_commands(router.registry()).ok());
  ov_ui::text_editor::register_actions(router.registry());
  int acknowledgements = 0;
  install_menus(router, [&] { ++acknowledgements; });
  // Adding or removing a shortcut in install_menus changes this number.
  EXPECT_EQ(router.bindings().size(), 62u);
  ov_ui_testing::show_active(window.get());
  const auto send = [&](const ov_ui::Action& command) { return router.dispatch_action(command, {}); };
  EXPECT_TRUE(send(OpenAcknowledgements()));
  EXPECT_EQ(acknowledgements, 1);
  // The same command maximizes the window and then restores it. Both checks come before Minimize,
  // which changes the window's state again.
  EXPECT_TRUE(send(Zoom()));
  EXPECT_TRUE(window->isMaximized());
  EXPECT_TRUE(send(Zoom()));
  EXPECT_FALSE(window->isMaximized());
  EXPECT_TRUE(send(HideOthers()));
  EXPECT_TRUE(send(Minimize()));
  EXPECT_TRUE(window->isMinimized());

  // A later Quit listener (the window manager's quit flow) runs first and
  // keeps the plain quit from running.
  int quit_flows = 0;
  auto flow = router.on_app_action(Quit::kName, ov_ui::Phase::Bubble,
                                   [&](const ov_ui::Action&, ov_ui::DispatchContext&) { ++quit_flows; });
  EXPECT_TRUE(send(Quit()));
  EXPECT_EQ(quit_flows, 1);
}

}  // namespace
}  // namespace ov_views::shell::menus
