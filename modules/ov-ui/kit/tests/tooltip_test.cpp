// The deck's tip card: where it goes beside the pointer, and that a key's
// help shows on it whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QWidget>
#include <memory>

#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"

namespace ov_ui::deck {
namespace {

TEST(TipPosition, StaysInItsWindowWhenItFitsElseOnTheScreen) {
  const QRect screen(0, 0, 2000, 1300);
  const QRect window(100, 100, 1100, 700);  // right edge 1199, bottom 799
  const QSize tip(300, 40);
  struct Case {
    const char* what;
    QPoint pointer;
    QRect window;
    QPoint at;
  };
  const Case cases[] = {
      {"room below and to the right", {400, 300}, window, {400, 318}},
      {"a key at the window's right edge", {1190, 120}, window, {900, 138}},
      {"a key at the window's bottom", {400, 790}, window, {400, 746}},
      {"a window narrower than the tip", {1990, 120}, QRect(1900, 100, 100, 700), {1700, 138}},
      {"the pointer at the screen's corner", {1999, 1299}, QRect(1900, 1200, 100, 100), {1700, 1255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint at = tip_position(c.pointer, tip, c.window, screen);
    EXPECT_EQ(at, c.at);
    EXPECT_TRUE(screen.contains(QRect(at, tip))) << "on the screen";
  }
}

// The card a resting pointer brings up over `key`, if any.
QWidget* tip_over(QWidget& key) {
  if (QWidget* shown = shown_tooltip()) shown->hide();
  QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), key.mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(&key, &hover);
  return shown_tooltip();
}

// A key's help is its tip, on the deck's card, every line of it.
TEST(KeyTip, AKeysHelpShowsOnTheCardWhole) {
  ov_ui_testing::kit();
  QWidget window;
  window.resize(400, 200);
  auto* key = new keys::Key(&window);
  keys::Key::Props props;
  props.id = "monitor/live-flip";
  props.label = QStringLiteral("Flip");
  props.help = QStringLiteral(
      "Turn the live picture upside down. Some programs publish their frame-sharing stream bottom-up. Remembered "
      "for this source.");
  key->set(props);
  ov_ui_testing::show_active(&window);
  QWidget* card = tip_over(*key);
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isWindow()) << "a window of its own, not cut by the deck's";
  EXPECT_EQ(card->accessibleName(), *props.help);
  EXPECT_LE(card->width(), 300);
  const QFontMetrics metrics(card->font());
  const QRect lines = metrics.boundingRect(QRect(0, 0, card->width() - 17, 100000), Qt::TextWordWrap, *props.help);
  EXPECT_GE(lines.height(), 2 * metrics.height()) << "it wraps";
  EXPECT_GE(card->height(), lines.height() + 8) << "and shows every line";

  // A key without help shows none.
  props.help.reset();
  key->set(props);
  EXPECT_EQ(tip_over(*key), nullptr);
}

// Keys of the other kinds tell their help to a resting pointer too, not only
// to a screen reader.
TEST(KeyTip, AnIconKeysHelpIsItsTip) {
  ov_ui_testing::kit();
  QWidget window;
  window.resize(200, 100);
  auto* key = new keys::IconKey(&window);
  keys::IconKey::Props props;
  props.id = "perform/set-menu";
  props.label = QStringLiteral("Set actions");
  props.help = QStringLiteral("Loop marks, clear the set, auto-advance and settings for new transitions");
  props.on_click = [] {};
  key->set(props);
  ov_ui_testing::show_active(&window);
  QWidget* card = tip_over(*key);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->accessibleName(), *props.help);

  props.help.reset();
  key->set(props);
  EXPECT_EQ(tip_over(*key), nullptr);
}

// A help that wraps shares its words among its lines: none ends on a lone
// word ("O)." under the original key's sentence).
TEST(KeyTip, AWrappedHelpLeavesNoWordAlone) {
  ov_ui_testing::kit();
  QWidget window;
  window.resize(400, 200);
  auto* key = new keys::Key(&window);
  keys::Key::Props props;
  props.id = "monitor/original";
  props.label = QStringLiteral("Original");
  props.help = QStringLiteral("Hold to see the original picture, without the look (or hold O).");
  key->set(props);
  ov_ui_testing::show_active(&window);
  QWidget* card = tip_over(*key);
  ASSERT_NE(card, nullptr);
  const QFontMetrics metrics(card->font());
  const auto lines = [&](int width) {
    return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, *props.help).height() /
           metrics.height();
  };
  const int text_width = card->width() - 17;
  EXPECT_EQ(lines(text_width), 2);
  EXPECT_GT(lines(text_width - 2), 2) << "a narrower card would need a third line: its two lines are even";
  EXPECT_GE(card->height(), 2 * metrics.height() + 8) << "both lines shown";
}

}  // namespace
}  // namespace ov_ui::deck
