/*
 * Drives a Knob with synthetic pointer, wheel, key and accessibility input and checks the events
 * it sends to its owner. The fixture plays that owner: the knob's callback records each event,
 * stores the new value in `props` and requests a render, which hands `props` back to the knob.
 * Tests alternate an input with `take()`, so an expected list covers just what happened since the
 * last one. Time stands still unless a test moves the fake clock, and work put off to a later turn
 * needs `run_ready()`. The KnobFace tests at the end skip the widget and sample pixels of the
 * painted moving parts.
 */
#include "ov_ui/deck/knob.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QAccessibleActionInterface>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit_testing.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/fake_scheduler.h"
#include "ov_ui_testing/input.h"

namespace ov_ui::deck {

// Googletest finds this by argument-dependent lookup, so it has to stay in KnobEvent's own
// namespace, outside the unnamed one below. Only a Change prints its value, as in `Change(0.6)`.
void PrintTo(const KnobEvent& event, std::ostream* out) {
  // Indexed by the number of the kind with no bounds check, so the names must follow the order of
  // KnobEvent::Kind, and a new kind needs its name here.
  static const char* const names[] = {"Begin", "Change", "End", "Tick", "Limit", "Reset"};
  *out << names[int(event.kind)];
  if (event.kind == KnobEvent::Kind::Change) *out << "(" << event.value << ")";
}

namespace {

using namespace ov_ui_testing;
using E = KnobEvent;

// An owner as views are: it takes each change into its value (unless told
// to ignore them) and renders the knob again at the end of the update.
class KnobTest : public testing::KitTest {
 protected:
  KnobTest() {
    kit();
    page->resize(200, 120);
    auto* layout = new QHBoxLayout(page.get());
    scope = std::make_unique<ElementScope>(page.get(), layout);
    props.id = "inspector/gain";
    props.label = "Gain";
    props.value = 0.5;
    props.default_value = 0.25;
    // Events are recorded even when `take_changes` is false; only their effect on `props` is
    // dropped. It requests a render instead of calling `render()`, because the knob is still in
    // the middle of reporting the event.
    props.on_change = std::make_shared<KnobCallback>([this](const KnobEvent& event) {
      heard.push_back(event);
      if (!take_changes) return;
      if (event.kind == E::Kind::Change) props.value = event.value;
      if (event.kind == E::Kind::Reset) props.value = props.default_value;
      rerender.request();
    });
    render();
    show_active(page.get());
    // Showing the window may leave a child focused. With no focus to start from, a single Tab
    // brings the knob its keyboard focus.
    if (auto* focused = page->focusWidget()) focused->clearFocus();
    // Hears the keys the knob let through, so an empty `page_keys` means the knob took them. It
    // keeps the key without its modifiers: Shift-Right is recorded as "right".
    key_listener = on_key_down(page.get(), [this](const KeyDown& key, DispatchContext&) { page_keys.push_back(key.keystroke.key); });
    tab = on_action<FocusNext>(page.get(), [this](const FocusNext&, DispatchContext&) { move_focus(page.get(), true); });
  }
  // The lock is reached through `kit()` and is not the fixture's own, so a test that stops in
  // mid-drag would leave it held. The body runs before the members go, while page, knob and clock
  // still exist.
  ~KnobTest() override { kit().pointer_lock->release(); }

  // One pass of the scope, with the knob keyed by `props.id`. Later passes are expected to update
  // the same widget: tests keep its state and its accessible interface across renders.
  Knob& render() {
    scope->begin();
    auto& made = scope->child<Knob>(props.id);
    made.set(props);
    scope->end();
    return made;
  }
  // Looked up anew at each call and dereferenced unchecked, so the name must match `props.id` and
  // the knob must have been rendered.
  Knob& knob() { return *page->findChild<Knob*>("inspector/gain"); }
  QPoint middle() { return knob().rect().center(); }

  // Hands over the events and leaves the list empty for the next step.
  KnobEvents take() { return std::exchange(heard, {}); }

  void press() { mouse_press(&knob(), middle()); }
  // Movement under the lock, applied at the window's next pointer event.
  void drag(double x, double y, ov_platform::Modifiers modifiers = {}) {
    // This alone only leaves movement pending; the mouse move after it, at an unchanged position,
    // makes the knob apply it. Tests call `move` without that event to see what becomes of the
    // remainder.
    kit().pointer_lock->move(x, y, modifiers);
    mouse_move(&knob(), middle(), Qt::LeftButton);
  }
  void release() {
    kit().pointer_lock->release();
    mouse_release(&knob(), middle());
  }
  // The platform ends the first click's lock when its button goes up.
  void double_click() {
    press();
    release();
    // Qt reports the second click as a double-click in place of a press, so the sequence is press,
    // release, double-click, release.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(middle()), knob().mapTo(page.get(), QPointF(middle())),
                       knob().mapToGlobal(QPointF(middle())), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&knob(), &second);
    mouse_release(&knob(), middle());
  }

  void enter() {
    const QPointF at = middle();
    QEnterEvent event(at, at, knob().mapToGlobal(at));
    QApplication::sendEvent(&knob(), &event);
  }
  // One notch of a wheel, with the phases the platform reports for it:
  // whether the knob took it (else it goes on to the page).
  bool notch(ov_platform::ScrollPhase phase = ov_platform::ScrollPhase::None, bool alt = false) {
    // Must come before the wheel event, which carries no phase of its own; the knob refuses a
    // wheel event that has no such record.
    kit().scroll_phases->set_event({ov_platform::ScrollDelta::Kind::Lines, 0, 1},
                                   {ov_ui::now(), phase, ov_platform::MomentumPhase::None, false});
    return wheel_taken(alt);
  }
  // Qt passes a wheel event the knob ignores on to its parents, so false also relies on the plain
  // page not accepting it.
  bool wheel_taken(bool alt = false) {
    const QPointF at = middle();
    QWheelEvent event(at, knob().mapToGlobal(at), {}, {0, 120}, Qt::NoButton, alt ? Qt::AltModifier : Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&knob(), &event);
    return event.isAccepted();
  }

  // Needs the page to start without focus. A failed ASSERT leaves only this helper, and the
  // calling test runs on.
  void focus_by_keyboard() {
    key_click(page.get(), "tab");
    ASSERT_TRUE(knob().hasFocus());
  }

  // Declared first, so the fake clock is in place before any widget is made and is destroyed after
  // all of them.
  ScopedFakeScheduler clock;
  std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
  // Declared after `page`, on which it is built, so it is destroyed first.
  std::unique_ptr<ElementScope> scope;
  Knob::Props props;
  KnobEvents heard;
  bool take_changes = true;
  RenderRequest rerender{[this] { render(); }};
  Subscription key_listener;
  Subscription tab;
  std::vector<std::string> page_keys;
};

TEST_F(KnobTest, ADragTurnsTheKnobWithThePointerLocked) {
  press();
  EXPECT_EQ(take(), KnobEvents{E::begin()});
  EXPECT_TRUE(kit().pointer_lock->locked());
  EXPECT_EQ(kit().pointer_lock->window(), page.get());
  EXPECT_TRUE(knob().state()->dragging);

  // A movement of 22 is worth 0.1 of the 0 to 1 range, so 0.5 becomes 0.6.
  drag(22, 0);
  // The Tick once the owner has shown the Change.
  EXPECT_EQ(take(), (KnobEvents{E::change(0.6), E::tick()}));
  // Alt turns at a tenth of the rate: 2.2 would give 0.01 and gives 0.001, too little here for a
  // Tick.
  drag(2.2, 0, {.alt = true});
  EXPECT_EQ(take(), (KnobEvents{E::change(0.601)}));

  release();
  EXPECT_EQ(take(), KnobEvents{E::end()});
  EXPECT_FALSE(knob().state()->dragging);
  // The end's own drain, a turn later, finds nothing left.
  clock->run_ready();
  EXPECT_EQ(take(), KnobEvents{});
}

TEST_F(KnobTest, MovementLeftWhenTheLockEndsIsAppliedBeforeTheEnd) {
  press();
  take();
  // No mouse event follows, so the movement is still pending when the lock goes. The drain applies
  // it first, 0.5 - 0.1 = 0.4, then ends the drag; the Tick comes last because it waits for the
  // owner's render.
  kit().pointer_lock->move(-22, 0);
  kit().pointer_lock->release();
  clock->run_ready();
  EXPECT_EQ(take(), (KnobEvents{E::change(0.4), E::end(), E::tick()}));
}

TEST_F(KnobTest, AnIgnoredChangeSnapsBackAndDropsItsTick) {
  take_changes = false;
  press();
  drag(22, 0);
  // An owner that ignores changes requests no render, so the test does it, with `props.value`
  // still 0.5.
  render();
  EXPECT_EQ(take(), (KnobEvents{E::begin(), E::change(0.6)}));
  EXPECT_EQ(knob().state()->motion.value, 0.5);
}

TEST_F(KnobTest, ADoubleClickResetsUnlessAtTheDefault) {
  double_click();
  // Begin and End belong to the first click; the double-click adds only the Reset and starts no
  // second drag.
  EXPECT_EQ(take(), (KnobEvents{E::begin(), E::end(), E::reset()}));
  EXPECT_EQ(props.value, 0.25);
  double_click();
  EXPECT_EQ(take(), (KnobEvents{E::begin(), E::end()}));
}

TEST_F(KnobTest, AScrollTurnsOnlyOnceThePointerHasRested) {
  enter();
  // Refused 200 ms after the entry, taken at 600 ms: the test fixes the wait only to somewhere
  // between these.
  clock->advance(std::chrono::milliseconds(200));
  EXPECT_FALSE(notch());
  EXPECT_EQ(take(), KnobEvents{});
  clock->advance(std::chrono::milliseconds(400));
  EXPECT_TRUE(notch());
  EXPECT_EQ(take(), (KnobEvents{E::change(0.52)}));
}

// A page scrolled under a still pointer brings knobs there without an entry.
TEST_F(KnobTest, AKnobThePageMovesUnderThePointerWaitsForItsRest) {
  const std::vector<std::pair<const char*, std::function<void()>>> arrivals{
      {"never entered", [] {}},
      {"entered, then moved by the page",
       [this] {
         enter();
         clock->advance(std::chrono::seconds(1));
         // The knob had rested for a second, yet its move under the pointer makes the wait start
         // over.
         knob().move(knob().pos() + QPoint(0, 30));
       }},
  };
  for (const auto& [arrival, arrive] : arrivals) {
    SCOPED_TRACE(arrival);
    arrive();
    EXPECT_FALSE(notch());
    clock->advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(notch());
    EXPECT_EQ(take(), KnobEvents{});
    clock->advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(notch());
    // The callback has already stored the new value, which differs from one arrival to the next,
    // so the event is compared with `props`. Only the first is checked, as a Tick may follow.
    EXPECT_EQ(take().front(), E::change(props.value));
    // Both arrivals use the same knob; leaving it clears the rest gained in this round.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&knob(), &leave);
  }
}

TEST_F(KnobTest, AltScrollsTurnAtOnceInTenths) {
  enter();
  EXPECT_TRUE(notch(ov_platform::ScrollPhase::None, true));
  // A tenth of the plain notch's 0.02, and with no wait after the entry.
  EXPECT_EQ(take(), (KnobEvents{E::change(0.502)}));
}

TEST_F(KnobTest, AWheelEventThePlatformCannotPlaceCountsAsMomentum) {
  enter();
  // Long enough to rest, so the refusal below can only come from the missing scroll record.
  clock->advance(std::chrono::seconds(1));
  kit().scroll_phases->clear_event();
  EXPECT_FALSE(wheel_taken());
  EXPECT_EQ(take(), KnobEvents{});
}

TEST_F(KnobTest, ArrowsStepAndDeleteResets) {
  focus_by_keyboard();
  key_click(page.get(), "right");
  // An arrow moves by 0.05, with Alt by 0.005.
  EXPECT_EQ(take(), (KnobEvents{E::change(0.55), E::tick()}));
  key_click(page.get(), "alt-right");
  EXPECT_EQ(take(), (KnobEvents{E::change(0.555)}));
  key_click(page.get(), "backspace");
  EXPECT_EQ(take(), KnobEvents{E::reset()});
  key_click(page.get(), "delete");  // at the default: nothing, but taken
  EXPECT_EQ(take(), KnobEvents{});
  key_click(page.get(), "shift-right");
  EXPECT_EQ(take(), KnobEvents{});
  // The one "right" is Shift-Right, which the knob does not use. Delete at the default sends no
  // event but still does not reach the page.
  EXPECT_EQ(page_keys, std::vector<std::string>{"right"});
}

TEST_F(KnobTest, AClickedKnobTakesTheArrows) {
  press();
  release();
  take();
  ASSERT_TRUE(knob().hasFocus());
  key_click(page.get(), "right");
  EXPECT_EQ(take(), (KnobEvents{E::change(0.55), E::tick()}));
  EXPECT_TRUE(page_keys.empty());
}

TEST_F(KnobTest, ADisabledKnobTakesArrowsWithoutTurning) {
  // Focus has to come before disabling, since a disabled knob is out of the tab order.
  focus_by_keyboard();
  props.disabled = true;
  render();
  key_click(page.get(), "up");
  press();
  enter();
  // Alt skips the wait for rest, so being disabled is the only reason left to refuse.
  EXPECT_FALSE(notch(ov_platform::ScrollPhase::None, true));
  EXPECT_EQ(take(), KnobEvents{});
  EXPECT_TRUE(page_keys.empty());
  EXPECT_FALSE(kit().pointer_lock->locked());
  EXPECT_EQ(knob().cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(tab_order(page.get()).empty());
}

TEST_F(KnobTest, DisablingMidDragEndsTheDrag) {
  press();
  drag(22, 0);
  take();
  props.disabled = true;
  render();
  // The lock goes during the render itself, while the End is only heard a turn later.
  EXPECT_FALSE(kit().pointer_lock->locked());
  clock->run_ready();
  EXPECT_EQ(take(), KnobEvents{E::end()});
}

TEST_F(KnobTest, LosingActivationEndsTheDrag) {
  press();
  take();
  QWidget other;
  show_active(&other);
  clock->run_ready();
  EXPECT_FALSE(kit().pointer_lock->locked());
  EXPECT_EQ(take(), KnobEvents{E::end()});
}

TEST_F(KnobTest, SettlingItsEditGroupEndsTheDragAtOnce) {
  EditGroup group;
  props.edit_group = group;
  render();
  render();  // joins once
  EXPECT_EQ(group.count(EditGroup::List::Entries), 1u);
  press();
  kit().pointer_lock->move(22, 0);
  // Drops just the Begin: the movement above is still pending and has sent nothing yet.
  take();
  EXPECT_TRUE(update([&] { return group.settle(); }));
  // Settling applies the pending movement before the End and needs no `run_ready()`, unlike a lock
  // that is released from outside.
  EXPECT_EQ(take(), (KnobEvents{E::change(0.6), E::end(), E::tick()}));
  EXPECT_FALSE(kit().pointer_lock->locked());
}

// Stands in for the text entry linked to a knob. It records who asked, and `opens` decides whether
// it reports success.
class FakeEntry final : public LinkedEntry {
 public:
  bool begin_editing(QWidget* return_focus) override {
    opened_from.push_back(return_focus);
    return opens;
  }
  std::vector<QWidget*> opened_from;
  bool opens = true;
};

TEST_F(KnobTest, ReturnOpensTheLinkedEntry) {
  auto entry = std::make_shared<FakeEntry>();
  props.link = EntryLink();
  props.link->connect(entry);
  render();
  focus_by_keyboard();
  key_click(page.get(), "alt-enter");
  EXPECT_TRUE(entry->opened_from.empty());
  key_click(page.get(), "enter");
  EXPECT_EQ(entry->opened_from, std::vector<QWidget*>{&knob()});
  EXPECT_EQ(page_keys, std::vector<std::string>{"enter"});  // Alt-Return went on
  // An entry that declines leaves Return unused, so the key goes on to the page.
  entry->opens = false;
  key_click(page.get(), "enter");
  EXPECT_EQ(page_keys, (std::vector<std::string>{"enter", "enter"}));
}

TEST_F(KnobTest, KeyboardFocusShowsTheHint) {
  props.hint = hint::Hint("Gain", "How loud.");
  render();
  // The panel belongs to `kit()`, not to this fixture, so the counts are compared with their
  // values beforehand.
  const auto shown = kit().hint_panel->shown().size();
  focus_by_keyboard();
  EXPECT_EQ(kit().hint_panel->shown().size(), shown + 1);
  const int hides = kit().hint_panel->hides();
  knob().clearFocus();
  EXPECT_EQ(kit().hint_panel->hides(), hides + 1);
}

// Qt's accessibility cache owns the interface; callers must not delete it.
QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

TEST_F(KnobTest, AssistiveTechnologySeesASliderAndStepsIt) {
  props.value_text = "0.50";
  props.changed = true;
  props.link = EntryLink();
  render();
  QAccessibleInterface* slider = accessible(&knob());
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->role(), QAccessible::Slider);
  EXPECT_EQ(slider->text(QAccessible::Name).toStdString(), "Gain");
  EXPECT_EQ(slider->text(QAccessible::Value).toStdString(), "0.50");
  EXPECT_EQ(slider->text(QAccessible::Description).toStdString(), "Changed from look \u00b7 Return to type a value");
  EXPECT_DOUBLE_EQ(Knob::a11y_node(props).range->step, 0.05);

  slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(take(), (KnobEvents{E::change(0.55), E::tick()}));
  props.disabled = true;
  render();
  EXPECT_FALSE(slider->actionInterface()->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
}

// A screen reader's value moves the knob through its owner, as a key does.
TEST_F(KnobTest, AValueSetThroughTheBridgeTurnsTheKnob) {
  // `steps` is the number of stops, both ends included: 5 over 0 to 4 puts them at 0, 1, 2, 3 and
  // 4, so 2.6 goes to 3. A value past the end is clamped and gives a Limit in place of the Tick.
  struct Case {
    const char* name;
    std::optional<std::uint32_t> steps;
    double min, max, from, asked;
    bool disabled;
    KnobEvents heard;
  };
  const std::vector<Case> cases = {
      {"continuous", std::nullopt, 0, 1, 0.5, 0.25, false, {E::change(0.25), E::tick()}},
      {"beyond the range", std::nullopt, 0, 1, 0.5, 3, false, {E::change(1), E::limit()}},
      {"where it stands", std::nullopt, 0, 1, 0.5, 0.5, false, {}},
      {"stepped, to the nearest step", 5u, 0, 4, 2, 2.6, false, {E::change(3), E::tick()}},
      {"disabled", std::nullopt, 0, 1, 0.5, 0.25, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    props.steps = c.steps;
    props.min = c.min;
    props.max = c.max;
    props.value = c.from;
    props.disabled = c.disabled;
    render();
    take();
    QAccessibleInterface* slider = accessible(&knob());
    ASSERT_NE(slider->valueInterface(), nullptr);
    slider->valueInterface()->setCurrentValue(c.asked);
    EXPECT_EQ(take(), c.heard);
    if (!c.disabled) EXPECT_DOUBLE_EQ(props.value, c.heard.empty() ? c.from : c.heard.front().value);
  }
}

TEST_F(KnobTest, TheKnobIsItsCapAndEighteenPixels) {
  props.size = 44;
  // 44 + 18 = 62 each way.
  EXPECT_EQ(render().size(), QSize(62, 62));
  EXPECT_EQ(knob().cursor().shape(), Qt::SizeVerCursor);
}

// The face's fixed parts are kept as a picture; what they show must not
// go stale.
TEST_F(KnobTest, TheKeptFaceFollowsANewModulationRange) {
  props.modulation = KnobModulation{0.2, 0.4, 0.3};
  const QPoint at_eight_tenths(55, 25);  // on the arc's track, at position 0.8
  // The range ends at 0.4, so only the faint track lies at 0.8. The same knob is then rendered
  // with a range up to 0.9, and a stale picture would still show bare track there.
  EXPECT_LT(qAlpha(testing::render(render()).pixel(at_eight_tenths)), 60);
  props.modulation = KnobModulation{0.2, 0.9, 0.3};
  const QColor arc = testing::render(render()).pixelColor(at_eight_tenths);
  EXPECT_GT(arc.alpha(), 150);
  EXPECT_NEAR(arc.hueF(), knob_accent().hueF(), 0.03);
}

// Face pictures: only the moving parts, on a transparent canvas.
QImage moving_parts(const KnobFace& face, const KnobInks& inks) {
  return testing::draw(QSize(58, 58), [&](QPainter& painter) { paint_knob_moving(painter, QRectF(0, 0, 58, 58), face, inks); });
}

TEST(KnobFace, TheLiveDotsHaloIsDarkerOnBlack) {
  KnobFace face;
  face.modulated = true;
  face.lo = face.hi = face.live = 0.5;  // no arc: the dot at the top
  // A clear dot leaves its halo alone in the picture.
  const QPoint dot(29, 2);
  // The expected alphas are about 46 and 140, far enough apart that the tolerance of 12 cannot
  // confuse the finishes.
  const int silver = qAlpha(moving_parts(face, {knob_accent(), Qt::transparent, knob_halo(Finish::Silver)}).pixel(dot));
  const int black = qAlpha(moving_parts(face, {knob_accent(), Qt::transparent, knob_halo(Finish::Black)}).pixel(dot));
  EXPECT_NEAR(silver, 0.18 * 255, 12);
  EXPECT_NEAR(black, 0.55 * 255, 12);
}

TEST(KnobFace, ThePointerIsAmberOnlyWhileDragging) {
  KnobFace face;
  face.position = 0.5;  // straight up
  // On the box's vertical centre line, 15 pixels above its middle, where a pointer at 0.5 passes.
  const QPoint on_pointer(29, 14);
  const QColor at_rest = moving_parts(face, {}).pixelColor(on_pointer);
  face.dragging = true;
  const QColor dragging = moving_parts(face, {}).pixelColor(on_pointer);
  EXPECT_LT(at_rest.lightnessF(), 0.2);
  EXPECT_NEAR(dragging.hueF(), knob_accent().hueF(), 0.02);
}

TEST(KnobFace, TheFocusRingRunsRoundTheWholeBoxOnlyWithKeyboardFocus) {
  KnobFace face;
  // The middle of the box's top edge, where nothing else is painted as long as the face has no
  // modulation.
  const QPoint edge(29, 0);
  EXPECT_EQ(qAlpha(moving_parts(face, {}).pixel(edge)), 0);
  face.focus_visible = true;
  EXPECT_GT(qAlpha(moving_parts(face, {}).pixel(edge)), 200);
}

}  // namespace
}  // namespace ov_ui::deck
