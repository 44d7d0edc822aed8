/*
 * Checks how the window registry opens, reuses, replaces and forgets the secondary windows, and
 * how a menu bar sits above each view that has one. A table of member pointers lets one loop run
 * the same checks on three kinds of window, while Setup is handled apart because its open call
 * takes a page. Tests fill in the hooks in views before make(), then work through the registry and
 * close windows with user_close, as a user would.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>

#include "ov_views/shell/application_windows.h"
#include "shell_fixture.h"

namespace ov_views::shell::testing {
namespace {

// One row of expectations with the pair of registry members that open and return the window.
// `minimum` is read without a check, so each row must hold a value.
struct Kind {
  const char* title;
  const char* root;
  QSize size;
  std::optional<QSize> minimum;
  Status (ApplicationWindows::*open)();
  ShellWindow* (ApplicationWindows::*window)() const;
};

Status open_setup(ApplicationWindows& windows) { return windows.open_setup(std::nullopt); }

const Kind kKinds[] = {
    {"ORVELUNE Render Queue", "render-queue", {720, 560}, QSize(660, 440), &ApplicationWindows::open_render_queue,
     &ApplicationWindows::render_queue_window},
    {"ORVELUNE \u00b7 Workflow guide", "workflow-guide", {580, 680}, QSize(480, 380),
     &ApplicationWindows::open_workflow_guide, &ApplicationWindows::workflow_guide_window},
    {"ORVELUNE \u00b7 Reference guide", "reference-guide", {840, 740}, QSize(720, 660),
     &ApplicationWindows::open_reference_guide, &ApplicationWindows::reference_guide_window},
};

SetupPage page_of(ShellWindow* setup) { return setup->root_as<SetupView>()->page(); }

TEST_F(ShellTest, EachSecondaryWindowOpensOnceWithItsTitleAndSizes) {
  make();
  for (const Kind& kind : kKinds) {
    // The inner parentheses are needed because a call binds tighter than .*, while the unary * on
    // windows is applied first.
    ASSERT_TRUE((*windows.*kind.open)());
    ShellWindow* window = (*windows.*kind.window)();
    ASSERT_NE(window, nullptr) << kind.title;
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(kind.title));
    EXPECT_EQ(window->root()->objectName(), kind.root);
    EXPECT_EQ(window->size(), kind.size);
    EXPECT_EQ(window->geometry().center(), QRect(0, 0, 1920, 1080).center()) << kind.title;
    EXPECT_EQ(window->minimumSize(), *kind.minimum);
    EXPECT_NE(window->maximumSize(), window->minimumSize()) << "resizable";

    ASSERT_TRUE((*windows.*kind.open)());
    EXPECT_EQ((*windows.*kind.window)(), window) << "a second request reuses the window";
  }
  ASSERT_TRUE(open_setup(*windows));
  ShellWindow* setup = windows->setup_window();
  EXPECT_EQ(setup->windowTitle(), "ORVELUNE Setup");
  EXPECT_EQ(setup->root()->objectName(), "setup");
  EXPECT_EQ(setup->size(), QSize(780, 600));
  EXPECT_EQ(setup->minimumSize(), setup->maximumSize()) << "Setup cannot be resized";
  // Three kinds and Setup make four; the deck is never opened in this test. Hidden windows and
  // top-level widgets of other types are left out of the count.
  int shell_windows = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (dynamic_cast<ShellWindow*>(widget) != nullptr && widget->isVisible()) ++shell_windows;
  EXPECT_EQ(shell_windows, 4);
}

TEST_F(ShellTest, TheDeckAndTheSecondaryWindowsCarryAMenuBarAboveTheirView) {
  std::vector<QWidget*> attached;
  views.attach_menu_bar = [&](QMenuBar* bar) {
    attached.push_back(bar->window());
    bar->addMenu("File");
  };
  make();
  ShellWindow* main = open_main();
  ASSERT_TRUE(windows->open_setup(std::nullopt));
  for (const Kind& kind : kKinds) ASSERT_TRUE((*windows.*kind.open)());
  ASSERT_TRUE(ov_ui::update([&] { return windows->toggle_viewer(); }));
  // Listed in the order of opening, since the hook appends each bar's window as it is attached:
  // the deck, Setup, then the rows of the table.
  const std::vector<QWidget*> barred = {main, windows->setup_window(), windows->render_queue_window(),
                                        windows->workflow_guide_window(), windows->reference_guide_window()};
  EXPECT_EQ(attached, barred) << "the picture-only window shows none";
  for (QWidget* window : barred) {
    auto* shell = static_cast<ShellWindow*>(window);
    QMenuBar* bar = shell->menu_bar();
    EXPECT_EQ(bar->geometry().topLeft(), QPoint(0, 0));
    EXPECT_GT(bar->height(), 0);
    EXPECT_EQ(bar->width(), shell->width());
    EXPECT_EQ(shell->root()->geometry(), QRect(0, bar->height(), shell->width(), shell->height() - bar->height()));
  }
  // A child put into the window later (the engine's preview) stays below.
  auto* preview = new QWidget(main);
  preview->setObjectName("late-child");
  // Covers the whole window, bar included. Qt stacks a new child above its older siblings, so the
  // bar stays visible only if it is brought to the front again.
  preview->setGeometry(main->rect());
  preview->show();
  QApplication::processEvents();
  // childAt() returns the deepest child at the point, which may be a part inside the bar, so a
  // descendant of the bar counts as well.
  QWidget* on_top = main->childAt(main->menu_bar()->geometry().center());
  EXPECT_TRUE(on_top == main->menu_bar() || main->menu_bar()->isAncestorOf(on_top))
      << (on_top ? on_top->objectName().toStdString() : "nothing");
}

TEST_F(ShellTest, ClosingASecondaryWindowForgetsItAndTheNextRequestOpensAnother) {
  make();
  ASSERT_TRUE(windows->open_render_queue());
  ShellWindow* first = windows->render_queue_window();
  int notified = 0;
  auto observed = windows->observe([&] { ++notified; });
  EXPECT_TRUE(user_close(first));
  EXPECT_EQ(windows->render_queue_window(), nullptr);
  EXPECT_EQ(notified, 1);
  ASSERT_TRUE(windows->open_render_queue());
  // Compares with the closed window's pointer without reading through it.
  EXPECT_NE(windows->render_queue_window(), first);

  // Gone without its handler: replaced silently.
  ShellWindow* second = windows->render_queue_window();
  second->remove();
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(windows->open_render_queue());
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("orvelune:"), std::string::npos);
  EXPECT_NE(windows->render_queue_window(), second);
  ASSERT_NE(windows->render_queue_window(), nullptr);

  // With the registry gone the window still closes.
  ShellWindow* last = windows->render_queue_window();
  // Destroys the registry while its window is still open, so the window's close handling has to
  // work when there is no registry left to tell.
  windows.reset();
  EXPECT_TRUE(user_close(last));
}

TEST_F(ShellTest, SetupShowsTheAskedPageOrKeepsItsOwn) {
  make();
  ASSERT_TRUE(windows->open_setup(std::nullopt));
  EXPECT_EQ(page_of(windows->setup_window()), SetupPage::Output) << "no page chosen yet in the run";
  ASSERT_TRUE(windows->open_setup(SetupPage::Midi));
  ShellWindow* setup = windows->setup_window();
  EXPECT_EQ(page_of(setup), SetupPage::Midi);
  ASSERT_TRUE(windows->open_setup(std::nullopt));
  EXPECT_EQ(windows->setup_window(), setup);
  EXPECT_EQ(page_of(setup), SetupPage::Midi) << "an open Setup keeps its page";

  // Switches the page of the window already open and then closes it. The new window below starts
  // at Agents, so the choice is held outside the window.
  ASSERT_TRUE(windows->open_setup(SetupPage::Agents));
  EXPECT_TRUE(user_close(setup));
  ASSERT_TRUE(windows->open_setup(std::nullopt));
  EXPECT_NE(windows->setup_window(), setup);
  EXPECT_EQ(page_of(windows->setup_window()), SetupPage::Agents) << "the page last chosen in the run";
}

}  // namespace
}  // namespace ov_views::shell::testing
