/*
 * Drives the window registry against a fake model host and checks where windows open, which of
 * them holds the preview and what happens when they close. Each test makes the registry, opens
 * windows, and then compares the registry's accessors with the attaches, detaches and shutdowns
 * the host has recorded. Errors are set on the host only after the steps that have to succeed.
 * Tests that loop over cases give each round a new host and drop the registry at its end.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "ov_ui/deck/surfaces.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/tray.h"
#include "shell_fixture.h"

namespace ov_views::shell::testing {
namespace {

// Cuts fractions off, which loses nothing for the whole-numbered frames used here.
QRect rect_of(const Frame& f) { return QRect(int(f.x), int(f.y), int(f.width), int(f.height)); }

const ov_host::ToolkitSurface& toolkit(const FakeHost::Attach& attach) {
  // Throws if the attach used another kind of surface, which fails the test.
  return std::get<ov_host::ToolkitSurface>(attach.surface);
}

TEST_F(ShellTest, MainWindowOpensAtItsFrameWithThePreviewUnderTheDeck) {
  make();
  // Without a saved frame the window is centred: on a 1920 by 1080 display, x = (1920 - 1280) / 2
  // = 320 and y = (1080 - 800) / 2 = 140. A saved frame is taken as it stands.
  EXPECT_EQ(windows->main_frame(std::nullopt), (Frame{320, 140, 1280, 800}));
  EXPECT_EQ(windows->main_frame(std::array<float, 4>{100, 80, 1400, 900}), (Frame{100, 80, 1400, 900}));

  ShellWindow* window = open_main(Frame{100, 80, 1400, 900});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(windows->main_window(), window);
  EXPECT_EQ(window->geometry(), QRect(100, 80, 1400, 900));
  EXPECT_EQ(window->minimumSize(), QSize(1100, 700));
  EXPECT_EQ(window->windowTitle(), "Orvelune");
  EXPECT_EQ(window->root()->objectName(), "deck");
  EXPECT_EQ(current_application_windows(), windows);

  ASSERT_EQ(host->attaches.size(), 1u);
  EXPECT_FALSE(host->attaches[0].picture_only);
  EXPECT_EQ(toolkit(host->attaches[0]).superview, window);
  // The preview is a sibling of the deck inside the same window and is stacked directly under it.
  EXPECT_EQ(toolkit(host->attaches[0]).sibling_above, window->root());
}

TEST_F(ShellTest, AFailedAttachLeavesTheMainWindowOpenAndRegistered) {
  make();
  host->attach_error = "the preview is busy";
  // The caller gets the error, but the window has to be registered and shown all the same, so a
  // failed preview does not cost the user the deck.
  auto opened = ov_ui::update([&] { return windows->open_main({0, 0, 1280, 800}); });
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "the preview is busy");
  ASSERT_NE(windows->main_window(), nullptr);
  EXPECT_TRUE(windows->main_window()->isVisible());
}

// The desktop's tray as a test says, for the test's length.
struct Tray {
  // Restoring the probe in the destructor also covers a failed ASSERT, which leaves the test
  // early.
  explicit Tray(bool shown) { set_tray_probe([shown] { return shown; }); }
  ~Tray() { set_tray_probe({}); }
};

TEST_F(ShellTest, ClosingTheDeckOutsideMenuBarModeAsksToQuitAndStaysOpen) {
  // Without a tray the mode could not bring the deck back: it counts as off.
  const struct {
    // Each case meets just one of the two conditions for menu-bar mode, so neither may be enough
    // by itself.
    bool menu_bar, tray;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu_bar ? "menu-bar mode without a tray" : "menu-bar mode off");
    const Tray tray(c.tray);
    host = std::make_shared<FakeHost>();
    host->menu_bar = c.menu_bar;
    quit_requests = 0;
    make();
    ShellWindow* window = open_main();
    // False means the window refused the close; the quit flow was asked instead and the preview
    // stayed attached.
    EXPECT_FALSE(user_close(window));
    EXPECT_EQ(quit_requests, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(windows->main_window(), window);
    EXPECT_EQ(host->detaches, 0);
    // The refused close left the window open, so it is removed by hand before the next round makes
    // its own.
    window->remove();
    windows.reset();
  }
}

TEST_F(ShellTest, ClosingTheDeckInMenuBarModeDetachesAndRendersInTheBackground) {
  const Tray tray(true);
  const struct {
    bool modal;
    // A failed detach is only printed: the deck still closes and the background render still
    // starts.
    std::optional<std::string> detach_error;
    int background_starts;
    const char* printed;
  } cases[] = {
      {false, std::nullopt, 1, ""},
      {true, std::nullopt, 0, ""},  // dropped while a dialog is up
      {false, "no window", 1, "orvelune: background detach: no window\n"},
  };
  for (const auto& c : cases) {
    host = std::make_shared<FakeHost>();
    make();
    ShellWindow* main = open_main();
    host->show_panel(true);
    // The panel window opens through deferred work, so the events and an empty update run before
    // it is looked up.
    QApplication::processEvents();
    ov_ui::update([] {});
    ASSERT_NE(windows->panel_window(), nullptr);
    // Closing may delete the panel, and the QPointer lets the check below accept either a deleted
    // window or one marked gone.
    const QPointer<ShellWindow> panel = windows->panel_window();
    host->menu_bar = true;
    host->detach_error = c.detach_error;
    host->modal_window = c.modal ? main : nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(user_close(main));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed);
    EXPECT_EQ(quit_requests, 0);
    EXPECT_FALSE(windows->has_main());
    EXPECT_TRUE(!panel || panel->gone()) << "the panel window closes with the deck";
    EXPECT_EQ(host->detaches, 1);
    EXPECT_EQ(host->background_starts, c.background_starts);
    // Succeeds because the close went through the registry, which no longer holds a deck at all.
    EXPECT_TRUE(windows->show_deck()) << "nothing to show";
    windows.reset();
  }
}

TEST_F(ShellTest, ShowDeckOnAGoneWindowFailsWithWindowNotFound) {
  make();
  EXPECT_TRUE(windows->show_deck());
  ShellWindow* window = open_main();
  EXPECT_TRUE(windows->show_deck());
  // Goes past the registry, which keeps its handle. Showing the deck therefore fails here, while
  // it succeeded both before any deck existed and while one was open.
  window->remove();
  const Status shown = windows->show_deck();
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), "window not found");
}

TEST_F(ShellTest, ThePictureOnlyWindowTakesTheMainWindowsDisplay) {
  // The second display lies to the right of the first and 200 higher. The main window at x = 2000
  // falls within its range of 1920 to 3200, so the picture-only window has to fill that display
  // and not the primary one.
  screens = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
  make();
  ShellWindow* main = open_main(Frame{2000, 0, 1100, 700});
  ASSERT_TRUE(ov_ui::update([&] { return windows->toggle_viewer(); }));
  ShellWindow* viewer = windows->viewer_window();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->geometry(), QRect(1920, -200, 1280, 1024));
  EXPECT_TRUE(viewer->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(viewer->windowTitle(), "Orvelune Picture Only");
  EXPECT_EQ(viewer->root()->objectName(), "viewer");
  ASSERT_EQ(host->attaches.size(), 2u);
  EXPECT_TRUE(host->attaches[1].picture_only);
  EXPECT_EQ(toolkit(host->attaches[1]).superview, viewer);

  // Back: the preview returns, the window goes and nothing is registered.
  const QPointer<ShellWindow> old = viewer;
  // The second toggle adds a third attach, back to the main window, instead of undoing the second.
  ASSERT_TRUE(ov_ui::update([&] { return windows->toggle_viewer(); }));
  EXPECT_EQ(windows->viewer_window(), nullptr);
  EXPECT_TRUE(!old || old->gone());
  ASSERT_EQ(host->attaches.size(), 3u);
  EXPECT_FALSE(host->attaches[2].picture_only);
  EXPECT_EQ(toolkit(host->attaches[2]).superview, main);
}

TEST_F(ShellTest, WithoutAMainWindowThePictureOnlyWindowIsCentredOnThePrimaryDisplay) {
  make();
  ASSERT_TRUE(ov_ui::update([&] { return windows->toggle_viewer(); }));
  // Centred at 960 by 600, which on a 1920 by 1080 display would put it at (480, 240).
  EXPECT_EQ(windows->viewer_window()->geometry(), rect_of(centred(960, 600, screens.front())));

  // Closed by the user with no deck to return to: the preview is detached.
  EXPECT_TRUE(user_close(windows->viewer_window()));
  EXPECT_EQ(windows->viewer_window(), nullptr);
  // With no deck to take the preview back, closing detaches it and the close goes through.
  EXPECT_EQ(host->detaches, 1);
  EXPECT_EQ(host->preview, PreviewWindow::None);
}

TEST_F(ShellTest, APictureOnlyWindowThatCannotShowThePreviewClosesAtOnce) {
  // Two ways to fail: configuring the new window, or attaching the preview to it. Both have to end
  // with no picture-only window registered.
  for (const bool configure_fails : {true, false}) {
    host = std::make_shared<FakeHost>();
    views.configure_viewer = [configure_fails](ShellWindow&) -> ov_core::Result<void, std::string> {
      if (configure_fails) return ov_core::err(std::string("viewer has no native window"));
      return {};
    };
    make();
    open_main();
    // Set after the deck has opened, since the deck's own attach would otherwise fail first.
    if (!configure_fails) host->attach_error = "the preview is busy";
    const Status toggled = ov_ui::update([&] { return windows->toggle_viewer(); });
    ASSERT_FALSE(toggled);
    EXPECT_EQ(toggled.error(), configure_fails ? "viewer has no native window" : "the preview is busy");
    EXPECT_EQ(windows->viewer_window(), nullptr);
    // A removed window can stay in Qt's list until it is deleted, so the loop asks whether each
    // one is gone, not whether it is absent.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      const auto* shell = dynamic_cast<ShellWindow*>(widget);
      if (shell != nullptr && shell->kind() == WindowKind::Viewer) {
        EXPECT_TRUE(shell->gone());
      }
    }
    windows.reset();
  }
}

TEST_F(ShellTest, APictureOnlyWindowStaysOpenWhenThePreviewCannotReturn) {
  make();
  open_main();
  ASSERT_TRUE(ov_ui::update([&] { return windows->toggle_viewer(); }));
  host->attach_error = "the preview is busy";
  ::testing::internal::CaptureStderr();
  // The close is refused because the preview could not go back to the deck; closing anyway would
  // leave it without a window.
  EXPECT_FALSE(user_close(windows->viewer_window()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: close viewer: the preview is busy\n");
  ASSERT_NE(windows->viewer_window(), nullptr);
  EXPECT_TRUE(windows->viewer_window()->isVisible());
}

TEST_F(ShellTest, CloseAllClosesEveryWindowButTheDeckAndShutsTheHostDown) {
  make();
  ShellWindow* main = open_main();
  ASSERT_TRUE(ov_ui::update([&] { return windows->toggle_viewer(); }));
  ASSERT_TRUE(windows->open_setup(std::nullopt));
  ASSERT_TRUE(windows->open_reference_guide());
  // Weak pointers, because closing may delete these windows before they are checked.
  const std::vector<QPointer<ShellWindow>> others = {windows->viewer_window(), windows->setup_window(),
                                                     windows->reference_guide_window()};
  int notified = 0;
  auto observed = windows->observe([&] { ++notified; });
  // All the closes happen in one update, so the observer is told once and not once per window.
  ov_ui::update([&] { windows->close_all(); });
  EXPECT_EQ(windows->quit_state(), 3);
  EXPECT_EQ(host->shutdowns, 1);
  // The registry lets go of the deck although the window itself is not removed.
  EXPECT_FALSE(windows->has_main());
  EXPECT_EQ(windows->viewer_window(), nullptr);
  EXPECT_EQ(windows->setup_window(), nullptr);
  for (const auto& other : others) EXPECT_TRUE(!other || other->gone());
  EXPECT_FALSE(main->gone()) << "the application quits right after";
  EXPECT_EQ(notified, 1);

  // Nothing open at all: still shut down and marked.
  windows.reset();
  host = std::make_shared<FakeHost>();
  make();
  // Runs without any window, and must reach the same end state and shut the host down just the
  // same.
  windows->close_all();
  EXPECT_EQ(windows->quit_state(), 3);
  EXPECT_EQ(host->shutdowns, 1);
}

TEST_F(ShellTest, AQuietLaunchOpensWindowsWithoutTakingTheFocus) {
  ::setenv("ORVELUNE_QA_NO_ACTIVATE", "", 1);
  EXPECT_TRUE(quiet_launch());
  make();
  ShellWindow* main = open_main();
  EXPECT_TRUE(main->testAttribute(Qt::WA_ShowWithoutActivating));
  ::unsetenv("ORVELUNE_QA_NO_ACTIVATE");
  // The variable is read at each call, so clearing it changes the answer in the same run and the
  // Setup window opened next may take the focus again.
  EXPECT_FALSE(quiet_launch());
  ASSERT_TRUE(windows->open_setup(std::nullopt));
  EXPECT_FALSE(windows->setup_window()->testAttribute(Qt::WA_ShowWithoutActivating));
}

}  // namespace
}  // namespace ov_views::shell::testing
