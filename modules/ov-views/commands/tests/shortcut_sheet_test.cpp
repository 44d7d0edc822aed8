// The shortcut sheet in the sheet container over a deck-like window, with
// the application's key table, on the offscreen platform.
#include "ov_views/shell/shortcuts/shortcut_sheet.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"
#include "ov_views/shell/sheet/sheet.h"

namespace ov_views::shell::shortcuts {
namespace {

class Sheet : public ::testing::Test {
 protected:
  Sheet() {
    static const bool ready = [] {
      ov_ui_testing::kit();
      (void)ov_ui::deck::register_fonts();
      if (!menus::register_commands(ov_ui::key_router().registry())) return false;
      menus::install_key_bindings(ov_ui::key_router());
      return true;
    }();
    EXPECT_TRUE(ready);
    ov_ui::set_key_context(window.get(), "Orvelune");
    window->resize(1280, 800);
    // Tab walks the focusable elements inside the sheet, round the end.
    container = new sheet::SheetContainer(window.get(), [](QWidget* inside) {
      std::vector<ov_ui::Subscription> listeners;
      for (const bool forward : {true, false})
        listeners.push_back(ov_ui::on_action(
            inside, forward ? ov_ui::FocusNext::kName : ov_ui::FocusPrevious::kName,
            [inside, forward](const ov_ui::Action&, ov_ui::DispatchContext&) {
              if (!ov_ui::move_focus(inside, forward)) inside->setFocus();
            }));
      return listeners;
    });
    ov_ui_testing::show_active(window.get());
  }

  void present() {
    sheet->set_open(true);
    sheet->render(window->size());
    container->render("shortcuts/sheet", sheet, ShortcutSheet::kTopMargin, [this] { ++dismissed; });
    sheet->setFocus();
  }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  sheet::SheetContainer* container;
  ShortcutSheet* sheet = new ShortcutSheet([this] { ++feedback; });
  int dismissed = 0;
  int feedback = 0;
};

// What holds the keyboard as the sheet comes is heard as the sheet.
TEST_F(Sheet, TheSheetIsHeardByItsName) {
  present();
  container->setFocus();
  QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->role(), QAccessible::Dialog);
  EXPECT_EQ(heard->text(QAccessible::Name), "Keyboard shortcuts");
}

TEST_F(Sheet, TheSheetsWidthFollowsTheWindow) {
  for (const auto& [window_width, sheet_width] : std::vector<std::pair<int, int>>{{1280, 1000}, {900, 876}}) {
    window->resize(window_width, 800);
    present();
    EXPECT_EQ(sheet->width(), sheet_width);
    EXPECT_EQ(sheet->geometry().topLeft(), QPoint((window_width - sheet_width) / 2, 62));
    EXPECT_EQ(container->geometry(), window->rect());
  }
  // A short window: the panel keeps below its height less 74 px, and the
  // list scrolls.
  window->resize(1280, 400);
  present();
  EXPECT_EQ(sheet->height(), 326);
  QApplication::processEvents();
  auto* list = sheet->findChild<QScrollArea*>("shortcuts/list");
  ASSERT_TRUE(list);
  EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
}

// In a short window the keys scroll the list from wherever the focus is in
// the sheet or its container: the Done key is its only stop, so without them
// the rows below the fold could not be read from the keyboard.
TEST_F(Sheet, TheKeysScrollTheListOfAShortWindow) {
  sheet->scroll_keys_from(container);
  window->resize(1280, 400);
  present();
  QApplication::processEvents();
  auto* list = sheet->findChild<QScrollArea*>("shortcuts/list");
  auto* done = sheet->findChild<QWidget*>("shortcuts/done");
  ASSERT_TRUE(list && done);
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), bar->pageStep());
  struct Case {
    const char* key;
    const char* moves;  // "down", "up", "top", "bottom" or "still"
  };
  const std::vector<Case> cases = {
      {"down", "down"}, {"pagedown", "down"}, {"up", "up"},       {"end", "bottom"}, {"pagedown", "still"},
      {"pageup", "up"}, {"home", "top"},      {"up", "still"},    {"shift-down", "still"},
  };
  for (QWidget* from : std::vector<QWidget*>{container, sheet, done}) {
    bar->setValue(0);
    from->setFocus();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.key);
      const int before = bar->value();
      ov_ui_testing::key_click(window.get(), c.key);
      const int now = bar->value();
      const std::string moved = now == before                ? "still"
                                : now == 0                   ? "top"
                                : now == bar->maximum()      ? "bottom"
                                : now > before               ? "down"
                                                             : "up";
      EXPECT_EQ(moved, c.moves);
    }
  }
  EXPECT_TRUE(sheet->is_open());
}

// The deck draws the open sheet again whenever anything changes: the list
// stays where the person scrolled it, wherever that was.
TEST_F(Sheet, ARedrawKeepsTheListWhereItWasScrolled) {
  window->resize(1280, 400);
  present();
  QApplication::processEvents();
  auto* list = sheet->findChild<QScrollArea*>("shortcuts/list");
  ASSERT_TRUE(list);
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 40);
  for (const int place : {bar->maximum(), bar->maximum() / 2, 0}) {
    bar->setValue(place);
    sheet->render(window->size());
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), place);
  }
}

TEST_F(Sheet, EscapeClosesTheSheetThatHasTheFocus) {
  present();
  std::vector<std::string> closed;
  auto changes = sheet->observe([&] { closed.push_back(sheet->is_open() ? "open" : "closed"); });
  // In the shortcut sheet the deeper context takes Escape.
  ov_ui_testing::key_click(window.get(), "escape");
  EXPECT_FALSE(sheet->is_open());
  EXPECT_EQ(closed, std::vector<std::string>{"closed"});
  EXPECT_EQ(dismissed, 0);
  // Elsewhere in the container (the export review) it is DismissSheet.
  container->setFocus();
  ov_ui_testing::key_click(window.get(), "escape");
  EXPECT_EQ(dismissed, 1);
}

TEST_F(Sheet, DoneClosesWithItsPressSound) {
  present();
  auto* done = sheet->findChild<QWidget*>("shortcuts/done");
  ASSERT_TRUE(done);
  QApplication::processEvents();
  ov_ui_testing::mouse_click(done, done->rect().center());
  EXPECT_FALSE(sheet->is_open());
  EXPECT_EQ(feedback, 1);
}

TEST_F(Sheet, TabStaysInsideTheSheet) {
  present();
  auto* done = sheet->findChild<QWidget*>("shortcuts/done");
  done->setFocusPolicy(Qt::StrongFocus);
  ov_ui_testing::key_click(window.get(), "tab");
  EXPECT_EQ(window->focusWidget(), done);
  ov_ui_testing::key_click(window.get(), "tab");
  EXPECT_EQ(window->focusWidget(), done) << "focus left the sheet";
  ov_ui_testing::key_click(window.get(), "shift-tab");
  EXPECT_EQ(window->focusWidget(), done);
}

TEST_F(Sheet, InBothFinishes) {
  window->resize(1100, 760);
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::update([&] { ov_ui::deck::Theme::set_finish(finish); });
    present();
    QApplication::processEvents();
    ov_ui_testing::save_png(window.get(), finish == ov_ui::deck::Finish::Black ? "shortcut-sheet-black"
                                                                                : "shortcut-sheet-silver");
  }
  ov_ui::update([&] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver); });
}

}  // namespace
}  // namespace ov_views::shell::shortcuts
