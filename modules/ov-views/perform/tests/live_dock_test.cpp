// The live dock over a real model: which keys it offers, the set lane, the
// set menu's loop marks, the look drop and the popovers' widths.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <QMimeData>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "perform_view_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/painted_text.h"
#include "ov_ui/update.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/perform/dock_rules.h"
#include "ov_views/perform/live_dock.h"
#include "ov_views/perform/live_sequence_canvas.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/sequence_canvas.h"
#include "ov_views/shell/midi_ui/learnable.h"

namespace ov_views::shell::perform {
namespace {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;
using ov_model::session::LookEvent;

// Gives each test two looks and a dock that is made when first asked for. A test that needs a
// certain window sets it up with a LiveDock inside before it calls dock() or a helper that goes
// through it; the helpers then work on that one.
class DockTest : public testing::PerformViewTest {
 protected:
  void SetUp() override {
    PerformViewTest::SetUp();
    for (const char* name : {"Verse", "Chorus"})
      model_host->dispatch_system(intent::General{intent::general::AddCue{name}});
    // A copy taken at the start, unlike a reference into the model: it keeps the ids and names
    // known even when a test changes the session's looks.
    looks = *model().state.session.cues;
  }
  // Makes a plain window with a dock if there is none yet. The window owns the dock as its parent,
  // so replacing the window also deletes the dock, and the next call finds the new one. A window
  // set by a test must hold a LiveDock, since the result is dereferenced.
  LiveDock& dock() {
    if (!window) {
      window = std::make_unique<QWidget>();
      window->resize(900, 400);
      new LiveDock(shared, nullptr, window.get());
    }
    return *window->findChild<LiveDock*>();
  }
  template <class T = QWidget>
  T* find(const char* id) {
    // Searches below the dock and returns null when nothing has this id. Popovers that lie in the
    // window's overlay are not found this way.
    return dock().findChild<T*>(id);
  }
  // A missing key counts as not enabled, so a true result also shows that the key exists.
  bool enabled(const char* id) { return enabled_key(find(id)); }
  // Needs a key that exists, because its interface is used unchecked.
  QString name(const char* id) { return QAccessible::queryAccessibleInterface(find(id))->text(QAccessible::Name); }
  static bool enabled_key(QWidget* key) {
    return key && !QAccessible::queryAccessibleInterface(key)->state().disabled;
  }
  // The document is optional in the session and must exist before this is called; inserting a step
  // makes it.
  ov_model::session::PerformDocument& document() { return *model().state.session.perform_document; }
  // Builds a cut to one of the two looks at a time in seconds. The caller puts events into the
  // document in order of time.
  LookEvent event_at(std::size_t look, double time) {
    LookEvent event;
    event.id = ov_model::session::Id::fresh();
    event.cue_id = looks[look].id;
    event.time = time;
    event.transition = "cut";
    return event;
  }

  std::vector<ov_model::session::Cue> looks;
};

TEST_F(DockTest, AHeldTakesReviewComingAndGoingMovesNoKeyOfTheDock) {
  // The dock on the bottom edge of its window, as the deck holds it.
  window = std::make_unique<QWidget>();
  window->resize(1100, 700);
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the spare height above the dock and holds it to the bottom edge. If the
  // review made the dock taller, its upper rows would move up, and the places below would show it.
  column->addStretch(1);
  column->addWidget(new LiveDock(shared, nullptr, window.get()));
  ov_ui_testing::show_active(window.get());
  // The tops of keys from different rows, in window coordinates, so that a move of the dock as a
  // whole counts too. A missing key gives -1.
  const auto places = [this] {
    std::vector<int> tops;
    for (const char* id : {"perform/hold", "perform/set-strip/pads", "perform/record-take", "perform/play-set"}) {
      QWidget* key = find(id);
      tops.push_back(key ? key->mapTo(window.get(), QPoint(0, 0)).y() : -1);
    }
    return tops;
  };
  // Layout work can post further events, so one pass may not be enough for the places to settle;
  // three are run after each render.
  const auto settle = [&] {
    dock().render();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  };
  settle();
  const auto before = places();
  // A take of control events only, with nothing to follow: it is held.
  dispatch(*model_host, pi::StartTake{true});
  settle();
  dispatch(*model_host, pi::StopTake{});
  settle();
  // Without this the comparison would also hold if the review had not appeared at all.
  ASSERT_TRUE(find("perform/discard-take") && find("perform/discard-take")->isVisible()) << "the review shows";
  EXPECT_EQ(places(), before);
  dispatch(*model_host, pi::DiscardTake{});
  settle();
  EXPECT_FALSE(find("perform/discard-take")->isVisible());
  EXPECT_EQ(places(), before);
}

// The deck's Modulation key stands in the transport row between Tap and the
// outputs key, and Tab reaches it there, not after the set strip's pads.
TEST_F(DockTest, TheModulationKeyPlacedInTheRowTakesItsTurnOfTabWhereItStands) {
  // Made outside the dock and without a parent, as a key that another part of the window hands
  // over; the dock puts it into its row.
  auto* key = new ov_ui::deck::keys::Key;
  ov_ui::deck::keys::Key::Props props;
  props.id = "drawer/modulation";
  props.label = "Modulation";
  props.on_click = [] {};  // as the deck's, which opens the drawer
  key->set(std::move(props));
  ASSERT_TRUE(dock().place_modulation_key(key));
  window->show();
  std::vector<std::string> order;
  // The order is taken from the whole window and compared by object name, so a key that is drawn
  // in the right place but reached late by Tab fails.
  for (QWidget* stop : ov_ui::tab_order(window.get())) order.push_back(stop->objectName().toStdString());
  // Gives the list's size for an id that isn't in it, which is past the last valid index.
  const auto at = [&](const std::string& id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
  // With outputs known to be in the list, a missing Modulation key can't pass: it would count as
  // the list's size, and outputs can't stand one after that.
  ASSERT_LT(at("perform/outputs"), std::ptrdiff_t(order.size()));
  EXPECT_EQ(at("drawer/modulation"), at("perform/toolbar-tap") + 1) << ::testing::PrintToString(order);
  EXPECT_EQ(at("perform/outputs"), at("drawer/modulation") + 1) << ::testing::PrintToString(order);
}

TEST_F(DockTest, TransportKeysAreLearnableAsTheirPerformActions) {
  dock().render();
  // The key's id and the name of its action are not always alike: "resume-live" is learned as
  // "resume" and "toolbar-tap" as "tap". A binding refers to the action, so it is this name that
  // has to match.
  const std::vector<std::pair<const char*, const char*>> keys{{"perform/previous", "previous"},
                                                              {"perform/next", "next"},
                                                              {"perform/hold", "hold"},
                                                              {"perform/resume-live", "resume"},
                                                              {"perform/toolbar-tap", "tap"}};
  for (const auto& [id, action] : keys) {
    QWidget* key = find(id);
    ASSERT_NE(key, nullptr) << id;
    const midi_ui::learnable::Outline* outline = nullptr;
    // The outline is a sibling of its key, not a child, so it is looked for among the parent's
    // children and matched by the control it belongs to.
    for (QObject* sibling : key->parentWidget()->children())
      if (auto* found = dynamic_cast<midi_ui::learnable::Outline*>(sibling); found && found->control() == key)
        outline = found;
    ASSERT_NE(outline, nullptr) << id;
    EXPECT_EQ(outline->target(), ov_midi::binding::Target(ov_midi::binding::target::Perform{action}));
  }
}

TEST_F(DockTest, StepKeysAndTheCanvasNeedStepsOrAutoAdvance) {
  // A new session has neither steps nor auto-advance, so there is no sequence to show or to step
  // through.
  dock::DockState state = dock::read_dock(model());
  EXPECT_FALSE(dock::shows_sequence(state));
  EXPECT_FALSE(enabled("perform/previous"));
  EXPECT_FALSE(enabled("perform/next"));
  // Asked relative to the window, because the window isn't shown here and isVisible would be false
  // in either case.
  EXPECT_FALSE(dock().canvas().isVisibleTo(window.get()));

  // A single step is enough to enable the step keys and bring the canvas.
  dispatch(*model_host, pi::InsertStep{looks[0].id, 0});
  dock().render();
  EXPECT_TRUE(enabled("perform/previous"));
  EXPECT_TRUE(dock().canvas().isVisibleTo(window.get()));

  // The step is taken out before auto-advance is turned on, so that the canvas can be put down to
  // the driver alone.
  dispatch(*model_host, pi::RemoveStep{document().steps[0].id});
  dispatch(*model_host, pi::SetDriver{ov_model::perform_controller::AdvanceDriver::Beats});
  dock().render();
  EXPECT_TRUE(dock().canvas().isVisibleTo(window.get()));
}

TEST_F(DockTest, LockedPerformanceDisablesTheTransportButNotPlaySet) {
  dispatch(*model_host, pi::InsertStep{looks[0].id, 0});
  // Each case sets one of the two locks. The functions capture nothing, which lets them be held as
  // plain function pointers.
  const struct {
    const char* what;
    void (*lock)(ov_model::model::Model&);
  } cases[] = {
      {"export", [](ov_model::model::Model& m) { m.services.export_running = true; }},
      {"look edit", [](ov_model::model::Model& m) { m.perform.pad_edit.emplace(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& m = model();
    const auto saved_export = m.services.export_running;

    c.lock(m);
    dock().render();
    for (const char* id : {"perform/previous", "perform/next", "perform/hold", "perform/toolbar-tap"})
      EXPECT_FALSE(enabled(id)) << id;
    // The launch control is a group of keys, so one of its option keys is asked, not the group.
    EXPECT_FALSE(enabled_key(find<ov_ui::deck::keys::SelectorKeys>("perform/launch")->option_key(0)));
    // Compared with the model's own answer and not with a fixed value: this key follows
    // can_play_set, whatever the lock does to the others.
    EXPECT_EQ(enabled("perform/play-set"), m.can_play_set());
    // Both locks are undone whichever was set, or the next case would run under two of them and
    // prove nothing about its own.
    m.services.export_running = saved_export;
    m.perform.pad_edit.reset();
  }
}

TEST_F(DockTest, ResumeShowsOnlyWhileHeldAndNamesTheSequenceDuringATake) {
  dock().render();
  // The key exists from the start and is hidden, so find() returns it even when it isn't shown.
  EXPECT_FALSE(find("perform/resume-live")->isVisibleTo(window.get()));
  model().perform.program_held = true;
  dock().render();
  EXPECT_TRUE(find("perform/resume-live")->isVisibleTo(window.get()));
  EXPECT_EQ(name("perform/resume-live"), "Resume");
  // The hold stays on while the take begins, so the change of name comes from the take alone.
  model().perform.recording = true;
  dock().render();
  EXPECT_EQ(name("perform/resume-live"), "Resume Sequence");
}

// The lit beat lamp beside the tempo is the bar's phase: assistive
// technology reads it as the lamps show it, from a counter that may be
// before the first bar.
TEST_F(DockTest, TheBeatLampsReadAsTheBeatOfTheBar) {
  // The counter wraps in fours: 7 leaves 3, the fourth beat. For -1 the C++ remainder is -1, so it
  // must be brought up to 3 before it can name a beat.
  const struct {
    std::int64_t index;
    const char* value;
  } cases[] = {{0, "Beat 1 of 4"}, {2, "Beat 3 of 4"}, {7, "Beat 4 of 4"}, {8, "Beat 1 of 4"}, {-1, "Beat 4 of 4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    model().perform.beat_index = c.index;
    dock().render();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(find("perform/clock"))->text(QAccessible::Value), c.value);
  }
}

// The texts last reported for the set lane. It lives outside the test because the listener fills
// it while the lane paints and the test reads it afterwards.
std::vector<ov_ui::PaintedText> lane_told;

// The lane is a dark well in either finish: its hint reads on it in both,
// and the audit hears of it as it is drawn.
TEST_F(DockTest, TheEmptySetLanesHintReadsInEitherFinish) {
  // The listener is shared by all widgets, so reports are filtered by the lane's object name. A
  // later painting replaces the earlier report.
  ov_ui::painted_text_listener = [](const QWidget& widget, std::vector<ov_ui::PaintedText> texts) {
    if (widget.objectName() == "perform/set-lane") lane_told = std::move(texts);
  };
  // Relative luminance as WCAG defines it: the sRGB channels are made linear first and then
  // weighted, green the most.
  const auto luminance = [](QColor c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  // The WCAG contrast ratio, from 1 for equal colours to 21 for black on white. The lighter colour
  // goes on top, so the order of the arguments doesn't matter.
  const auto contrast = [&](QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  model().transport.emplace();
  // At 3 s of 8 a playhead would stand at three eighths of the width, at x 300 in a lane 800 px
  // wide, in the way of the hint.
  model().transport->time = 3;  // of the 8 s lane a movie-less set has
  for (const auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    SCOPED_TRACE(finish == ov_ui::deck::Finish::Black ? "black" : "silver");
    ov_ui::update([&] { ov_ui::deck::Theme::set_finish(finish); });
    dock().render();
    window->show();
    QApplication::processEvents();
    QWidget* lane = find("perform/set-lane");
    ASSERT_NE(lane, nullptr);
    const QImage shot = lane->grab().toImage();
    // The well's colour is taken near the right end, away from the hint, whose pixels are looked
    // for in the left half.
    const QColor well = shot.pixelColor(shot.width() - 3, 3);
    // No playhead strikes through the hint, wherever the movie is.
    for (int x = 0; x < shot.width(); ++x) {
      // Row 1 lies close to the top edge, where a line over the full height would cross it. A
      // pixel whose green exceeds its red by 40 or more is taken for the playhead.
      const QColor at = shot.pixelColor(x, 1);
      EXPECT_LT(at.green() - at.red(), 40) << "a playhead line at x " << x;
    }
    // Keeps the pixel that stands out most from the well. The edges of letters are blended with
    // the background, so the highest contrast comes closest to the text's real colour.
    double best = 1;
    // The text, clear of the playhead at the lane's start.
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 4; x < shot.width() / 2; ++x) best = std::max(best, contrast(shot.pixelColor(x, y), well));
    // 4.5 is the ratio WCAG level AA asks for text of normal size. It is checked on the pixels
    // here and on the reported colour below, so that the report can't differ from what is drawn.
    EXPECT_GE(best, 4.5);
    // Each painting reports the hint as one text; this also stops the test before the first entry
    // is read from an empty list.
    ASSERT_EQ(lane_told.size(), 1u);
    EXPECT_TRUE(lane_told[0].text.startsWith("Record set captures"));
    EXPECT_TRUE(QRectF(lane->rect()).contains(lane_told[0].box));
    EXPECT_GE(contrast(lane_told[0].color, well), 4.5);
  }
  // The listener and the finish are global and outlive this test, so both are put back for the
  // tests that follow.
  ov_ui::painted_text_listener = nullptr;
  ov_ui::update([] { ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver); });
}

TEST_F(DockTest, SetLaneBlocksNamesAndTheCurrentEvent) {
  dispatch(*model_host, pi::InsertStep{looks[0].id, 0});  // makes the document
  auto state = dock::read_dock(model());
  auto lane = dock::set_lane(model(), state);
  EXPECT_EQ(lane.label, "Recorded set, 0 look changes");
  EXPECT_EQ(lane.empty_text,
            "Record set captures pad presses and control moves while the movie plays. Export renders the set.");
  // A live input changes the hint, since there is no movie to play or export. The flag is taken
  // back afterwards so that the blocks below are laid out for the plain case.
  model().sources.live.live = true;  // a camera: no movie to play or render
  EXPECT_EQ(dock::set_lane(model(), dock::read_dock(model())).empty_text,
            "Record set captures pad presses and control moves over the live input. Its footage is not recorded.");
  model().sources.live.live = false;

  document().events = {event_at(0, 2)};
  lane = dock::set_lane(model(), dock::read_dock(model()));
  EXPECT_EQ(lane.label, "Recorded set, 1 look change");
  ASSERT_EQ(lane.blocks.size(), 1u);
  EXPECT_FALSE(lane.blocks[0].current);  // the playhead at 0 is before it
  EXPECT_EQ(lane.blocks[0].name, "Verse");
  // No song and no movie: 8 s, the last block to the end.
  EXPECT_DOUBLE_EQ(lane.blocks[0].left, 2.0 / 8);
  // The single event runs from 2 s to the lane's end at 8 s, so its width is 6 of 8, or 0.75.
  EXPECT_DOUBLE_EQ(lane.blocks[0].width, 6.0 / 8);

  // An event whose look no longer exists still gets its block, under the general name "Look".
  auto gone = event_at(1, 4);
  gone.cue_id = ov_model::session::Id::fresh();
  document().events = {event_at(0, 0), event_at(1, 3), gone};
  state = dock::read_dock(model());
  // The playhead is moved in the state that was read, not in the model. At 3.5 s it falls in the
  // second block, which runs from 3 to 4.
  state.position = 3.5;
  lane = dock::set_lane(model(), state);
  EXPECT_EQ(lane.label, "Recorded set, 3 look changes");
  ASSERT_EQ(lane.blocks.size(), 3u);
  EXPECT_FALSE(lane.blocks[0].current);
  EXPECT_TRUE(lane.blocks[1].current);
  EXPECT_EQ(lane.blocks[2].name, "Look");
  EXPECT_DOUBLE_EQ(lane.playhead, 3.5 / 8);

  // While a take records, its own events show and the last ends at the playhead.
  state.take_in_progress = true;
  // The three recorded events give way while a take is under way, and the take has no events of
  // its own yet, so the lane has no blocks and shows its recording hint.
  lane = dock::set_lane(model(), state);
  EXPECT_EQ(lane.empty_text, "Recording\u2026 press pads and move controls");
  EXPECT_TRUE(lane.blocks.empty());
  document().events.clear();  // the session would not save a missing look
}

TEST_F(DockTest, SetMenuLoopMarks) {
  // The state is filled in by hand, since the choice depends on what the dock drew. No model is
  // involved: the result is an intent that is inspected here and not sent.
  dock::DockState drawn;
  drawn.can_edit = true;
  drawn.movie_file = true;
  // A mark moves one end to the playhead and keeps the other. The loop stays on if the end still
  // lies after the start: the end at 6 gives 4 to 6 and on, the end at 2 gives 4 to 2 and off.
  // With no loop yet the other end is 0, so a start at 3 is kept but off.
  const struct {
    const char* what;
    std::optional<dock::Loop> loop;
    double playhead;
    const char* item;
    pi::SetLoopRange sent;
  } cases[] = {
      {"end before the start turns the loop off", dock::Loop{4, 10, true}, 2, "loop-end", {4, 2, false}},
      {"end after the start keeps it on", dock::Loop{4, 10, true}, 6, "loop-end", {4, 6, true}},
      {"start with no loop", std::nullopt, 3, "loop-start", {3, 0, false}},
      {"start past the end turns it off", dock::Loop{4, 10, true}, 12, "loop-start", {12, 10, false}},
      {"the loop item flips it", dock::Loop{4, 10, true}, 0, "loop", {4, 10, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    drawn.loop = c.loop;
    drawn.position = c.playhead;
    const auto choice = dock::choose_set_menu(c.item, drawn);
    // The intent and then its kind are checked first, because the fields are read through both.
    ASSERT_TRUE(choice.intent);
    const auto* range = std::get_if<pi::SetLoopRange>(&choice.intent->value);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->start, c.sent.start);
    EXPECT_EQ(range->end, c.sent.end);
    EXPECT_EQ(range->enabled, c.sent.enabled);
  }
  // With no loop there is nothing to flip, so the item sends no intent.
  drawn.loop.reset();
  EXPECT_FALSE(dock::choose_set_menu("loop", drawn).intent);
  // Settings is answered with a request to open the popover, while clearing the set goes out as an
  // intent.
  EXPECT_TRUE(dock::choose_set_menu("settings", drawn).open_settings);
  EXPECT_TRUE(std::holds_alternative<pi::ClearSet>(dock::choose_set_menu("clear", drawn).intent->value));
}

TEST_F(DockTest, SetMenuRowsFollowTheLoopAndTheSet) {
  dock::DockState state;
  state.can_edit = true;
  // Turns the rows into one string: a row without an id is a separator and becomes "-", and a
  // disabled row is followed by "(off)". Order, separators and enabled state are thus compared in
  // one go.
  auto ids = [](const std::vector<dock::MenuRow>& rows) {
    std::string out;
    for (const auto& row : rows) out += (row.id.empty() ? "-" : row.id) + (row.enabled ? " " : "(off) ");
    return out;
  };
  // With neither a movie nor a song there is nothing to mark a loop on, and with no recorded set
  // nothing to clear. These rows stay in the menu but are disabled.
  EXPECT_EQ(ids(dock::set_menu(state)), "settings - loop-start(off) loop-end(off) - clear(off) ");
  state.song_placed = true;
  state.has_recorded_set = true;
  state.loop = dock::Loop{65, 70, true};
  const auto rows = dock::set_menu(state);
  EXPECT_EQ(ids(rows), "settings - loop-start loop-end loop - clear ");
  // Row 4 is the loop item, counting the separator after the settings as row 1. Its seconds read
  // as minutes: 65 is 1:05 and 70 is 1:10.
  EXPECT_EQ(rows[4].label, "Loop 1:05 \u2013 1:10");
  EXPECT_EQ(rows[4].checked, true);
  // A loop that ends where it starts has no length, so the item that would turn it on or off is
  // left out even though the flag is set.
  state.loop = dock::Loop{70, 70, true};
  EXPECT_EQ(ids(dock::set_menu(state)), "settings - loop-start loop-end - clear ");
}

TEST_F(DockTest, ChoosingFromTheSetMenuSendsAndCloses) {
  dock().open_set_menu();
  EXPECT_TRUE(dock().set_menu_open());
  // Choosing an item closes the menu; this one then opens the settings popover in its place.
  dock().choose("settings");
  EXPECT_FALSE(dock().set_menu_open());
  EXPECT_TRUE(dock().settings_open());
  dock().open_set_menu();
  // An empty id stands for a menu closed without a choice.
  dock().choose("");  // dismissed
  EXPECT_FALSE(dock().set_menu_open());
}

// A press on the set row gives it the keyboard, for the set menu's keys;
// a screen reader hears it by name, there and when a popover opened from
// it hands the keyboard back.
TEST_F(DockTest, TheSetRowHoldsTheKeyboardByName) {
  ov_ui_testing::kit();
  // Called for its effect: it makes the window that the next line shows.
  dock();
  ov_ui_testing::show_active(window.get());
  QWidget* row = find("perform/set");
  ASSERT_NE(row, nullptr);
  // Pressed 2 px from the left edge at half the height, so that the press reaches the row itself
  // and not a key on it.
  ov_ui_testing::mouse_click(row, QPoint(2, row->height() / 2));
  ASSERT_EQ(QApplication::focusWidget(), row);
  // Asks whichever widget has the keyboard for its name, so it can be used both before and after
  // the popover. With no focus or no interface it answers "nothing", which the comparisons then
  // report.
  const auto heard = [] {
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    return a11y ? a11y->text(QAccessible::Name).toStdString() : std::string("nothing");
  };
  EXPECT_EQ(heard(), "Set");
  dock().choose("settings");
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // Makes sure the keyboard has really left the row; otherwise its return below would prove
  // nothing.
  ASSERT_NE(QApplication::focusWidget(), row) << "the popover takes the keyboard";
  // Escape goes to the window rather than to a chosen widget. It must close the popover and also
  // hand the keyboard back to the row.
  ov_ui_testing::key_click(window.get(), "escape");
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_FALSE(dock().settings_open());
  EXPECT_EQ(heard(), "Set");
}

TEST_F(DockTest, OnlyLibraryLooksDropOnTheDockAsTheLastStep) {
  dispatch(*model_host, pi::InsertStep{looks[0].id, 0});
  const auto& shipped = model().looks.back();
  const std::string library = "library-look:" + shipped.id;
  // The prefix tells what is being dragged. A look of the session is refused here, and the count
  // below shows that nothing was added.
  EXPECT_FALSE(dock().drop_look("perform-cue:" + looks[1].id.text()));
  EXPECT_EQ(document().steps.size(), 1u);
  // The same library look is offered during a take and after it, so the refusal is due to the take
  // and not to the look.
  model().perform.recording = true;
  EXPECT_FALSE(dock().drop_look(library));
  model().perform.recording = false;
  EXPECT_TRUE(dock().drop_look(library));
  ASSERT_EQ(document().steps.size(), 2u);
  // The dropped look becomes a look of the session first: the new last step refers to that cue,
  // and the cue refers back to the library look.
  EXPECT_EQ(model().find_cue(document().steps[1].cue_id)->look_id, shipped.id);
}

TEST_F(DockTest, FinishingInteractionsDropsAStepDragWithoutAMove) {
  dispatch(*model_host, pi::InsertStep{looks[0].id, 0});
  dispatch(*model_host, pi::InsertStep{looks[1].id, 1});
  dock().render();
  auto& canvas = dock().canvas().behaviour();
  // The window isn't shown, so the canvas is given its bounds by hand; the press and the move are
  // measured against them.
  canvas.set_bounds(0, 0, 800);
  // Pressed 60 past the inset and moved 200 further on, enough to turn the press into a drag.
  canvas.press(sequence::kInset + 60, 1);
  canvas.pointer_moved(sequence::kInset + 60 + 200);
  // There must be a drag under way, or the check that it is gone would hold without the call.
  ASSERT_TRUE(canvas.drag());
  dock().finish_interactions();
  EXPECT_FALSE(canvas.drag());
  // The drag is dropped, not completed: the first step still plays the first look.
  EXPECT_EQ(document().steps[0].cue_id, looks[0].id);
}

TEST_F(DockTest, SettingsChoicesStartAtTheirColumnsEdge) {
  using ov_model::perform_controller::AdvanceDriver;
  dock();
  ov_ui_testing::show_active(window.get());
  dock().choose("settings");
  // Each choice and the row it must line up with, for each advance mode.
  const struct {
    AdvanceDriver driver;
    const char* choice;
    const char* column;
  } cases[] = {
      {AdvanceDriver::Hand, "perform/order", "perform/transition-legend"},
      {AdvanceDriver::Hits, "perform/order", "perform/transition-legend"},
      {AdvanceDriver::Beats, "perform/order", "perform/transition-legend"},
      {AdvanceDriver::Beats, "perform/advance-beats", "perform/advance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    // The driver changes while the popover is open, inside an update, so that the popover follows
    // without being opened again.
    ov_ui::update([&] { dispatch(*model_host, pi::SetDriver{c.driver}); });
    QApplication::processEvents();
    // The popover lies in the window's overlay, outside the dock.
    const auto anywhere = [](const char* id) -> QWidget* {
      // Looks through all top-level widgets and takes a visible match, since hidden widgets may
      // carry the same id.
      for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* found : top->findChildren<QWidget*>(id))
          if (found->isVisible()) return found;
      return nullptr;
    };
    QWidget* choice = anywhere(c.choice);
    QWidget* column = anywhere(c.column);
    ASSERT_TRUE(choice && column);
    ASSERT_TRUE(choice->isVisible());
    EXPECT_EQ(choice->mapTo(window.get(), QPoint()).x(), column->mapTo(window.get(), QPoint()).x());
    // A choice stretched over the column would also start at its edge, so its width is limited to
    // its size hint.
    EXPECT_LE(choice->width(), choice->sizeHint().width()) << "as wide as its label";
  }
}

TEST_F(DockTest, Screenshots) {
  dispatch(*model_host, pi::InsertStep{looks[0].id, 0});
  dispatch(*model_host, pi::InsertStep{looks[1].id, 1});
  document().events = {event_at(0, 0), event_at(1, 3)};
  // Held, so that the Resume key is in the pictures too.
  model().perform.program_held = true;
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    auto* face = new ov_ui::deck::surfaces::Faceplate;
    // Deletes the window of the finish before, and its dock with it, so that dock() below finds
    // the one made for this finish.
    window.reset(face);
    face->set();
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(new LiveDock(shared, nullptr, face));
    face->resize(980, 520);
    ov_ui_testing::show_active(face);
    const std::string name = std::string("live-dock-") + (ov_ui::deck::is_dark(finish) ? "dark" : "light");
    QApplication::processEvents();
    ov_ui_testing::save_png(face, name);
    // The first call opens the clock popover and the one after the picture closes it, so that it
    // isn't in the settings pictures.
    dock().toggle_clock();
    QApplication::processEvents();
    ov_ui_testing::save_png(face, name + "-clock");
    dock().toggle_clock();
    dock().choose("settings");
    QApplication::processEvents();
    ov_ui_testing::save_png(face, name + "-settings");
    ov_ui::update([&] { dispatch(*model_host, pi::SetDriver{ov_model::perform_controller::AdvanceDriver::Hits}); });
    QApplication::processEvents();
    ov_ui_testing::save_png(face, name + "-settings-hits");
    // The model outlives the window, so the driver goes back to Hand and the second finish starts
    // from the same settings as the first.
    dispatch(*model_host, pi::SetDriver{ov_model::perform_controller::AdvanceDriver::Hand});
  }
  // The finish is global, so the default used by the other tests is restored.
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

// The width is the window's less 16, held between 300 and the popover's own limit: 600 gives 584,
// 315 would give 299 and is raised to 300, and 2000 is cut to 1100 for the clock or 760 for the
// settings.
TEST(DockRules, PopoverWidthsAndPositions) {
  EXPECT_EQ(dock::popover_width(300, dock::kClockWidest), 300);
  EXPECT_EQ(dock::popover_width(315, dock::kSettingsWidest), 300);
  EXPECT_EQ(dock::popover_width(600, dock::kClockWidest), 584);
  EXPECT_EQ(dock::popover_width(2000, dock::kClockWidest), 1100);
  EXPECT_EQ(dock::popover_width(2000, dock::kSettingsWidest), 760);
  // Seconds are cut down, not rounded, so 59.9 stays 0:59. Minutes run on past an hour, which
  // makes 3600 s read 60:00. A negative time or NaN reads 0:00.
  const struct {
    double seconds;
    const char* text;
  } times[] = {{0, "0:00"}, {59.9, "0:59"}, {65, "1:05"}, {3600, "60:00"}, {-3, "0:00"}, {NAN, "0:00"}};
  for (const auto& t : times) EXPECT_EQ(dock::position_text(t.seconds), t.text) << t.seconds;
}

}  // namespace
}  // namespace ov_views::shell::perform
