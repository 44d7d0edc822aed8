// The deck's other learnable controls: the modulation drawer's wave knob
// and the performance view's pads, Show Now, record key, clock keys and hit
// knobs.
// Each is picked in learn mode, learns a message from the fake MIDI input,
// and then follows or fires when that message comes again.
#include <QVBoxLayout>
#include <functional>

#include "learn_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/perform/clock_panel.h"
#include "ov_views/perform/live_dock.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/saved_looks_panel.h"
#include "ov_views/perform/set_strip.h"
#include "ov_views/perform/settings_panel.h"
#include "ov_views/shell/midi_ui/learnable.h"
#include "ov_views/shell/modulation/modulation_drawer.h"

namespace ov_views::shell::midi_ui::testing {
namespace {

namespace target = binding::target;
namespace pi = ov_model::perform_controller::intent;
using learnable::Outline;

// Puts the modulation drawer and the performance panels into one window over one model host, with
// the bridge running. Helpers find a control by its object name, find the outline laid over it,
// and send notes or controller moves as the MIDI input would.
class DeckControlsTest : public LearnTest {
 protected:
  void SetUp() override {
    LearnTest::SetUp();
    // The views take a shared pointer while the base fixture owns the host, so this one has a
    // deleter that does nothing. It must not outlive the host, which is why TearDown drops it
    // before the base class tears down.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    // Two cues fill pads 1 and 2 of the set strip and leave pad 3 empty, which the tests below
    // depend on.
    for (const char* name : {"Verse", "Chorus"})
      model_host->dispatch_system(ov_model::intent::General{ov_model::intent::general::AddCue{name}});
    // A wave route of this look and one kept across looks.
    route(0, false, "bloom");
    route(4, true, "bloom");
    // Comes before the views are built, so they find the services in place.
    start_bridge();

    window = std::make_unique<QWidget>();
    window->resize(1100, 900);
    auto* column = new QVBoxLayout(window.get());
    drawer = modulation::ModulationDrawer::create(shared, std::nullopt);
    // Asking for the content can build widgets, so it runs inside an update like every other
    // change to the interface here.
    ov_ui::update([&] { column->addWidget(drawer->panel_content(), 1); });
    column->addWidget(new perform::LiveDock(shared, nullptr, window.get()));
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    clock_panel = new perform::clock::ClockPanel(shared, window.get());
    settings = new perform::clock::SettingsPanel(shared, nullptr, window.get());
    row->addWidget(clock_panel);
    row->addWidget(settings);
    row->addWidget(new perform::saved_looks::SavedLooksPanel(
        shared, std::make_shared<std::optional<SideWidths>>(), window.get()));
    ov_ui_testing::show_active(window.get());
    render();
  }
  void TearDown() override {
    // The window goes first, since its panels hold the shared host; then the drawer whose content
    // it showed. Settling collects what was released while the host is still alive.
    window.reset();
    drawer.reset();
    settle();
    shared.reset();
    LearnTest::TearDown();
  }

  // The key is made from the slot counted from 1: slot 0 with "Rate" is "mod1Rate". A global value
  // goes into the state kept across looks.
  void set(std::uint32_t slot, bool global, std::string_view field, double value) {
    const auto at = ov_model::index(param("mod" + std::to_string(slot + 1) + std::string(field)));
    if (global) {
      model().state.global_values[at] = value;
    } else {
      // The base value and the current one are written together, so they agree without an intent
      // being dispatched.
      model().base_values[at] = value;
      model().values[at] = value;
    }
  }
  void route(std::uint32_t slot, bool global, std::string_view destination) {
    // The destination is stored as its position in this list, so it has to be one of the schema's
    // destination keys.
    const auto& keys = model().core->schema().modulation_destination_keys;
    const auto found = std::find(keys.begin(), keys.end(), destination);
    set(slot, global, "Target", double(found - keys.begin()));
    set(slot, global, "Shape", 0);
    set(slot, global, "Depth", 0.5);
    set(slot, global, "Enabled", 1);
  }
  // The views that draw on request, as their windows would.
  void render() {
    // The drawer's content is asked for to bring it up to date; the widget returned is already in
    // the layout and is not needed.
    ov_ui::update([&] {
      (void)drawer->panel_content();
      settings->render();
    });
    settle();
  }
  // Views may keep a hidden widget under the same name as the one on show, so the first that is
  // visible within the window is taken. Gives null when there is none.
  QWidget* element(const std::string& id) const {
    for (QWidget* found : window->findChildren<QWidget*>(QString::fromStdString(id)))
      if (found->isVisibleTo(window.get())) return found;
    return nullptr;
  }
  // An outline is a sibling of its control, not a child, so it is looked for among the parent's
  // children and matched by the control it covers. Null in gives null out, which lets element() be
  // nested inside the call.
  Outline* outline_of(QWidget* control) const {
    if (control == nullptr) return nullptr;
    for (QObject* sibling : control->parentWidget()->children())
      if (auto* found = dynamic_cast<Outline*>(sibling); found && found->control() == control) return found;
    return nullptr;
  }
  // Sends a key press at velocity 100 on the first channel from source 1 and gives the bridge time
  // to pass it on. No release follows.
  void note(std::uint8_t number) {
    ov_ui::update([&] {
      controller->receive(
          ov_midi::input::event::Messages{{{ov_midi::message::NoteOn{0, number, 100}}, {}, 1}});
    });
    run_for(std::chrono::milliseconds(100));
    settle();
  }
  // Down and up again: a knob is picked up wherever it stands, a key pressed.
  void sweep(std::uint8_t number) {
    // Running from 0 to 127 crosses the knob's present value wherever that is, and ends at the top
    // of the range, which the checks on knobs expect.
    move_cc(number, 0);
    move_cc(number, 127);
  }
  double beat() { return model().perform.beat(clock->now()); }

  std::shared_ptr<model_host::ModelHost> shared;
  std::shared_ptr<modulation::ModulationDrawer> drawer;
  perform::clock::ClockPanel* clock_panel = nullptr;
  perform::clock::SettingsPanel* settings = nullptr;
};

TEST_F(DeckControlsTest, EachControlLearnsAMessageAndThenFollowsIt) {
  using ov_model::perform_controller::AdvanceDriver;
  // A copy, so the ids used to build the names and checks below stay the same while the rows
  // change the model.
  const auto looks = *model().state.session.cues;
  const auto knob_shows = [this](const char* id, double value) {
    const auto* knob = dynamic_cast<ov_ui::deck::Knob*>(element(id));
    return knob != nullptr && std::abs(knob->props().value - value) < 1e-6;
  };
  // Returns a check to be run later. It looks the knob up when called, since rendering in between
  // may have put another widget in its place.
  const auto knob_at_top = [this](const char* id) {
    return [this, id] {
      const auto* knob = dynamic_cast<ov_ui::deck::Knob*>(element(id));
      return knob != nullptr && std::abs(knob->props().value - knob->props().max) < 1e-6;
    };
  };
  // Returns an action, so a row can hold it as its arrangement and run it when its turn comes.
  const auto driver = [this](AdvanceDriver d) {
    return [this, d] { perform::dispatch(*model_host, pi::SetDriver{d}); };
  };
  // The rows share one model and run in order. The hit gap knob relies on the Hits driver chosen
  // by the sensitivity row before it. Where a row needs a state to start from, "arrange" sets it:
  // "restart bar" nudges the beat to 1.5, so landing on 4 shows that the key acted. "took" is
  // asked after the learned message has come a second time.
  const struct {
    const char* name;
    std::string control;  // the widget the outline is laid over
    binding::Target target;
    bool by_note;
    std::function<void()> arrange;
    std::function<bool()> took;
  } cases[] = {
      {"wave rate", "modulation/look/1/rate/learn", target::Parameter{"mod1Rate"}, false, nullptr,
       knob_at_top("modulation/look/1/rate/knob")},
      {"pad", "perform/set-strip/pads/pad-" + looks[1].id.text() + "/learn", target::Perform{"pad2"}, true,
       [this] { perform::dispatch(*model_host, pi::SetLaunch{ov_model::perform_controller::Launch::Now}); },
       [this, id = looks[1].id] { return model().on_screen_cue() && model().on_screen_cue()->id == id; }},
      {"show now", "perform/show-" + looks[0].id.text(), target::Perform{"pad1"}, true, nullptr,
       [this, id = looks[0].id] { return model().on_screen_cue() && model().on_screen_cue()->id == id; }},
      {"record", "perform/record-take", target::Perform{"record"}, true, nullptr,
       [this] { return model().perform.recording; }},
      {"clock tap", "perform/tap", target::Perform{"tap"}, true, nullptr,
       [this] { return !model().perform.tap_times.empty(); }},
      {"restart bar", "perform/restart-bar", target::Perform{"restartBar"}, true,
       [this] { perform::dispatch(*model_host, pi::NudgeBeat{1.5 - beat()}); },
       [this] { return std::abs(beat() - 4) < 1e-6; }},
      {"sensitivity", "perform/sensitivity/knob", target::Perform{"sensitivity"}, false, driver(AdvanceDriver::Hits),
       [this, knob_shows] { return model().perform.hit_sensitivity == 4 && knob_shows("perform/sensitivity/knob", 4); }},
      {"hit gap", "perform/hit-gap/knob", target::Perform{"gap"}, false, nullptr,
       // A controller reaches 9.65 s, the top of its own range for the gap.
       [this, knob_shows] { return std::abs(model().perform.hit_gap - 9.65) < 1e-9 && knob_shows("perform/hit-gap/knob", 9.65); }},
      {"settings tap", "perform/settings-tap", target::Perform{"tap"}, true,
       [this, driver] {
         driver(AdvanceDriver::Beats)();
         // The clock tap row has left taps behind, and they would satisfy this row's check without
         // a press.
         model().perform.tap_times.clear();
       },
       [this] { return !model().perform.tap_times.empty(); }},
  };
  // Raised before use, so the nine rows learn numbers 21 to 29. A number of its own keeps a row's
  // message from firing what an earlier row learned.
  std::uint8_t number = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    // Rows that need no preparation hold an empty function, which must not be called.
    if (c.arrange) c.arrange();
    // Learn mode shows the session looks' row keys too.
    ov_ui::update([&] { controller->set_learning(true); });
    render();
    // Looked up after the render, as some controls appear only once the arrangement or learn mode
    // has been drawn.
    Outline* outline = outline_of(element(c.control));
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->target(), c.target);
    QWidget* frame = outline->findChild<QWidget*>("midi/learn-outline");
    ASSERT_NE(frame, nullptr);
    ov_ui_testing::mouse_click(frame, frame->rect().center());
    settle();
    // Checked before the message is sent: with another target picked, the message would map the
    // wrong control and the later checks would mislead.
    ASSERT_EQ(learn_target(), c.target);
    c.by_note ? note(number) : move_cc(number);
    ASSERT_FALSE(bindings().empty());
    // A new mapping is put at the end of the list, so the last one is this row's.
    EXPECT_EQ(bindings().back().target, c.target);
    const std::string name = bindings().back().control.name();
    // A controller's name is checked with its number, "CC 21" for the first row; a note is checked
    // by its prefix alone.
    EXPECT_TRUE(c.by_note ? name.starts_with("NOTE ") : name == "CC " + std::to_string(number)) << name;
    // Learn mode has to be off before the message comes again, so that it drives the control.
    ov_ui::update([&] { controller->set_learning(false); });
    settle();

    c.by_note ? note(number) : sweep(number);
    render();
    EXPECT_TRUE(c.took());
  }
}

TEST_F(DeckControlsTest, OnlyControlsWithATargetAreLearnable) {
  // A route kept across looks is no setting of the look; an empty slot of the
  // set strip launches nothing.
  ov_ui::update([&] { drawer->state()->select({4, true}); });
  render();
  // The element must exist first: outline_of() gives null for a missing widget too, which would
  // look the same as a control without an outline.
  ASSERT_NE(element("modulation/global/5/rate/learn"), nullptr);
  EXPECT_EQ(outline_of(element("modulation/global/5/rate/learn")), nullptr);
  ASSERT_NE(element("perform/set-strip/pads/pad-3/learn"), nullptr);
  EXPECT_EQ(outline_of(element("perform/set-strip/pads/pad-3/learn")), nullptr);
  // Keys whose intent is no performance action stay plain.
  EXPECT_EQ(outline_of(element("perform/half")), nullptr);
  EXPECT_EQ(outline_of(element("perform/source-MIDI")), nullptr);
}

TEST_F(DeckControlsTest, APadsRightPressOpensTheLookMenuOutsideLearnModeAndTheControlMenuInIt) {
  const std::string id = "perform/set-strip/pads/pad-" + (*model().state.session.cues)[0].id.text();
  QWidget* pad = element(id);
  ASSERT_NE(pad, nullptr);
  // The outline covers the holder named with "/learn", not the pad itself.
  Outline* outline = outline_of(element(id + "/learn"));
  ASSERT_NE(outline, nullptr);
  auto* strip = dynamic_cast<perform::strip::SetStrip*>(window->findChild<QWidget*>("perform/set-strip/pads"));
  ASSERT_NE(strip, nullptr);

  // Outside learn mode the press goes to the pad, so the strip's own menu opens and the outline's
  // stays closed.
  ov_ui_testing::mouse_click(pad, {20, 20}, Qt::RightButton);
  settle();
  EXPECT_TRUE(strip->menu_open());
  EXPECT_EQ(outline->menu().kind, learnable::ControlMenuState::Kind::Closed);
  // An empty choice takes the look menu down, so that the check in learn mode below starts from a
  // closed one.
  strip->choose({});
  settle();

  ov_ui::update([&] { controller->set_learning(true); });
  settle();
  // In learn mode the frame lies over the pad and receives the press in its place.
  QWidget* frame = outline->findChild<QWidget*>("midi/learn-outline");
  ASSERT_NE(frame, nullptr);
  ov_ui_testing::mouse_click(frame, {20, 20}, Qt::RightButton);
  settle();
  EXPECT_FALSE(strip->menu_open());
  EXPECT_EQ(outline->menu().kind, learnable::ControlMenuState::Kind::AtPointer);
}

TEST_F(DeckControlsTest, TheOutlineOverAKnobAndAPadInBothFinishes) {
  const auto looks = *model().state.session.cues;
  QWidget* knob = element("modulation/look/1/rate/learn");
  QWidget* pad = element("perform/set-strip/pads/pad-" + looks[0].id.text() + "/learn");
  ASSERT_NE(knob, nullptr);
  ASSERT_NE(pad, nullptr);
  ov_ui::update([&] { controller->set_learning(true); });
  settle();
  // The knob waits for a controller; the pad is mapped.
  ov_ui::update([&] { (void)outline_of(pad)->choose(); });
  // Maps the pad that was just picked. The knob is picked after this, or the note would go to the
  // knob.
  note(60);
  ov_ui::update([&] { (void)outline_of(knob)->choose(); });
  settle();
  // The finish is shared by the whole program. It is left at black here, and the fixture's SetUp
  // puts it back to silver for the next test.
  for (const auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    // The deck's panel behind the views, as the window shows them.
    QPalette panel = window->palette();
    panel.setColor(QPalette::Window, ov_ui::deck::is_dark(finish) ? QColor(0x1d, 0x1e, 0x22) : QColor(0xd9, 0xd7, 0xd1));
    window->setPalette(panel);
    window->setAutoFillBackground(true);
    render();
    const char* name = finish == ov_ui::deck::Finish::Black ? "black" : "silver";
    // Looked up on each pass, after the render for the new finish.
    QWidget* detail = element("modulation/look/1/detail");
    ASSERT_NE(detail, nullptr);
    ov_ui_testing::save_png(detail, std::string("midi-learn-drawer-knob-") + name);
    // Two levels above the pad's holder, so the picture shows the pad among its neighbours. The
    // pictures are saved for looking at and are not compared here.
    ov_ui_testing::save_png(pad->parentWidget()->parentWidget(), std::string("midi-learn-pads-") + name);
  }
}

}  // namespace
}  // namespace ov_views::shell::midi_ui::testing
