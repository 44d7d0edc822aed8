/*
 * Checks the window parts around the deck: the menu bar's place under an open menu, its colours,
 * and the DeckWindows view that secondary windows use to find the deck with the preview. The first
 * two tests build bare shell windows and look at what lies or is painted at chosen points. The
 * last one keeps a single DeckWindows object while the deck, the picture-only window, a sheet, a
 * modal dialog and Setup come and go, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>

#include "ov_ui/deck/typography.h"
#include "ov_ui/overlay_host.h"
#include "ov_ui/update.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/shell_window.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"
#include "shell_fixture.h"

namespace ov_views::shell::testing {
namespace {

namespace sm = secondary_menus;

// A menu opened at the top of a window lies over the bar, also after the
// window gains children that put the bar back above its content.
TEST_F(ShellTest, AMenuAtTheTopOfAWindowIsNotCoveredByItsBar) {
  WindowOptions options;
  options.frame = {100, 100, 480, 320};
  QWidget* menu = nullptr;
  // The callback fills the window in before open returns, so the bar and the content are already
  // there when the bar is measured.
  ShellWindow* window = ShellWindow::open(WindowKind::Setup, options, [&](ShellWindow& built) {
    built.menu_bar()->addMenu("File");
    built.set_root(new QWidget);
  });
  const int bar = window->menu_bar()->geometry().bottom();
  // QRect::bottom is the bar's last row of pixels. With more than 4 the three heights probed below
  // differ: 5, for example, gives 1, 2 and 5.
  ASSERT_GT(bar, 4);
  menu = new QWidget;
  // Covers x from 20 to 179 and starts at the window's top edge, so the probes at x = 40 hit both
  // the menu and the bar beneath it.
  menu->setGeometry(20, 0, 160, 120);
  ov_ui::OverlayHost::of(window)->show_overlay(menu, 0, false, nullptr, {});
  new QWidget(window);  // anything added later, as the preview is
  // Several rounds, because handling one event can post another that restacks the children.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  for (const int y : {1, bar / 2, bar}) {
    QWidget* hit = window->childAt(40, y);
    // The hit may be a child of the menu, which counts as the menu.
    EXPECT_TRUE(hit == menu || menu->isAncestorOf(hit)) << "covered at y = " << y;
  }
  window->remove();
}

// The bar takes the deck's colours and follows a change of finish.
TEST_F(ShellTest, TheMenuBarFollowsTheFinish) {
  WindowOptions options;
  options.frame = {100, 100, 480, 320};
  ShellWindow* window = ShellWindow::open(WindowKind::Setup, options, [&](ShellWindow& built) {
    built.menu_bar()->addMenu("File");
    built.set_root(new QWidget);
  });
  QMenuBar* bar = window->menu_bar();
  const struct {
    ov_ui::deck::Finish finish;
    bool dark;
  } cases[] = {{ov_ui::deck::Finish::Black, true}, {ov_ui::deck::Finish::Silver, false}};
  for (const auto& c : cases) {
    // The finish changes inside an update, and the events after it let the bar restyle before it
    // is grabbed.
    ov_ui::update([&] { ov_ui::deck::Theme::set_finish(c.finish); });
    QApplication::processEvents();
    // Taken four pixels from the right end at half height, away from the File entry, so it reads
    // the bar's background and not its text. Lightness runs from 0 to 255, and the limits of 80
    // and 150 leave a wide gap between the finishes.
    const int lightness = bar->grab().toImage().pixelColor(bar->width() - 4, bar->height() / 2).lightness();
    if (c.dark)
      EXPECT_LT(lightness, 80) << "black finish";
    else
      EXPECT_GT(lightness, 150) << "silver finish";
  }
  window->remove();
}

TEST_F(ShellTest, TheSecondaryWindowsFindTheDeckThePreviewIsOn) {
  make();
  // Fetched before any window is open and used until the end, so each answer below has to come
  // from the current state and not from a copy.
  const std::shared_ptr<sm::DeckWindows> decks = windows->deck_windows();
  EXPECT_FALSE(decks->main_window());
  EXPECT_EQ(decks->preview_target(), sm::PreviewTarget::None);
  EXPECT_EQ(sm::source(decks), std::nullopt);

  int changes = 0;
  auto observed = decks->observe([&] { ++changes; });
  ShellWindow* main = open_main();
  // At least one change, since opening a deck may report both the window and its preview.
  EXPECT_GE(changes, 1);
  EXPECT_EQ(decks->main_window().get(), main);
  EXPECT_EQ(decks->preview_target(), sm::PreviewTarget::Main);
  ASSERT_EQ(sm::source(decks), std::optional(ov_ui::WindowHandle<>(main)));
  const auto read = decks->deck(decks->main_window());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->focus, main->root());
  EXPECT_FALSE(read->presented_sheet);

  int renders = 0;
  // Watches the deck's own rendering, apart from the window changes observed above; the
  // subscription must be kept for the count to go on.
  auto watched = decks->observe_deck(decks->main_window(), [&] { ++renders; });
  ASSERT_TRUE(watched);
  auto* deck = main->root_as<stubs::StubDeck>();
  ov_ui::update([&] { deck->set_presents_sheet(true); });
  EXPECT_EQ(renders, 1);
  EXPECT_TRUE(decks->deck(decks->main_window())->presented_sheet);
  EXPECT_EQ(sm::source(decks), std::nullopt) << "not while the deck shows a sheet";
  // The sheet goes away first, because the deck offers no source while it shows one.
  ov_ui::update([&] { deck->set_presents_sheet(false); });

  ASSERT_TRUE(ov_ui::update([&] { return windows->toggle_viewer(); }));
  EXPECT_EQ(decks->preview_target(), sm::PreviewTarget::Viewer);
  // The source follows the preview to the picture-only window, although the main window is still
  // open.
  EXPECT_EQ(sm::source(decks), std::optional(ov_ui::WindowHandle<>(windows->viewer_window())));
  // A modal dialog on the main window takes the source away even though the preview is on the
  // other window.
  host->modal_window = main;
  EXPECT_TRUE(decks->modal());
  EXPECT_EQ(sm::source(decks), std::nullopt);
  host->modal_window = nullptr;

  ASSERT_TRUE(windows->open_setup(std::nullopt));
  EXPECT_TRUE(decks->is_secondary_window(windows->setup_window()));
  // The Setup view asks for itself while it draws.
  EXPECT_TRUE(decks->is_secondary_window(windows->setup_window()->root()));
  EXPECT_FALSE(decks->is_secondary_window(main));
  EXPECT_FALSE(decks->is_secondary_window(main->root()));
  EXPECT_FALSE(decks->deck(ov_ui::WindowHandle<>(windows->setup_window()))) << "Setup holds no deck";
  // A handle to a removed window must give no deck instead of reaching into it.
  main->remove();
  EXPECT_FALSE(decks->deck(ov_ui::WindowHandle<>(main)));

  // The DeckWindows object does not keep the registry alive. Without it, the preview is reported
  // on no window.
  windows.reset();
  EXPECT_EQ(decks->preview_target(), sm::PreviewTarget::None);
}

}  // namespace
}  // namespace ov_views::shell::testing
