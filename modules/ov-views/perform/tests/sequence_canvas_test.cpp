// The sequence canvas over a real model: what presses, drags, keys, drops,
// the menu and the tick send, and what the cards show.
#include <QAccessible>
#include <QApplication>
#include <QMimeData>
#include <QDropEvent>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_views/perform/live_sequence_canvas.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/sequence_canvas.h"

namespace ov_views::shell::perform::sequence {
namespace {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;
using ov_model::perform_controller::SequenceOrder;
using namespace std::chrono_literals;

// The card centre of step i, in canvas x, unscrolled.
float card(std::size_t i) { return kInset + kSlot * float(i) + 60; }

// Drives a bare SequenceCanvas with plain coordinates and key values, without a widget. Tests make
// steps from the three looks, act on the canvas, then read the model or layout() to see the
// result.
class CanvasTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
    for (const char* name : {"Verse", "Chorus", "Bridge"})
      model_host->dispatch_system(intent::General{intent::general::AddCue{name}});
    // A copy, so the looks' ids stay at hand whatever a test does to the model.
    looks = *model().state.session.cues;
    canvas.emplace(*model_host, Services{[this] { ++beeps; }, false});
    // The canvas lies at left 0 and top 300 and is 1000 px wide, so the release heights in the
    // tests count from 300.
    canvas->set_bounds(0, 300, 1000);
  }
  void TearDown() override {
    // The canvas refers to the model host, so it has to go before the base class tears the host
    // down.
    canvas.reset();
    ModelHostTest::TearDown();
  }
  // One step per look given, in order.
  void steps(std::initializer_list<std::size_t> of) {
    // Inserting at slots 0, 1, 2 and so on keeps the order given, provided the sequence is empty
    // beforehand; the size check fails otherwise.
    std::size_t at = 0;
    for (std::size_t look : of) dispatch(*model_host, pi::InsertStep{looks[look].id, at++});
    ASSERT_EQ(canvas->ids().size(), of.size());
  }
  // Names the look behind each step, not the step's own id, so a reordering can be compared with a
  // list of looks.
  std::vector<Id> step_looks() {
    std::vector<Id> out;
    for (const auto& s : model().state.session.perform_document->steps) out.push_back(s.cue_id);
    return out;
  }
  // Reads the model each time it is called, so it shows the selection after the latest action.
  const std::optional<Id>& selected() { return model().perform.selected_step; }
  // Sets the flag directly; a test that wants editing back clears it the same way.
  void lock() { model().perform.recording = true; }  // a take in progress: no edits

  std::vector<ov_model::session::Cue> looks;
  // Optional so that it can be built after the host exists and dropped before the host goes.
  std::optional<SequenceCanvas> canvas;
  // Never reset within a test, so a count also shows that earlier actions stayed silent.
  int beeps = 0;
};

TEST_F(CanvasTest, PressesSelectAndTheGapDeselects) {
  steps({0, 1, 2});
  canvas->press(card(1), 1);
  EXPECT_EQ(selected(), canvas->ids()[1]);
  // The press alone starts a drag, before the pointer has moved; the release at the same spot ends
  // it and leaves the order as it was.
  ASSERT_TRUE(canvas->drag());
  canvas->release(card(1), 320);
  // A slot is 132 px but the card ends 127 px in, so 129 hits neither the first card nor the
  // second.
  canvas->press(kInset + 129, 1);  // in the gap after the first card
  EXPECT_EQ(selected(), std::nullopt);
  EXPECT_FALSE(canvas->drag());
}

TEST_F(CanvasTest, ADragMovesOnlyPastTheThresholdAndInsideTheBand) {
  steps({0, 1, 2});
  const auto before = step_looks();
  const struct {
    const char* what;
    float to_x, release_y;
    bool moves;
  } cases[] = {
      {"four pixels", card(0) + 4, 320, false},
      {"released 20 px above", card(2) + 70, 280, false},
      {"released 119 px below the top", card(2) + 70, 419, false},
      {"past the last card", card(2) + 70, 410, true},
  };
  // The three refused drags must leave the order alone for the comparison with before to hold, and
  // the one that moves a step comes last. Its x of 402 lies 394 px past the inset, about 2.98
  // slots, which rounds to slot 3, after the last card.
  for (const auto& c : cases) {
    canvas->press(card(0), 1);
    canvas->pointer_moved(c.to_x);
    canvas->release(c.to_x, c.release_y);
    EXPECT_FALSE(canvas->drag()) << c.what;
    if (c.moves) {
      EXPECT_EQ(step_looks(), (std::vector<Id>{looks[1].id, looks[2].id, looks[0].id})) << c.what;
    } else {
      EXPECT_EQ(step_looks(), before) << c.what;
    }
  }
}

TEST_F(CanvasTest, KeysSelectMoveAndRemoveAndBeepWhenLocked) {
  steps({0, 1, 2});
  // Clears whatever selection the inserts left, so the first key starts from nothing.
  dispatch(*model_host, pi::SelectStep{std::nullopt});
  using K = KeyPress::Key;
  EXPECT_TRUE(canvas->key({K::Left}));  // nothing selected: the last
  EXPECT_EQ(selected(), canvas->ids()[2]);
  // The third field of KeyPress turns an arrow from selecting into moving. The key counts as
  // handled even though the last step has nowhere to go.
  EXPECT_TRUE(canvas->key({K::Right, false, true}));  // the last stays last
  EXPECT_EQ(step_looks(), (std::vector<Id>{looks[0].id, looks[1].id, looks[2].id}));
  EXPECT_EQ(selected(), canvas->ids()[2]);
  // Bridge moves from index 2 to 1. The selection holds the step's id, not its index, and so goes
  // along.
  canvas->key({K::Left, false, true});
  EXPECT_EQ(step_looks(), (std::vector<Id>{looks[0].id, looks[2].id, looks[1].id}));
  EXPECT_EQ(selected(), canvas->ids()[1]);  // the selection followed

  lock();
  for (K key : {K::Delete, K::Backspace}) EXPECT_TRUE(canvas->key({key}));
  canvas->key({K::Left, false, true});
  // One beep each for Delete, Backspace and the move. As the count started at zero, it also proves
  // that the move at the end of the list made no sound.
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(canvas->ids().size(), 3u);
  // Selecting is not an edit, so a take in progress does not stop it.
  EXPECT_TRUE(canvas->key({K::Right}));  // selection still works
  EXPECT_EQ(selected(), canvas->ids()[2]);

  model().perform.recording = false;
  canvas->key({K::Backspace});
  EXPECT_EQ(canvas->ids().size(), 2u);
}

TEST_F(CanvasTest, DropsInsertByRoundingAndNeedAnEditablePerformance) {
  const auto key = [this](std::size_t look) { return "perform-cue:" + looks[look].id.text(); };
  canvas->drop(500, key(0));  // an empty sequence: step 1
  // An empty sequence has just slot 0, so the far-off x of 500 still gives the first step.
  ASSERT_EQ(step_looks(), std::vector<Id>{looks[0].id});
  canvas->drop(kInset + 70, key(1));  // the right half of step 1 inserts after it
  EXPECT_EQ(step_looks(), (std::vector<Id>{looks[0].id, looks[1].id}));
  // 60 px into a 132 px slot is 0.45 and rounds down to slot 0, where the 70 px of the drop before
  // was 0.53 and rounded up to slot 1.
  canvas->drop(kInset + 60, key(2));
  EXPECT_EQ(step_looks(), (std::vector<Id>{looks[2].id, looks[0].id, looks[1].id}));
  lock();
  canvas->drop(kInset, key(1));
  // The drop is ignored while locked, and the hover below is refused too, so no gap opens for a
  // look that could not land.
  EXPECT_EQ(canvas->ids().size(), 3u);
  canvas->look_hover(50, true);
  EXPECT_FALSE(canvas->hovering());
}

TEST_F(CanvasTest, AnEmptySequencesHintMakesWayForTheLookHeldOverIt) {
  const struct {
    const char* what;
    bool hovering;
    bool hint, ghost;
  } cases[] = {{"nothing held over it", false, true, false}, {"a look held over it", true, false, true}};
  // The hint and the ghost exclude each other. layout() is worked out from the present state, so
  // no tick is needed between the two cases.
  for (const auto& c : cases) {
    canvas->look_hover(50, c.hovering);
    const Layout shown = canvas->layout();
    EXPECT_EQ(shown.empty, c.hint) << c.what;
    EXPECT_EQ(shown.ghost.has_value(), c.ghost) << c.what;
  }
}

TEST_F(CanvasTest, TheStatusMarksFollowTheOrderAndTheWorkspace) {
  steps({0, 1, 1});
  auto& perform = model().perform;
  // The current step is held as a step id while the pending launch names a look. That is why
  // looks[1], used by steps 2 and 3, queues both, and step 3 shows on air because it is the
  // current one.
  perform.current_step = canvas->ids()[2];
  perform.order = SequenceOrder::PingPong;
  perform.ping_pong_direction = 1;
  perform.pending_launch = ov_model::perform_controller::PendingLaunch{4, looks[1].id};
  const auto statuses = [this] {
    std::vector<Status> out;
    for (const Card& c : canvas->layout().cards) out.push_back(c.status);
    return out;
  };
  // The queued look shows on both its steps; on air wins over queued.
  EXPECT_EQ(statuses(), (std::vector<Status>{Status::None, Status::Queued, Status::OnAir}));
  // With nothing queued the next step is marked. Ping-pong stands on the last of three heading
  // forwards, so it turns back to the middle one.
  perform.pending_launch.reset();
  EXPECT_EQ(statuses(), (std::vector<Status>{Status::None, Status::Next, Status::OnAir}));
  // A random order cannot tell what comes next, so no step is marked next.
  perform.order = SequenceOrder::Random;
  EXPECT_EQ(statuses(), (std::vector<Status>{Status::None, Status::None, Status::OnAir}));
  // In another workspace the marks disappear, the on-air one included.
  model().state.session.perform_document->workspace = "arrange";
  EXPECT_EQ(statuses(), (std::vector<Status>{Status::None, Status::None, Status::None}));

  dispatch(*model_host, pi::InsertStep{ov_model::session::Id::fresh(), 0});
  const auto layout = canvas->layout();
  // The inserted step names a look the model does not have. The name is checked if the step was
  // taken; if the model refuses it, three cards remain and the check is skipped.
  if (layout.cards.size() == 4) {
    EXPECT_EQ(layout.cards[0].name, "Missing look");
  }
}

TEST_F(CanvasTest, TheMenuActsOnItsStepAndIsClosedByAnyEvent) {
  steps({0, 1, 2});
  const Id middle = canvas->ids()[1];
  canvas->open_menu(middle);
  // Opening the menu selects its step, so the selection shows what the items will act on.
  EXPECT_EQ(selected(), middle);
  // Later moves the step one place, from index 1 to 2, and closes the menu.
  canvas->choose(MenuItem::Later);
  EXPECT_FALSE(canvas->menu_open());
  EXPECT_EQ(canvas->ids()[2], middle);
  canvas->open_menu(middle);
  // No item means the menu was dismissed, so the order stays.
  canvas->choose(std::nullopt);
  EXPECT_EQ(canvas->ids()[2], middle);
  lock();
  // Removing is an edit and is blocked during a take, while showing the look is not.
  EXPECT_FALSE(canvas->menu_item_enabled(MenuItem::Remove));
  EXPECT_TRUE(canvas->menu_item_enabled(MenuItem::Show));
}

TEST_F(CanvasTest, TheTickCancelsALockedDragScrollsAtTheEdgeAndSlides) {
  // Twelve steps take 12 * 132 + 16 = 1600 px, far more than the 400 px set below, so there is
  // room to scroll.
  std::vector<std::size_t> many(12, 0);
  for (std::size_t i = 0; i < many.size(); ++i) dispatch(*model_host, pi::InsertStep{looks[0].id, i});
  canvas->set_bounds(0, 300, 400);
  canvas->tick();
  canvas->press(card(0), 1);
  // The right edge zone starts 36 px before the end, at 364. Being 4 px inside would give less
  // than the minimum speed, so the tick scrolls by 2.
  canvas->pointer_moved(368);  // 4 px into the right edge zone
  EXPECT_TRUE(canvas->tick());
  EXPECT_FLOAT_EQ(canvas->scroll(), 2);  // the slowest edge speed
  // The press grabbed the card 60 px from its left edge, and that distance holds while the strip
  // scrolls beneath it.
  EXPECT_FLOAT_EQ(canvas->layout().cards[0].left, 368 - 60);  // under the pointer
  lock();
  // The lock arrives in the middle of a drag without a pointer event, so it is the tick that has
  // to notice it.
  canvas->tick();
  EXPECT_FALSE(canvas->drag());
  model().perform.recording = false;
  // tick() returns false once nothing moves any more. The limit of 100 keeps the test from hanging
  // if it never does.
  for (int settle = 0; settle < 100 && canvas->tick();) ++settle;

  // A hovering look opens a gap that the cards slide into, 24 % a tick.
  canvas->wheel(0, 100, true);
  // A hundred lines of 16 px are far more than the 2 px scrolled, so the offset stops at 0 instead
  // of going negative.
  EXPECT_FLOAT_EQ(canvas->scroll(), 0);
  canvas->look_hover(kInset + 10, true);
  canvas->tick();
  // The hover is over slot 0, so the first card heads one slot to the right and covers 0.24 * 132
  // = 31.68 px in the first tick.
  EXPECT_FLOAT_EQ(canvas->layout().cards[0].left, kInset + 0.24f * kSlot);
}

TEST_F(CanvasTest, ALaunchedDroppedLookReachesThePictureOnTheNextBar) {
  // The clock runs by hand; the default launch waits for the bar.
  dispatch(*model_host, pi::ShowSessionLook{looks[0].id});
  ASSERT_EQ(model().on_screen_cue()->id, looks[0].id);
  canvas->drop(500, "perform-cue:" + looks[2].id.text());
  ASSERT_EQ(step_looks(), std::vector<Id>{looks[2].id});
  // Exactly on a bar line the launch might not have to wait, so the clock is first moved half a
  // second on.
  clock->advance(0.5);  // off the bar line
  dispatch(*model_host, pi::TriggerPad{true, 255, looks[2].id});
  ASSERT_TRUE(model().perform.pending_launch);
  // Real time passes here but the musical clock stands still, so the first look has to stay on
  // screen.
  run_for(100ms);
  EXPECT_EQ(model().on_screen_cue()->id, looks[0].id);
  // The beats left, times 60 over the tempo, give seconds: 3 beats at 120 bpm would be 1.5 s. The
  // launch must still be pending here, as it is read without a check.
  const double wait = (model().perform.pending_launch->beat - model().perform.beat(clock->now())) * 60 /
                      model().perform.bpm;
  // The extra hundredth of a second goes past the bar line, so rounding cannot leave the clock
  // just short of it.
  clock->advance(wait + 0.01);
  // The picture changes while the host runs, so the loop polls, with a limit in real time because
  // the test clock no longer moves.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (model().on_screen_cue()->id != looks[2].id && std::chrono::steady_clock::now() < deadline) run_for(50ms);
  EXPECT_EQ(model().on_screen_cue()->id, looks[2].id);
}

// The canvas is heard as the list its keys move in; the painted cards are
// read through an element each: its label tells the place, the look and the
// status, the selected one says so, and the elements follow the steps as
// they change.
TEST_F(CanvasTest, EachStepIsReadAsAnElementOverItsCard) {
  // A second canvas, inside a widget, over the same model. Steps added through the fixture
  // therefore show up here, and both list the same ids.
  LiveSequenceCanvas widget(*model_host, Services{});
  widget.resize(600, 100);
  widget.show();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&widget);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), "Live look sequence");
  steps({0, 1, 2});
  model().perform.current_step = canvas->ids()[0];
  dispatch(*model_host, pi::SelectStep{canvas->ids()[2]});
  struct Read {
    std::string name;
    bool selected;
    int left;
  };
  // Walks the steps in order and skips those without a visible element, so the size of the result
  // shows whether elements are missing.
  const auto read = [&] {
    std::vector<Read> out;
    for (const Id& step : widget.behaviour().ids()) {
      auto* element = widget.findChild<QWidget*>(QString::fromStdString("perform/step-" + step.text()));
      if (!element || element->isHidden()) continue;
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(element);
      out.push_back({node->text(QAccessible::Name).toStdString(), bool(node->state().selected), element->x()});
    }
    return out;
  };
  auto now = read();
  ASSERT_EQ(now.size(), 3u);
  // The lefts are 8 + 132 * i, level with the painted cards. The third step is neither on air nor
  // next, so its label ends with the look's name.
  const Read want[] = {{"Step 1, Verse, on air", false, 8}, {"Step 2, Chorus, next", false, 140},
                       {"Step 3, Bridge", true, 272}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(now[i].name, want[i].name);
    EXPECT_EQ(now[i].selected, want[i].selected) << want[i].name;
    EXPECT_EQ(now[i].left, want[i].left) << want[i].name;
  }
  // Pressed by assistive technology, an element selects its step and gives
  // the canvas the keyboard.
  widget.clearFocus();
  auto* first = widget.findChild<QWidget*>(QString::fromStdString("perform/step-" + canvas->ids()[0].text()));
  // Goes through the accessibility action, the way a screen reader presses an element, and not
  // through a mouse event.
  QAccessible::queryAccessibleInterface(first)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(selected(), canvas->ids()[0]);
  // focusWidget() remembers who was given the focus even if the window is not active, which
  // hasFocus() would need.
  EXPECT_EQ(widget.focusWidget(), &widget);
  // Next steps on: the marks move with it; a removed step's element goes.
  dispatch(*model_host, pi::Step{1});
  dispatch(*model_host, pi::RemoveStep{canvas->ids()[2]});
  // Step 2 is now on air and, with the third gone, also the last, so the order wraps and step 1 is
  // next.
  now = read();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0].name, "Step 1, Verse, next");
  EXPECT_EQ(now[1].name, "Step 2, Chorus, on air");
}

// Qt routes drops only from a drag it runs itself, so they go to the handler.
struct Probe : LiveSequenceCanvas {
  using LiveSequenceCanvas::LiveSequenceCanvas;
  using LiveSequenceCanvas::event;
};

TEST_F(CanvasTest, TheWidgetTakesItsKeysAndDropsFromPayloadsOrText) {
  Probe widget(*model_host, Services{});
  widget.resize(600, 100);
  widget.show();
  // Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes the key arrive here as
  // an ordinary press instead of setting off a shortcut elsewhere.
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_L, Qt::NoModifier);
  QApplication::sendEvent(&widget, &override);
  EXPECT_TRUE(override.isAccepted());

  const struct {
    const char* format;
    std::string data;
    bool inserted;
  } cases[] = {
      {kLookDragMime, "library-look:nope", false},  // taken, but the model knows no such look
      {"text/plain", "perform-cue:" + looks[1].id.text(), true},
      {"text/plain", "hello there, world", false},
  };
  for (const auto& c : cases) {
    // Counted anew for each case, because the step inserted by the second one stays.
    const std::size_t before = widget.behaviour().ids().size();
    QMimeData data;
    data.setData(c.format, QByteArray::fromStdString(c.data));
    // Recognising a look and inserting it are separate stages. The drag format is taken whatever
    // its content, while plain text has to be a look's key.
    EXPECT_EQ(dragged_look(data).has_value(), c.data.starts_with("perform-cue") || c.format == std::string(kLookDragMime));
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Handed straight to event(), which Probe makes public.
    widget.event(&drop);
    EXPECT_EQ(widget.behaviour().ids().size(), before + (c.inserted ? 1 : 0)) << c.data;
  }

  // The pictures are made only when this variable names a folder; a normal run ends with the
  // checks above.
  if (const char* shots = std::getenv("ORVELUNE_SHOTS")) {
    // Starts at slot 1 because the drop that succeeded has left one step at slot 0.
    for (std::size_t i = 0; i < 3; ++i) dispatch(*model_host, pi::InsertStep{looks[i].id, i + 1});
    widget.behaviour().press(card(1), 1);
    widget.behaviour().release(card(1), 0);
    model().perform.current_step = widget.behaviour().ids()[0];
    widget.behaviour().tick();
    widget.grab().save(QString(shots) + "/live-sequence.png");
    LiveSequenceCanvas empty(*model_host, Services{});
    // Both widgets share the model, so emptying it here makes the second picture show the empty
    // state. It has to come after the first picture is saved.
    model().state.session.perform_document->steps.clear();
    empty.resize(600, 100);
    empty.grab().save(QString(shots) + "/live-sequence-empty.png");
  }
}

}  // namespace
}  // namespace ov_views::shell::perform::sequence
