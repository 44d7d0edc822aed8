// Learnable controls: what the outline shows in and out of learn mode, which
// input it takes from the control, and its menu.
#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>
#include <ostream>

#include "learn_fixture.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui_testing/ring.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/midi_ui/control_menu.h"
#include "ov_views/shell/midi_ui/learnable.h"

// Rectangles in failures as x,y wxh, not as bytes.
void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace ov_views::shell::midi_ui::testing {
namespace {

namespace target = binding::target;
using learnable::ControlMenuState;
using learnable::Outline;

// Sets up two plain knobs, each in a holder wrapped by an outline: index 0 is bloom and index 1 is
// saturation throughout. The bridge is not started here; a test that needs learn mode calls
// start_bridge() before open().
class LearnableTest : public LearnTest {
 protected:
  // Two knobs side by side, each in the holder a view would wrap.
  void open(int width = 400) {
    window = std::make_unique<QWidget>();
    window->resize(width, 160);
    for (int i = 0; i < 2; ++i) {
      auto* holder = new QWidget(window.get());
      holder->setObjectName(i == 0 ? "bloom/learn" : "saturation/learn");
      // The holders stand at x 40 and x 160, both at y 40 and 56 px square; the tests on positions
      // and pixels count on these numbers.
      holder->setGeometry(40 + i * 120, 40, 56, 56);
      auto* knob = new QWidget(holder);
      knob->setObjectName("knob");
      knob->setFocusPolicy(Qt::StrongFocus);
      knob->setGeometry(0, 0, 56, 56);
      // Notes each key that reaches a knob as "index:key", such as "0:enter", so a test can tell
      // whether the outline kept a key or let it through. The subscriptions are kept in keys_heard
      // to last as long as the test.
      keys_heard.push_back(ov_ui::on_key_down(knob, [this, i](const ov_ui::KeyDown& key, ov_ui::DispatchContext&) {
        heard.push_back(std::to_string(i) + ":" + key.keystroke.key);
      }));
      holders[i] = holder;
    }
    wrap();
    ov_ui_testing::show_active(window.get());
    settle();
  }
  // Can be called again on the same holders, as a view does each time it renders.
  void wrap() {
    ov_ui::update([&] {
      outlines[0] = learnable::midi_learnable(holders[0], *model_host, kBloom);
      outlines[1] = learnable::midi_learnable(holders[1], *model_host, kSaturation);
    });
  }
  // Gives null when the outline has not made that part, so callers check before using it.
  QWidget* part(int i, const std::string& id) {
    return outlines[i]->findChild<QWidget*>(QString::fromStdString(id));
  }
  static QString accessible_name(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
  }
  // Tries the menu's own name first and then any context menu in the window. Null means that no
  // menu is open.
  ov_ui::menu::ContextMenu* open_menu_element() {
    for (auto* menu : window->findChildren<QWidget*>("midi/control-menu"))
      if (auto* typed = dynamic_cast<ov_ui::menu::ContextMenu*>(menu)) return typed;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (auto* typed = dynamic_cast<ov_ui::menu::ContextMenu*>(w)) return typed;
    return nullptr;
  }
  // Needs the bridge: without start_bridge() there is no controller to call.
  void set_learning(bool on) {
    ov_ui::update([&] { controller->set_learning(on); });
    settle();
  }
  // Delivers to the given widget whatever lies on top of it. Use click_at() where the question is
  // which widget gets the press.
  void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    ov_ui_testing::mouse_click(w, w->rect().center(), button);
    settle();
  }
  // As the platform would: to the widget under the point (masks count).
  void click_at(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* hit = window->childAt(at);
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_NE(hit, nullptr);
    ov_ui_testing::mouse_click(hit, hit->mapFrom(window.get(), at), button);
    settle();
  }
  // A panel of six knobs in a column that shows about one and a half.
  struct ScrolledKnobs {
    // Plain pointers: the scroll area belongs to the window, and the knobs and outlines go with
    // the widgets that hold them.
    QScrollArea* area;
    std::vector<QWidget*> knobs;
    std::vector<Outline*> outlines;
  };
  ScrolledKnobs scrolled_knobs() {
    ScrolledKnobs made{new QScrollArea(window.get()), {}, {}};
    made.area->setGeometry(250, 20, 120, 100);
    // Made without a parent, since setWidget() below hands it to the scroll area.
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    for (int i = 0; i < 6; ++i) {
      auto* knob = new QWidget;
      knob->setFixedSize(56, 56);
      knob->setFocusPolicy(Qt::StrongFocus);
      rows->addWidget(knob, 0, Qt::AlignHCenter);
      made.knobs.push_back(knob);
    }
    // Set after the column is filled, so the scroll area takes it at the size its six knobs need.
    made.area->setWidget(column);
    // The window is already on show by now, and a child added to a visible window stays hidden
    // until it is shown.
    made.area->show();
    ov_ui::update([&] {
      for (std::size_t i = 0; i < made.knobs.size(); ++i)
        made.outlines.push_back(
            learnable::midi_learnable(made.knobs[i], *model_host, target::Parameter{"p" + std::to_string(i)}));
    });
    return made;
  }
  // Takes a point in window coordinates and grabs the window anew, so it sees the latest painting.
  QColor pixel(QPoint at) { return ov_ui_testing::grab(window.get()).pixelColor(at); }

  const binding::Target kBloom = target::Parameter{"bloom"};
  const binding::Target kSaturation = target::Parameter{"saturation"};
  // Owned by the window, so they must not be used once TearDown has reset it.
  std::array<QWidget*, 2> holders{};
  std::array<Outline*, 2> outlines{};
  std::vector<ov_ui::Subscription> keys_heard;
  std::vector<std::string> heard;
};

TEST_F(LearnableTest, NoTargetLeavesTheControlAlone) {
  start_bridge();
  open();
  // open() has already given this holder an outline for bloom. Wrapping it again without a target
  // returns null and must also take that outline away, which the loop below checks.
  ov_ui::update([&] { EXPECT_EQ(learnable::midi_learnable(holders[0], *model_host, std::nullopt), nullptr); });
  settle();
  for (QObject* child : window->children())
    if (auto* outline = dynamic_cast<Outline*>(child)) {
      EXPECT_NE(outline->control(), holders[0]);
    }
  // With no outline to listen, a right press on the knob opens no control menu.
  ov_ui_testing::mouse_click(holders[0]->findChild<QWidget*>("knob"), {10, 10}, Qt::RightButton);
  settle();
  EXPECT_EQ(open_menu_element(), nullptr);
}

TEST_F(LearnableTest, RenderingAgainKeepsTheOutlineAndFollowsTheTarget) {
  start_bridge();
  open();
  Outline* first = outlines[0];
  wrap();
  EXPECT_EQ(outlines[0], first);
  // A new target changes the outline in place; the pointer kept from before is still the one in
  // use.
  ov_ui::update([&] { learnable::midi_learnable(holders[0], *model_host, binding::Target(target::Macro{"warmth"})); });
  EXPECT_EQ(outlines[0]->target(), binding::Target(target::Macro{"warmth"}));
  // The outline widget is larger than the control by kRoom on each side, which leaves space for
  // what it draws outside the edge.
  EXPECT_EQ(outlines[0]->geometry(), holders[0]->geometry().marginsAdded(Outline::kRoom));
}

// A control that fills its container, as a key in a wrapper of its own
// size: the outline keeps inside what the container shows, on the control's
// edge, instead of being cut there.
TEST_F(LearnableTest, AnOutlineKeepsInsideAContainerThatLeavesNoRoom) {
  start_bridge();
  open();
  // Exactly the size of the key inside it, so nothing drawn outside the key could be seen.
  auto* wrapper = new QWidget(window.get());
  wrapper->setGeometry(250, 110, 106, 24);
  auto* key = new QWidget(wrapper);
  key->setGeometry(0, 0, 106, 24);
  wrapper->show();
  Outline* outline = nullptr;
  ov_ui::update([&] { outline = learnable::midi_learnable(key, *model_host, target::Parameter{"glow"}); });
  set_learning(true);
  ASSERT_NE(outline, nullptr);
  QWidget* frame = outline->findChild<QWidget*>("midi/learn-outline");
  ASSERT_NE(frame, nullptr);
  const QRect ring(frame->mapTo(window.get(), QPoint(0, 0)), frame->size());
  // The usual 3 px outside the key would be 247,107 112x30. Held inside the wrapper, the ring
  // comes back to the key's own rectangle.
  EXPECT_EQ(ring, QRect(250, 110, 106, 24));
  // With room around it, it still rings the control 3 px out.
  QWidget* roomy = part(0, "midi/learn-outline");
  EXPECT_EQ(QRect(roomy->mapTo(window.get(), QPoint(0, 0)), roomy->size()),
            holders[0]->geometry().marginsAdded({3, 3, 3, 3}));
}

TEST_F(LearnableTest, LearnModeOutlinesPickAndMap) {
  start_bridge();
  open();
  set_learning(true);
  QWidget* frame = part(0, "midi/learn-outline");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  // The spoken name joins the hint on what to do with the OSC address of the target.
  EXPECT_EQ(accessible_name(frame),
            "Click, then move a control on your controller to map it \u00b7 OSC /orvelune/param/bloom");
  // The help's object name contains its text, so finding the part also checks the wording. The
  // text changes once the control is picked.
  EXPECT_NE(part(0, "services/help/Click, then move a control on your controller to map it"), nullptr);

  // A left press goes to the outline, never to the knob; clicking picks it.
  click_at(holders[0]->geometry().center());
  EXPECT_EQ(learn_target(), kBloom);
  EXPECT_NE(part(0, "services/help/Now move a knob, fader or pad on your controller"), nullptr);
  // The amber outline, 3 px outside the control.
  const QColor amber = pixel(holders[0]->geometry().topLeft() + QPoint(-3, 28));
  // Bounds on red and blue instead of one exact colour. The point is 37,68 in the window: 3 px
  // left of the holder and halfway down its side.
  EXPECT_GT(amber.red(), 200);
  EXPECT_LT(amber.blue(), 120);
  ov_ui_testing::save_png(window.get(), "midi-learn-selected");

  // Again clears it; another control takes it.
  click(frame);
  // Choosing the picked control a second time is a toggle, and leaves nothing picked.
  EXPECT_EQ(learn_target(), std::nullopt);
  click(part(1, "midi/learn-outline"));
  EXPECT_EQ(learn_target(), kSaturation);

  move_cc(74);
  // Mapping uses up the pick but does not end learn mode, so the control now shows its unmap
  // button.
  EXPECT_EQ(learn_target(), std::nullopt);
  QWidget* unmap = part(1, "midi/unmap");
  ASSERT_NE(unmap, nullptr);
  EXPECT_TRUE(unmap->isVisible());
  EXPECT_EQ(accessible_name(unmap), "Remove MIDI mapping CC 74");
  ov_ui_testing::save_png(window.get(), "midi-learn-mapped");

  // Outside learn mode the button gives way to a mark that tells which message is mapped.
  set_learning(false);
  QWidget* mark = part(1, "midi-mapped");
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(accessible_name(mark), "Mapped to MIDI CC 74");
  QWidget* unmarked = part(0, "midi-mapped");
  // The outline may leave the mark out or keep it hidden; both count as unmarked.
  EXPECT_TRUE(unmarked == nullptr || !unmarked->isVisible());

  // The unmap button belongs to learn mode, so that has to be on again for the click.
  set_learning(true);
  click(part(1, "midi/unmap"));
  EXPECT_TRUE(bindings().empty());
}

// Each outline is a stop of its own in learn mode: the keyboard's ring runs
// round it, and one whose control is scrolled out of its panel brings the
// control into view instead of holding the keys with no size.
TEST_F(LearnableTest, AnOutlineReachedByTheKeysWearsARingAndShowsItsControl) {
  start_bridge();
  open();
  const ScrolledKnobs panel = scrolled_knobs();
  QScrollArea* area = panel.area;
  const std::vector<QWidget*>& knobs = panel.knobs;
  const std::vector<Outline*>& scrolled = panel.outlines;
  set_learning(true);

  QWidget* frame = part(0, "midi/learn-outline");
  ASSERT_NE(frame, nullptr);
  // The reason matters: a focus ring is for focus that came by keyboard, and this sets the focus
  // as the Tab key would.
  frame->setFocus(Qt::TabFocusReason);
  settle();
  const ov_ui_testing::SeenRing seen = ov_ui_testing::seen_ring(frame);
  EXPECT_TRUE(seen.around()) << seen;

  QWidget* last = scrolled.back()->findChild<QWidget*>("midi/learn-outline");
  ASSERT_NE(last, nullptr);
  // The panel must start at the top, with the last knob out of view, or the check that focus
  // scrolled it in would prove nothing.
  ASSERT_EQ(area->verticalScrollBar()->value(), 0);
  last->setFocus(Qt::TabFocusReason);
  settle();
  // Both rectangles are put into window coordinates, so they can be compared although their
  // widgets have different parents.
  const QRect view(area->viewport()->mapTo(window.get(), QPoint(0, 0)), area->viewport()->size());
  const QRect knob(knobs.back()->mapTo(window.get(), QPoint(0, 0)), knobs.back()->size());
  EXPECT_TRUE(view.contains(knob)) << "the control scrolls into view";
  EXPECT_FALSE(last->size().isEmpty()) << "and its outline rings it";
  const ov_ui_testing::SeenRing shown = ov_ui_testing::seen_ring(last);
  EXPECT_TRUE(shown.around()) << shown;
  ov_ui_testing::save_png(window.get(), "midi-learn-outline-ringed");
}

// However its panel comes to show more or less of the control (scrolled by
// the wheel or the bar, resized), the outline holds what it shows now.
TEST_F(LearnableTest, AnOutlineFollowsWhatItsPanelShowsOfTheControl) {
  start_bridge();
  open();
  const ScrolledKnobs panel = scrolled_knobs();
  QScrollArea* area = panel.area;
  QWidget* column = area->widget();
  const std::vector<QWidget*>& knobs = panel.knobs;
  set_learning(true);
  std::vector<QWidget*> frames;
  for (Outline* outline : panel.outlines) {
    frames.push_back(outline->findChild<QWidget*>("midi/learn-outline"));
    ASSERT_NE(frames.back(), nullptr);
  }
  // Frames, knobs and viewport have different parents; window coordinates make their rectangles
  // comparable.
  const auto in_window = [&](const QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };

  QScrollBar* bar = area->verticalScrollBar();
  // The steps build on each other: each starts from the scroll position and the panel size the
  // last one left.
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"scrolled part way", [&] { bar->setValue(45); }},
      {"scrolled to the end", [&] { bar->setValue(bar->maximum()); }},
      {"panel made taller", [&] { area->resize(120, 130); }},
      {"scrolled back up a little", [&] { bar->setValue(bar->value() - 30); }},
      {"panel made shorter", [&] { area->resize(120, 70); }},
  };
  for (const auto& step : changes) {
    step.make();
    settle();
    // What can be seen of the column: the viewport, cut where the column itself ends.
    const QRect view = in_window(area->viewport()) & in_window(column);
    for (std::size_t i = 0; i < knobs.size(); ++i) {
      // The outline should be the knob's rectangle grown by 3 px and cut to the visible part, for
      // a knob wholly in view, partly in view or out of it.
      const QRect shown = in_window(knobs[i]).marginsAdded({3, 3, 3, 3}) & view;
      // A frame without size still has a position, so empty rectangles are all turned into the
      // same one before comparing.
      const QRect held = frames[i]->size().isEmpty() ? QRect() : in_window(frames[i]);
      EXPECT_EQ(held, shown.isEmpty() ? QRect() : shown) << step.change << ", knob " << i;
    }
  }
}

TEST_F(LearnableTest, EnterAndSpaceChooseOnlyInLearnModeWithoutModifiers) {
  start_bridge();
  open();
  holders[0]->findChild<QWidget*>("knob")->setFocus();
  settle();
  // Outside learn mode the outline leaves the key alone and the knob hears it.
  ov_ui_testing::key_click(window.get(), "enter");
  EXPECT_EQ(heard, std::vector<std::string>{"0:enter"});

  set_learning(true);
  // The focus is put on the knob again, so the next keys start from the control and not from the
  // outline's own frame.
  holders[0]->findChild<QWidget*>("knob")->setFocus();
  settle();
  ov_ui_testing::key_click(window.get(), "space");
  settle();
  // Space picked the control. That the knob did not hear it shows further down, where its list
  // holds two enters and no space.
  EXPECT_EQ(learn_target(), kBloom);
  ov_ui_testing::key_click(window.get(), "shift-enter");
  settle();
  // The list keeps the key without its modifiers, so shift-enter is the second "0:enter". Had the
  // outline taken it as a choice, the pick would have been toggled off.
  EXPECT_EQ(heard, (std::vector<std::string>{"0:enter", "0:enter"}));
  EXPECT_EQ(learn_target(), kBloom);
}

TEST_F(LearnableTest, TheMenuOpensAtThePointerOrBesideTheControl) {
  start_bridge();
  // The second holder ends at x 216, which leaves 84 px to its right in a window 300 px wide, too
  // little for the menu.
  open(300);
  for (const bool learn : {false, true}) {
    set_learning(learn);
    // In learn mode the frame covers the knob, so the press is sent to whichever widget would
    // receive it.
    QWidget* under = learn ? part(0, "midi/learn-outline") : holders[0]->findChild<QWidget*>("knob");
    ov_ui_testing::mouse_click(under, {12, 14}, Qt::RightButton);
    settle();
    EXPECT_EQ(outlines[0]->menu().kind, ControlMenuState::Kind::AtPointer) << learn;
    ASSERT_NE(open_menu_element(), nullptr);
    // An empty state closes the menu, so the second pass has to open one of its own.
    outlines[0]->open_menu({});
    settle();
  }
  set_learning(false);
  // From the key: beside the control, on the left when 240 px do not fit.
  QWidget* key = part(1, "control-menu-key");
  ASSERT_NE(key, nullptr);
  click(key);
  EXPECT_EQ(outlines[1]->menu().kind, ControlMenuState::Kind::AtControl);
  // The bounds are optional, so they are checked before being read.
  ASSERT_TRUE(outlines[1]->bounds());
  EXPECT_EQ(outlines[1]->bounds()->topLeft(), holders[1]->geometry().topLeft());
}

TEST_F(LearnableTest, WithoutABridgeNothingIsLearntButTheMenuWorks) {
  open();
  // With no controller to learn from, choosing reports that it did nothing.
  EXPECT_FALSE(outlines[0]->choose());
  QWidget* knob = holders[0]->findChild<QWidget*>("knob");
  knob->setFocus();
  settle();
  ov_ui_testing::key_click(window.get(), "enter");
  // As nothing can be chosen, Enter is passed on to the knob as it is outside learn mode.
  EXPECT_EQ(heard, std::vector<std::string>{"0:enter"});
  ov_ui_testing::mouse_click(knob, {10, 10}, Qt::RightButton);
  settle();
  // The menu depends on the model host and not on the bridge, so a right press still opens it.
  EXPECT_EQ(outlines[0]->menu().kind, ControlMenuState::Kind::AtPointer);
}

}  // namespace
}  // namespace ov_views::shell::midi_ui::testing
