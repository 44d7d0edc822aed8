/*
 * Checks the panel key, the help tip and two painted icons by what they show: accessible role and
 * value, lamp and cap state, focus ring, sizes and pixels. The key tests share a window holding
 * one key view and a plain focusable sibling; each describes a key as a PanelKey, hands it to
 * set() and then reads the view or sends it mouse and keyboard input. The icon tests paint on a
 * small transparent image and read its alpha. The last test draws a sheet of keys on both
 * finishes, which changes the shared theme finish until it is put back at the end.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/ring.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/chrome/icons.h"
#include "ov_views/shell/theme/theme.h"

namespace ov_views::shell::theme {
namespace {

using ov_ui::deck::keys::KeyCap;
using ov_ui::deck::lights::Led;

// The kit's widgets have no meta-object of their own: findChild cannot tell
// them apart.
template <class T>
T* find(const QWidget* parent) {
  // Searches all descendants and returns the first match, or null. The helpers lit() and pressed()
  // use the result unchecked, so they suit only a key view that has a lamp and a cap.
  for (QObject* child : parent->findChildren<QObject*>())
    if (auto* found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

class PanelKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    window.resize(300, 100);
    view = new PanelKeyView(&window);
    other = new QWidget(&window);
    // Gives Tab a second stop: the place to start from in the focus test, and the only stop left
    // when the key is disabled.
    other->setFocusPolicy(Qt::TabFocus);
  }
  PanelKey key(std::string id, QString label) {
    PanelKey k;
    k.id = std::move(id);
    k.label = std::move(label);
    // The icon is part of the default key because a key without one is built differently, as a
    // wrapper around the deck's own key.
    k.icon = chrome::SlidersIcon::Props{legend_color(false)};
    k.on_click = [this] { ++clicks; };
    return k;
  }
  QString value() const { return QAccessible::queryAccessibleInterface(view)->text(QAccessible::Value); }
  QAccessible::Role role() const { return QAccessible::queryAccessibleInterface(view)->role(); }
  // A lamp that is hidden counts as unlit whatever its properties say. isVisibleTo works here even
  // though the window has not been shown.
  bool lit() const { return find<Led>(view)->props().lit && find<Led>(view)->isVisibleTo(view); }
  bool pressed() const { return find<KeyCap>(view)->props().pressed; }

  QWidget window;
  PanelKeyView* view;
  QWidget* other;
  int clicks = 0;
};

TEST_F(PanelKeyTest, ADisabledKeyTakesNoInput) {
  auto k = key("header/controls", "Controls");
  k.disabled = true;
  view->set(k);
  ov_ui_testing::show_active(&window);
  EXPECT_TRUE(ov_ui::tab_order(&window) == std::vector<QWidget*>{other}) << "skipped by Tab";
  EXPECT_TRUE(ov_ui::key_contexts(view).empty());
  EXPECT_FALSE(ov_ui::has_click_handler(view)) << "no press action";
  ov_ui_testing::mouse_press(view, {10, 10});
  EXPECT_FALSE(view->held()) << "it does not sink";
  ov_ui_testing::mouse_release(view, {10, 10});
  EXPECT_EQ(clicks, 0);

  // The same view is enabled again, so this also checks that set() gives back the focus context
  // and the press handling that the disabled state took away.
  k.disabled = false;
  view->set(k);
  EXPECT_EQ(ov_ui::key_contexts(view), std::vector<std::string>{"OvDeckKey"});
  ov_ui_testing::mouse_press(view, {10, 10});
  EXPECT_TRUE(view->held());
  ov_ui_testing::mouse_release(view, {10, 10});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(view->height(), 24);
}

TEST_F(PanelKeyTest, LampCapAndValueFollowTheState) {
  // The last row is a plain key that is on: its lamp lights, but its cap does not stay down and it
  // reports no value, since only a toggle has "On" and "Off".
  const struct {
    bool toggle;
    bool on;
    bool lit;
    bool pressed;
    const char* value;
  } cases[] = {
      {true, false, false, false, "Off"},
      {true, true, true, true, "On"},
      {false, true, true, false, ""},
  };
  for (const auto& c : cases) {
    auto k = key("perform/metronome", "Click");
    k.toggle = c.toggle;
    k.on = c.on;
    // One view runs through all the cases, so each set() must also clear what the one before left:
    // from the second row to the third the cap has to come up while the lamp stays lit.
    view->set(k);
    // A failure prints the case as two digits: "01" is a plain key that is on.
    EXPECT_EQ(lit(), c.lit) << c.toggle << c.on;
    EXPECT_EQ(pressed(), c.pressed) << c.toggle << c.on;
    EXPECT_EQ(value(), c.value) << c.toggle << c.on;
    EXPECT_EQ(role(), c.toggle ? QAccessible::CheckBox : QAccessible::Button);
  }
  auto unnamed = key("header/undo", "");
  // With no legend to read out, the accessible name has to come from this label.
  unnamed.a11y_label = "Undo";
  view->set(unnamed);
  EXPECT_FALSE(find<ov_ui::deck::DeckText>(view)->isVisibleTo(view)) << "no legend";
  EXPECT_EQ(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name), "Undo");
}

TEST_F(PanelKeyTest, TabShowsTheFocusRingAndSpacePresses) {
  view->set(key("header/controls", "Controls"));
  // The window's own focus order, as a view that owns one keeps it.
  auto tab = ov_ui::on_action(
      &window, ov_ui::FocusNext::kName,
      [this](const ov_ui::Action&, ov_ui::DispatchContext&) { ov_ui::move_focus(&window, true); },
      ov_ui::Phase::Bubble);
  ov_ui_testing::show_active(&window);
  // Focus starts on the sibling so that the key receives it through the keyboard, which is what
  // the focus_visible check below is about.
  other->setFocus();
  ov_ui_testing::key_click(&window, "tab");
  ASSERT_EQ(window.focusWidget(), view);
  EXPECT_TRUE(ov_ui::focus_visible(view));
  const auto ring = ov_ui_testing::seen_ring(view);
  EXPECT_TRUE(ring.around()) << ring;
  // Sent to the window and not to the key, so it also checks that the press reaches the focused
  // widget.
  ov_ui_testing::key_click(&window, "space");
  EXPECT_EQ(clicks, 1);
}

TEST_F(PanelKeyTest, WithoutAnIconItIsTheDeckKeyInAWrapper) {
  auto k = key("sidebar/close", "Close");
  k.icon.reset();
  view->set(k);
  EXPECT_EQ(view->objectName(), "sidebar/close/help");
  auto* inner = find<ov_ui::deck::keys::Key>(view);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->objectName(), "sidebar/close");
  EXPECT_EQ(view->size(), inner->size());
  // children() counts every direct QObject child, not just widgets, so one means the inner key and
  // nothing else.
  EXPECT_EQ(view->children().size(), 1) << "no tooltip without help";
  view->set(k.help("Closes the sidebar"));
  EXPECT_GT(view->children().size(), 1);
}

TEST(HelpTip, WrapsItsTextWithin300Px) {
  // The text is 24 characters repeated 12 times, 288 in all, far too long for one line of 300 px.
  HelpTip tip(QString("Drag or scroll to turn. ").repeated(12));
  tip.adjustSize();
  EXPECT_LE(tip.width(), 300);
  HelpTip one("Close");
  one.adjustSize();
  // Being more than twice as high as a one-line tip shows that the text was wrapped and not just
  // cut at the width limit.
  EXPECT_GT(tip.height(), 2 * one.height());
}

// The tip a help element opens: all its lines, inside the window when it
// fits there, however near the window's edge the pointer rests.
TEST(HelpTip, ShowsEveryLineInsideTheWindow) {
  ov_ui_testing::kit();
  QWidget window;
  window.setGeometry(40, 40, 1100, 700);
  auto* element = new QWidget(&window);
  // The element ends at x 1096 in a window 1100 wide, and the pointer below rests at 1060 + 30 =
  // 1090. A wide tip opening to the right from there would pass the edge.
  element->setGeometry(1060, 10, 36, 24);
  const QString text = QStringLiteral(
      "Worn VHS tape played on a living-room set, colour bleeding and the picture wobbling.\n\nHover to preview on "
      "the monitor \u00b7 click to use \u00b7 arrow keys preview, Return uses \u00b7 right-click to add to Session "
      "Looks");
  const auto shown = help(element, text);
  ov_ui_testing::show_active(&window);
  // The tooltip event is sent by hand, so the test does not wait for the toolkit's hover delay.
  QHelpEvent hover(QEvent::ToolTip, QPoint(30, 12), element->mapToGlobal(QPoint(30, 12)));
  QApplication::sendEvent(element, &hover);
  HelpTip* tip = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* each = dynamic_cast<HelpTip*>(top); each && each->isVisible()) tip = each;
  ASSERT_NE(tip, nullptr);
  QApplication::processEvents();
  const auto* label = tip->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_LE(tip->width(), 300);
  // heightForWidth is the height the wrapped text needs at the label's present width; a smaller
  // label would hide its last lines.
  EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "no line cut off";
  // Makes sure the text really fills at least four lines, since a one-line text would pass the
  // check above without proving much.
  EXPECT_GE(label->heightForWidth(label->width()), 4 * label->fontMetrics().lineSpacing());
  EXPECT_TRUE(window.frameGeometry().contains(tip->geometry())) << "not past the window's right edge";
  delete tip;
}

QImage draw(const std::function<void(QPainter&)>& paint) {
  QImage image(12, 12, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels. Starting from transparent makes each pixel's alpha the
  // measure of how much was painted there.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter);
  return image;
}

TEST(ChromeIcons, RedoIsUndoMirrored) {
  const QImage undo = draw([](QPainter& p) { chrome::paint_undo_redo(p, QRectF(0, 0, 12, 12), Qt::black, false); });
  const QImage redo = draw([](QPainter& p) { chrome::paint_undo_redo(p, QRectF(0, 0, 12, 12), Qt::black, true); });
  // Flipped left to right, column x lands on 11 - x, so undo's pixel (2, 2) is compared with
  // redo's (9, 2).
  const QImage mirrored = undo.mirrored(true, false);
  int worst = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) worst = std::max(worst, std::abs(qAlpha(mirrored.pixel(x, y)) - qAlpha(redo.pixel(x, y))));
  EXPECT_LE(worst, 16) << "the same arrow, mirrored, up to its antialiasing";
  // The tip points left at (2, 3), the stem starts low on the right.
  EXPECT_GT(qAlpha(undo.pixel(2, 2)), 100);
  EXPECT_GT(qAlpha(undo.pixel(9, 9)), 100);
  // The comparison above would also pass with the two icons swapped. This pixel settles the
  // direction: a swapped undo would have its stem here, because column 9 mirrors to column 2.
  EXPECT_EQ(qAlpha(undo.pixel(2, 9)), 0);
}

TEST(ChromeIcons, SliderKnobsSitWhereTheRowsSay) {
  const QImage sliders = draw([](QPainter& p) { chrome::paint_sliders(p, Qt::black); });
  // The knobs' middles: x = left + 1.2, y = row middle.
  EXPECT_GT(qAlpha(sliders.pixel(8, 0)), 100);
  EXPECT_GT(qAlpha(sliders.pixel(3, 4)), 100);
  EXPECT_GT(qAlpha(sliders.pixel(6, 8)), 100);
  // Above the track, away from the knob, nothing.
  EXPECT_EQ(qAlpha(sliders.pixel(1, 0)), 0);
  EXPECT_EQ(qAlpha(sliders.pixel(0, 3)), 0) << "between the rows";
}

}  // namespace
}  // namespace ov_views::shell::theme

namespace ov_views::shell::theme {
namespace {

// For a person to look at: keys in each state on both faceplates.
TEST(PanelKeyGallery, DrawsEveryStateOnBothFinishes) {
  QWidget sheet;
  sheet.resize(560, 120);
  for (const bool dark : {false, true}) {
    // The finish is static and shared by the whole process, so it is set before the plate and its
    // keys are built.
    ov_ui::deck::Theme::set_finish(dark ? ov_ui::deck::Finish::Black : ov_ui::deck::Finish::Silver);
    auto* plate = new QWidget(&sheet);
    plate->setGeometry(0, dark ? 60 : 0, 560, 60);
    panel_faceplate(dark, plate);
    int x = 12;
    const auto add = [&](PanelKey key) {
      // The key comes in by value, so setting its shade here leaves the caller's copy, which later
      // keys are derived from, untouched.
      key.dark = dark;
      auto* view = new PanelKeyView(plate);
      view->set(std::move(key));
      view->move(x, 18);
      // The width depends on the legend, the icon and the compact flag, so the next position is
      // known only after set().
      x += view->width() + 10;
    };
    PanelKey controls;
    controls.id = "header/controls";
    controls.label = "Controls";
    controls.icon = chrome::SlidersIcon::Props{legend_color(dark)};
    controls.on_click = [] {};
    add(controls);
    PanelKey undo = controls;
    undo.id = "header/undo";
    undo.label = "";
    undo.icon = chrome::UndoRedoIcon::Props{legend_color(dark), false};
    add(undo);
    PanelKey loop = controls;
    loop.id = "transport/loop";
    loop.label = "Loop";
    loop.toggle = true;
    loop.on = true;
    loop.icon = ov_ui::deck::glyph::GlyphIcon::Props{legend_color(dark), 10, 600, ov_ui::deck::glyph::GlyphKind::Loop};
    add(loop);
    // The same loop key again, now off and compact, to stand beside the lit one.
    loop.on = false;
    loop.compact = true;
    add(loop);
    PanelKey off = controls;
    off.disabled = true;
    off.label = "Disabled";
    add(off);
    PanelKey plain = controls;
    plain.icon.reset();
    plain.label = "Plain";
    add(plain);
  }
  EXPECT_FALSE(ov_ui_testing::save_png(&sheet, "shell-panel-keys").empty());
  // Black was set last; without this, later tests in the same process would start with the black
  // finish.
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

}  // namespace
}  // namespace ov_views::shell::theme
