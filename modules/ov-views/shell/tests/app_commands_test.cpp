/*
 * Sends the shell's menu commands through the action dispatch and checks what they do to the
 * windows, the quit flow, the menu bar and the model host. The fixture puts counting callbacks
 * into the Views record, makes the registry and installs the commands on it; each test then sends
 * actions as a menu would and reads the counters, the window accessors or the captured error
 * output. Several tests drop the registry halfway, since the installed commands outlive it and
 * must cope with that.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "ov_ui/keys.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/menus/commands.h"
#include "shell_fixture.h"

namespace ov_views::shell::testing {
namespace {

namespace m = menus;

class CommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    views.show_about_panel = [this] { ++abouts; };
    views.check_for_updates = [this] { ++update_checks; };
    // The counting callbacks go in before the registry is made, and the commands are installed
    // last because they need the registry.
    make();
    ApplicationWindows::install_actions(windows);
  }
  // As a menu item sends it: to the active window's focused element, else
  // to the application alone.
  static void send(const ov_ui::Action& command) {
    // Without an active window the target is null and only the application's listeners can answer.
    QWidget* window = QApplication::activeWindow();
    ov_ui::dispatch_action(window != nullptr ? window->focusWidget() : nullptr, command);
  }
  static std::string printed(const ov_ui::Action& command) {
    ::testing::internal::CaptureStderr();
    // Only output written during the dispatch itself is captured; a message from later deferred
    // work would be missed.
    send(command);
    return ::testing::internal::GetCapturedStderr();
  }
  // An application listener registered before the commands' own.
  static ov_ui::Subscription earlier(std::string_view name, int& runs) {
    // The listener keeps a reference to runs, so the counter has to outlive the returned
    // subscription. The tests declare the counter first, which makes it go last.
    return ov_ui::key_router().on_app_action(name, ov_ui::Phase::Bubble,
                                             [&runs](const ov_ui::Action&, ov_ui::DispatchContext&) { ++runs; });
  }

  int abouts = 0;
  int update_checks = 0;
};

TEST_F(CommandsTest, WindowCommandsOpenOrRaiseTheirWindows) {
  const struct {
    const ov_ui::Action& command;
    ShellWindow* (ApplicationWindows::*window)() const;
  } cases[] = {
      {m::OpenSetup(), &ApplicationWindows::setup_window},
      {m::ShowSetupWindow(), &ApplicationWindows::setup_window},
      {m::OpenRenderQueue(), &ApplicationWindows::render_queue_window},
      {m::OpenWorkflowGuide(), &ApplicationWindows::workflow_guide_window},
      {m::OpenReferenceGuide(), &ApplicationWindows::reference_guide_window},
  };
  for (const auto& c : cases) {
    send(c.command);
    // Read through the accessor after each send. The first send has to register a window and the
    // second has to leave the same pointer there, which tells raising from opening again.
    ShellWindow* window = (*windows.*c.window)();
    ASSERT_NE(window, nullptr) << c.command.name();
    send(c.command);
    EXPECT_EQ((*windows.*c.window)(), window) << c.command.name();
  }
  send(m::About());
  send(m::CheckForUpdates());
  EXPECT_EQ(abouts, 1);
  EXPECT_EQ(update_checks, 1);
}

TEST_F(CommandsTest, ShowDeckReportsAGoneWindowAndNothingElse) {
  EXPECT_EQ(printed(m::ShowDeck()), "");
  // Removing the window directly leaves its handle in the registry, so ShowDeck finds a dead
  // window. With no deck opened at all, as above, it stays silent.
  open_main()->remove();
  EXPECT_EQ(printed(m::ShowDeck()), "orvelune: window: window not found\n");
  // The commands remain installed without the registry and report that instead of touching it.
  windows.reset();
  EXPECT_EQ(printed(m::OpenRenderQueue()), "orvelune: window: entity released\n");
}

TEST_F(CommandsTest, QuitGoesToTheQuitFlowInsteadOfThePlainQuit) {
  int plain = 0;
  // Stands for the plain quit. It must stay at 0, so the command's handler has to stop Quit from
  // travelling on.
  auto before = earlier(m::Quit::kName, plain);
  // Install again after the plain quit, as the start-up does.
  ApplicationWindows::install_actions(windows);
  send(m::Quit());
  EXPECT_EQ(quit_requests, 1);
  EXPECT_EQ(plain, 0);

  int others = 0;
  auto also = earlier(m::CloseAllWindows::kName, others);
  ApplicationWindows::install_actions(windows);
  send(m::CloseAllWindows());
  // One more request, not several, although the actions have by now been installed three times: a
  // repeated installation must not stack its handlers.
  EXPECT_EQ(quit_requests, 2);
  EXPECT_EQ(others, 1) << "Close All goes on to other listeners";

  windows.reset();
  // With nothing left to ask, Quit must still be consumed, or the plain listener would run after
  // all.
  send(m::Quit());
  EXPECT_EQ(quit_requests, 2);
  EXPECT_EQ(plain, 0) << "handled even with the registry gone";
}

TEST_F(CommandsTest, CloseWindowActsOnTheActiveWindowAfterTheDispatch) {
  send(m::CloseWindow());  // no window: nothing
  EXPECT_EQ(quit_requests, 0);

  ASSERT_TRUE(windows->open_setup(std::nullopt));
  ShellWindow* setup = windows->setup_window();
  ov_ui_testing::show_active(setup);
  // Inside an update the close has to wait: the window is still registered right after the send
  // and gone once the update returns.
  ov_ui::update([&] {
    send(m::CloseWindow());
    EXPECT_EQ(windows->setup_window(), setup) << "not before the dispatch has finished";
  });
  EXPECT_EQ(windows->setup_window(), nullptr);
  // Reads the closed window through its old pointer, which relies on it being marked gone before
  // the object is deleted.
  EXPECT_TRUE(setup->gone());
  ASSERT_TRUE(windows->open_setup(std::nullopt));
  EXPECT_NE(windows->setup_window(), setup);

  ShellWindow* main = open_main();
  ASSERT_TRUE(ov_ui::update([&] { return windows->toggle_viewer(); }));
  ov_ui_testing::show_active(windows->viewer_window());
  // Closing the picture-only window by command works like toggling it off: the preview goes back
  // to the main window.
  send(m::CloseWindow());
  EXPECT_EQ(windows->viewer_window(), nullptr) << "back to the deck";
  EXPECT_EQ(host->preview, PreviewWindow::Main);

  ov_ui_testing::show_active(main);
  // The deck does not close on this command. It asks to quit and stays open until the quit flow
  // decides.
  send(m::CloseWindow());
  EXPECT_EQ(quit_requests, 1);
  EXPECT_FALSE(main->gone());
}

TEST_F(CommandsTest, TheMenuBarFollowsInterfaceAndModelChangesOnly) {
  // Each entry is the palette flag handed to one refresh, so a single false means one build with
  // the palette closed.
  EXPECT_EQ(menu_refreshes, std::vector<bool>{false}) << "built once at installation";
  menu_refreshes.clear();
  host->notice(HostNotice::Kind::InterfacePreference);
  host->changed(0x1);
  host->changed(0x4);
  host->notice(HostNotice::Kind::ModalChanged);
  host->notice(HostNotice::Kind::Other);
  // The interface preference and the two model changes count; the modal change and the other
  // notice must not rebuild the menus.
  EXPECT_EQ(menu_refreshes.size(), 3u);

  auto* deck = dynamic_cast<stubs::StubDeck*>(open_main()->root());
  ASSERT_NE(deck, nullptr);
  // Cleared after opening the deck, whose own layout asks for a refresh as well.
  menu_refreshes.clear();
  deck->set_palette_open(true);
  ASSERT_FALSE(menu_refreshes.empty());
  EXPECT_TRUE(menu_refreshes.back()) << "the palette's flag";
}

TEST_F(CommandsTest, TheApplicationsQuitShutsTheModelHostDown) {
  // Emits the signal by hand, so its handlers run without ending the test program. The direct
  // connection makes them finish before the check below.
  QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
  EXPECT_GE(host->shutdowns, 1);
}

}  // namespace
}  // namespace ov_views::shell::testing
