/*
 * Runs the hint label, its shared panel and the card as real Qt widgets, with a fake clock and a
 * fake platform panel in place of the system's. Enter and leave events go straight to the label,
 * advancing the scheduler runs its 450 ms delay, and the fake panel records the frames shown and
 * the number of hides. The fixture notes both counts once its window is up, and the tests look at
 * what was added since. Separate tests cover the card's measured height and save screenshots.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>

#include "ov_ui/deck/typography.h"
#include "ov_ui/hint/hint_label.h"
#include "ov_ui/hint/hint_panel.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/fake_scheduler.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"

namespace ov_ui::hint {
namespace {

using namespace ov_ui_testing;
using namespace std::chrono_literals;

// Cards measure and draw in the deck typeface.
void require_deck_fonts() {
  // ASSERT macros return from the function they are in and cannot be used in a constructor, so the
  // fixture calls this function instead. A failure is recorded, but the caller carries on.
  const auto registered = deck::register_fonts();
  ASSERT_TRUE(registered.ok()) << registered.error();
}

Hint gain_hint() { return Hint("Gain", "How hard the signal drives the tape.").with_detail("0.00 to 2.00"); }

// A label in a window of its own, on a fake clock and the fake hint panel.
class Label : public ::testing::Test {
 protected:
  Label() {
    kit();
    require_deck_fonts();
    window->resize(200, 80);
    label = new HintLabel;
    auto* layout = new QVBoxLayout(window.get());
    // The layout makes the window the label's parent and so its owner; the fixture's pointer only
    // refers to it.
    layout->addWidget(label, 0, Qt::AlignCenter);
    label->set_props({gain_hint(), "GAIN", "deck/gain-label", 10, std::nullopt, HintSide::Below});
    show_active(window.get());
    // Painting records the label's anchor, which stays empty until then unless a card is opened.
    label->repaint();
    // Read last, so that whatever the setup itself showed or hid is not counted.
    shown_before = panel().shown().size();
    hides_before = panel().hides();
  }

  FakeHintPanel& panel() { return *kit().hint_panel; }
  void enter() {
    // The position is given relative to the label, to the window and to the screen; no real
    // pointer is moved.
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(label, &event);
  }
  void leave() {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(label, &event);
  }
  std::size_t cards_shown() { return panel().shown().size() - shown_before; }
  int hides() { return panel().hides() - hides_before; }

  // Declared before the window, so it is destroyed after it, and a label that dies with the window
  // still has the fake clock in place.
  ScopedFakeScheduler scheduler;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  HintLabel* label = nullptr;
  std::size_t shown_before = 0;
  int hides_before = 0;
};

TEST_F(Label, NoCardBeforeTheHoverDelay) {
  enter();
  scheduler->advance(449ms);
  leave();
  // Well past the delay: leaving must have cancelled the card, not just put it off.
  scheduler->advance(1s);
  EXPECT_EQ(cards_shown(), 0u);
  // Leaving hides the panel even though no card was open.
  EXPECT_EQ(hides(), 1);
  EXPECT_FALSE(label->hovered());
}

TEST_F(Label, TheCardOpensBelowAfterTheDelay) {
  enter();
  EXPECT_TRUE(label->hovered());
  scheduler->advance(449ms);
  EXPECT_EQ(cards_shown(), 0u);
  scheduler->advance(1ms);
  ASSERT_EQ(cards_shown(), 1u);

  ASSERT_TRUE(label->anchor());
  const auto& anchor = *label->anchor();
  // The result holds the rectangle in screen coordinates first and the screen it is on second, the
  // form in which card_frame takes them below.
  const auto placed = panel().anchor_on_screen(
      window.get(), {float(anchor.x()), float(anchor.y()), float(anchor.width()), float(anchor.height())});
  ASSERT_TRUE(placed);
  const auto whole = panel().anchor_on_screen(window.get(), {0, 0, float(window->width()), float(window->height())});
  ASSERT_TRUE(whole);
  EXPECT_EQ(panel().shown().back(), card_frame(placed->first, HintSide::Below, whole->first, placed->second,
                                               kCardWidth, measure_card(gain_hint())));
  ASSERT_TRUE(HintPanel::window());
  EXPECT_EQ(panel().host(), HintPanel::window());
  EXPECT_EQ(HintPanel::window()->hint(), gain_hint());
  // The delay runs once per hover, so waiting longer opens no second card.
  scheduler->advance(5s);
  EXPECT_EQ(cards_shown(), 1u);
}

// A label that came into view and has not been painted yet, as while the
// window is busy drawing frames, opens its card all the same.
TEST_F(Label, TheCardDoesNotWaitForTheLabelToBePainted) {
  auto* fresh = new HintLabel(window.get());
  fresh->set_props({gain_hint(), "FRESH", "deck/fresh-label", 10, std::nullopt, HintSide::Below});
  fresh->setGeometry(10, 10, 60, 16);
  fresh->show();
  ASSERT_FALSE(fresh->anchor()) << "not painted yet";
  // The fixture's enter() addresses its own label, so this one needs an event of its own.
  QEnterEvent event(QPointF(2, 2), QPointF(2, 2), fresh->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(fresh, &event);
  scheduler->advance(450ms);
  EXPECT_EQ(cards_shown(), 1u);
  ASSERT_TRUE(fresh->anchor());
  // Opening the card has filled in the anchor from the label's geometry, in the window's
  // coordinates.
  EXPECT_EQ(*fresh->anchor(), QRectF(10, 10, 60, 16));
}

// A control at the window's right edge has its card over the window, not
// past its edge onto what lies beside it.
TEST_F(Label, TheCardStaysInAWindowThatHasRoomForIt) {
  window->setGeometry(20, 40, 500, 300);
  QApplication::processEvents();
  const QRect screen = window->screen()->availableGeometry();
  // Without free space beside the window the screen's edge alone would hold the card back, and the
  // checks below would prove nothing.
  ASSERT_GE(screen.right(), window->geometry().right() + int(kCardWidth) + 8) << "room for it past the window";
  const QRect frame = window->geometry();
  struct Case {
    const char* what;
    QRectF anchor;
    HintSide side;
  };
  const Case cases[] = {
      {"below a label at the right edge", {460, 100, 36, 12}, HintSide::Below},
      {"right of it", {460, 100, 36, 12}, HintSide::Right},
      {"below one at the bottom right corner", {460, 284, 36, 12}, HintSide::Below},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Calls the panel directly, so neither a label nor the delay is involved.
    HintPanel::show(gain_hint(), c.anchor, c.side, window.get());
    const ov_platform::Rect card = panel().shown().back();
    EXPECT_GE(card.x, float(frame.left()));
    // QRect::right() is x + width - 1, so the real edge is one more; the same goes for bottom().
    EXPECT_LE(card.x + card.width, float(frame.right() + 1) - kEdgeMargin);
    EXPECT_LE(card.y + card.height, float(frame.bottom() + 1));
  }
}

TEST_F(Label, ReenteringRestartsTheDelay) {
  enter();
  scheduler->advance(300ms);
  leave();
  scheduler->advance(100ms);
  enter();
  // 849 ms after the first enter but 449 ms after the second, and only the second counts.
  scheduler->advance(449ms);
  EXPECT_EQ(cards_shown(), 0u);
  scheduler->advance(1ms);
  EXPECT_EQ(cards_shown(), 1u);
}

TEST_F(Label, AWindowMoveShowsTheCardAgainLater) {
  enter();
  scheduler->advance(450ms);
  ASSERT_EQ(cards_shown(), 1u);
  const int hidden = hides();
  // The pointer is still over the label, so the move hides the card at once and starts the full
  // delay again.
  window->move(window->pos() + QPoint(30, 20));
  EXPECT_EQ(hides(), hidden + 1);
  scheduler->advance(449ms);
  EXPECT_EQ(cards_shown(), 1u);
  label->repaint();
  scheduler->advance(1ms);
  EXPECT_EQ(cards_shown(), 2u);
}

TEST_F(Label, AWindowMoveWhileArmedStartsAgain) {
  enter();
  scheduler->advance(300ms);
  window->move(window->pos() + QPoint(10, 0));
  // 600 ms since entering but 300 ms since the move; the 150 ms below complete the new delay.
  scheduler->advance(300ms);
  EXPECT_EQ(cards_shown(), 0u);
  scheduler->advance(150ms);
  EXPECT_EQ(cards_shown(), 1u);
}

TEST_F(Label, ReleasedWhileHoveredHidesTheCard) {
  enter();
  scheduler->advance(450ms);
  // Qt takes a deleted child out of its parent, so the window will not delete it again. The label
  // has to hide its card as it goes and leave no timer behind.
  delete label;
  EXPECT_EQ(hides(), 1);
  scheduler->advance(1s);
  EXPECT_EQ(cards_shown(), 1u);
}

TEST_F(Label, OneHintWindowIsShared) {
  enter();
  scheduler->advance(450ms);
  QWidget* first = HintPanel::window();
  ASSERT_TRUE(first);
  const Hint other("Noise", "Grain of the tape.");
  HintPanel::show(other, QRectF(10, 10, 40, 12), HintSide::Right, window.get());
  EXPECT_EQ(HintPanel::window(), first);
  EXPECT_EQ(HintPanel::window()->hint(), other);

  delete first;  // a gone window is opened anew
  HintPanel::show(other, QRectF(10, 10, 40, 12), HintSide::Right, window.get());
  // The new window is not compared with the first, since it may get the same address.
  ASSERT_TRUE(HintPanel::window());
  EXPECT_EQ(panel().host(), HintPanel::window());

  const auto shown = panel().shown().size();
  HintPanel::show(other, QRectF(10, 10, 40, 12), HintSide::Right, nullptr);  // on no screen: nothing
  EXPECT_EQ(panel().shown().size(), shown);
}

TEST_F(Label, Accessibility) {
  auto* node = QAccessible::queryAccessibleInterface(label);
  ASSERT_TRUE(node);
  EXPECT_EQ(label->objectName(), "deck/gain-label");
  EXPECT_EQ(node->role(), QAccessible::StaticText);
  EXPECT_EQ(node->text(QAccessible::Name), "GAIN");
  // A screen reader gets the caption as the name and the whole hint as the description, without
  // the card having to open.
  EXPECT_EQ(node->text(QAccessible::Description), QString::fromStdString(gain_hint().description()));
}

TEST_F(Label, InkFollowsTheFinish) {
  // The label's text on a transparent canvas: its most opaque pixel is ink.
  const auto ink_lightness = [&] {
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the label's background out, so pixels
    // beside the text stay transparent.
    label->QWidget::render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QColor ink(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).alpha() > ink.alpha()) ink = image.pixelColor(x, y);
    return ink.lightnessF();
  };
  // Relies on the light finish being set when the test starts.
  EXPECT_LT(ink_lightness(), 0.2);
  deck::Theme::set_finish(deck::Finish::Black);
  EXPECT_GT(ink_lightness(), 0.8);
  // The finish is static and would carry over into later tests. The checks above are EXPECTs, so
  // this line is reached even when they fail.
  deck::Theme::set_finish(deck::Finish::Silver);
}

TEST(HintCard, MeasuresAsItDraws) {
  require_deck_fonts();
  // One line in each of the four sections, the case for which card_height gives 101.
  Hint all_one_line = Hint("Gain", "Drive.").with_detail("1.00");
  all_one_line.gesture = "Drag";
  EXPECT_EQ(measure_card(all_one_line), 101);
  Hint bare("Gain", "Drive.");
  bare.gesture.reset();
  EXPECT_EQ(measure_card(bare), 12 + 16 + 33);

  EXPECT_EQ(visual_lines("a\nb", card_font(CardSection::Body)), 2);
  // An empty text still takes up one line.
  EXPECT_EQ(visual_lines("", card_font(CardSection::Body)), 1);
  EXPECT_GT(visual_lines(std::string(400, 'x'), card_font(CardSection::Body)), 1);

  // The title is measured in capitals: "ß" becomes "SS", which wraps first.
  const QFont title = card_font(CardSection::Title);
  // Grows the title until its capitals wrap. The assertion below makes sure that the title as
  // written still fits on one line, so a height with two title lines can only come from measuring
  // the capitals.
  std::string eszetts = "\u00df";
  while (visual_lines(QString::fromStdString(eszetts).toUpper().toStdString(), title) == 1) eszetts += "\u00df";
  ASSERT_EQ(visual_lines(eszetts, title), 1);
  Hint wide(eszetts, "Drive.");
  wide.gesture.reset();
  EXPECT_EQ(measure_card(wide), 2 * 12 + 16 + 33);
}

TEST_F(Label, Screenshots) {
  // The clock is not advanced, so the picture shows the hovered label without a card.
  enter();
  label->repaint();
  save_png(window.get(), "hint-label-hovered");
  HintCard card(Hint("Tape saturation", "How hard the recording drives the tape: a gentle squash, then grit.")
                    .with_detail("0.00 to 2.00 · now 1.25"));
  // The card has no layout around it to size it, so it takes its own size hint before it is drawn.
  card.resize(card.sizeHint());
  save_png(&card, "hint-card");
}

}  // namespace
}  // namespace ov_ui::hint
