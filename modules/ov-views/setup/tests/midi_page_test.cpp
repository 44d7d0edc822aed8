// The MIDI page over a real MIDI bridge on the model host, its input a MIDI
// system held in memory, on the offscreen platform.
#include <QAccessible>

#include "ov_midi/fake_midi_system.h"
#include "ov_midi/input.h"
#include "ov_midi/uuid.h"
#include "ov_midi_bridge/midi_controller.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_views/model_host/midi_port.h"
#include "ov_views/shell/services.h"
#include "ov_views/shell/setup/midi_page.h"
#include "setup_fixture.h"

namespace ov_views::shell::setup::testing {
namespace {

namespace binding = ov_midi::binding;
using midi_page::MidiPage;
using ov_midi::encoding::Encoding;
using ov_prefs::Key;

// Opens the MIDI page on a running controller and, after a press or a change of state, compares
// the page's texts with the controller's state and the stored preferences. The bridge goes into
// services_global() before the page is opened. Tests play the part of MIDI events by writing to
// controller->state() and calling redraw(). Setting prefs->failure makes a save fail, after which
// the page has to show that text and the controller has to keep its former state.
binding::Binding mapping(std::uint8_t id, binding::Kind kind, std::uint8_t number, binding::Target target) {
  binding::Uuid uuid{};
  // The other bytes stay zero, so two calls with the same `id` give two bindings with one
  // identifier; the removal test relies on that.
  uuid[15] = id;
  return {uuid, {kind, 0, number}, std::move(target), Encoding::Absolute};
}

class MidiPageTest : public PageTest<MidiPage> {
 protected:
  void TearDown() override {
    // The page and window go first, while the controller they show still exists. The controller
    // was started on *port, so it is shut down and dropped before the port, and the base, whose
    // model_host the port was built on, comes last. Tests that never start a bridge have no
    // controller to shut down.
    page.reset();
    window.reset();
    if (controller) controller->shutdown();
    services_global().set({});
    controller.reset();
    port.reset();
    PageTest::TearDown();
  }
  void start_bridge(const std::vector<binding::Binding>& stored = {}) {
    // Mappings are saved before the controller starts, so that it finds them in the preferences.
    // An empty list writes nothing, which leaves in place whatever a test stored there itself.
    if (!stored.empty()) {
      ASSERT_TRUE(ov_midi::bridge::MidiController::save(*prefs, stored));
    }
    port = std::make_unique<model_host::MidiHostPort>(*model_host);
    // The factory holds its own share of the world, so the world lasts as long as the factory
    // does.
    auto world = std::make_shared<ov_midi::input::FakeMidiWorld>();
    controller = ov_midi::bridge::MidiController::start(*port, prefs, [world](auto sender, double started) {
      return ov_midi::input::Input::start(std::move(sender), started, ov_midi::input::fake_midi_system(world));
    });
    services_global().set({controller, nullptr, nullptr});
  }
  MidiPage& open() {
    return open_with([&] { return std::make_unique<MidiPage>(*model_host, [this] { ++decks_shown; }); }, 600, 900);
  }
  // The texts of one mapping row, left to right.
  std::vector<QString> row(std::size_t index) {
    std::vector<QString> texts;
    QWidget* shown = widget("midi/mapping/" + std::to_string(index));
    if (!shown) return texts;
    // A part that isn't in the row is left out, so the number of texts tells whether the row has a
    // reading: two for the knob, three for a note.
    for (const char* part : {"midi/mapping/control", "midi/mapping/target", "midi/mapping/reading"})
      if (QWidget* child = find(shown, part)) texts.push_back(text_in(child));
    return texts;
  }
  static std::string id_of(const binding::Binding& b) {
    // Widget names carry the identifier in lower case, while uppercase_uuid gives capitals.
    return QString::fromStdString(binding::uppercase_uuid(b.id)).toLower().toStdString();
  }

  std::unique_ptr<model_host::MidiHostPort> port;
  std::shared_ptr<ov_midi::bridge::MidiController> controller;
  int decks_shown = 0;
};

// The knob and the hit share a target but differ in control, which is what makes one row offer an
// encoding and the other read "hit".
const binding::Binding kKnob = mapping(1, binding::Kind::Cc, 74, binding::target::Parameter{"bloom"});
const binding::Binding kHold = mapping(2, binding::Kind::Note, 36, binding::target::GlitchHold{});
const binding::Binding kHit = mapping(3, binding::Kind::Note, 38, binding::target::Parameter{"bloom"});

TEST_F(MidiPageTest, WithoutABridgeOnlyTheUnavailableNoteShows) {
  services_global().set({});
  open();
  EXPECT_EQ(text_of("midi/unavailable"), "MIDI service unavailable.");
  EXPECT_EQ(widget("midi/learn"), nullptr);
}

// Said once, in the inputs' place: no invitation to plug in what cannot be
// heard, and no second red line under the mappings.
TEST_F(MidiPageTest, MidiThatCannotStartSaysOnlyThatAndWhy) {
  start_bridge();
  controller->state().status = "MIDI support could not be initialized: this system has no ALSA sequencer (/dev/snd/seq)";
  open();
  EXPECT_EQ(widget("midi/no-inputs"), nullptr);
  // The page adds the closing full stop here; the status itself has none, and the error line
  // further down shows its text without one.
  EXPECT_EQ(text_of("midi/cannot-start"),
            "MIDI support could not be initialized: this system has no ALSA sequencer (/dev/snd/seq).");
  EXPECT_EQ(widget("midi/error"), nullptr);

  // Another failure is still the error line's.
  controller->state().status = "error connecting MIDI input port";
  redraw();
  EXPECT_EQ(widget("midi/cannot-start"), nullptr);
  EXPECT_NE(widget("midi/no-inputs"), nullptr);
  EXPECT_EQ(text_of("midi/error"), "error connecting MIDI input port");
}

TEST_F(MidiPageTest, InputsAndProgramChange) {
  start_bridge();
  open();
  EXPECT_EQ(text_of("midi/no-inputs"), "No MIDI inputs. Plug in a controller; it's picked up straight away.");
  EXPECT_EQ(text_of("midi/nothing-mapped"), "Nothing mapped yet.");
  EXPECT_EQ(widget("midi/clear-all"), nullptr);

  controller->state().sources = {{"Knobs", 1}, {"Pads", 2}};
  redraw();
  EXPECT_EQ(widget("midi/no-inputs"), nullptr);
  // Rows are numbered by place in the list, from 0: "Pads" is row 1 although its source carries
  // the number 2.
  EXPECT_EQ(text_of("midi/input/1/name"), "Pads");
  EXPECT_TRUE(dynamic_cast<ov_ui::deck::lights::Led*>(widget("midi/input/0/lamp"))->props().lit);

  // What the switch does stands beside it, not past its long caption.
  QWidget* toggle = widget("midi/program-change");
  QWidget* note = widget("midi/program-change/note");
  ASSERT_TRUE(toggle && note);
  EXPECT_EQ(text_of("midi/program-change/note"), "Program 1 is the first look in the library, 2 the second\u2026");
  // Both edges are mapped to the window so that they can be compared. A switch ending at x = 60
  // and a note starting at 70 give a gap of 10; a negative gap would mean they overlap.
  const int gap = note->mapTo(window.get(), QPoint(0, 0)).x() - toggle->mapTo(window.get(), QPoint(toggle->width(), 0)).x();
  EXPECT_GE(gap, 0);
  EXPECT_LE(gap, 24);

  ASSERT_TRUE(controller->state().controller.program_change);
  press("midi/program-change");
  EXPECT_FALSE(controller->state().controller.program_change);
  EXPECT_EQ(prefs->values.at(Key::midiProgramChange), pv(false));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("midi/program-change"))->text(QAccessible::Value), "Off");

  // The setting is off by now, so this press tries to turn it on. The failed save must leave it
  // off.
  prefs->failure = "disk full";
  press("midi/program-change");
  EXPECT_FALSE(controller->state().controller.program_change);
  EXPECT_EQ(text_of("midi/error"), "disk full");
}

TEST_F(MidiPageTest, MappingsThatCannotBeReadAreNotShownAsNone) {
  const std::string broken =
      R"([{"id":"0e6f1c2a-5b3d-4c8e-9a71-2f4b6d8e0a13","control":{"kind":"cc","channel":0,"number":74},)"
      R"("target":{"parameter":{"key":"bloom"}}}])";
  // Stored before start_bridge(), whose empty argument leaves these bytes alone. The mapping has
  // an id, a control and a target, but no encoding.
  prefs->values.insert_or_assign(Key::midiBindings,
                                 ov_prefs::PrefValue::of_data(ov_prefs::Bytes(broken.begin(), broken.end())));
  start_bridge();
  open();
  EXPECT_EQ(text_of("midi/unreadable"),
            "The saved mappings couldn't be read: missing field `encoding` at line 1 column 134.");
  EXPECT_EQ(widget("midi/nothing-mapped"), nullptr);
}

TEST_F(MidiPageTest, RowsShowHowEachControlIsReadAndRemoveByIdentifier) {
  // Same identifier as kKnob, different controller number (75 instead of 74).
  const auto twin = mapping(1, binding::Kind::Cc, 75, binding::target::Parameter{"bloom"});
  start_bridge({kKnob, kHold, kHit, twin});
  open();
  EXPECT_EQ(row(1).size(), 3u);
  EXPECT_EQ(row(1).back(), "hold");
  EXPECT_EQ(row(2).back(), "hit");
  EXPECT_EQ(row(0).size(), 2u);
  EXPECT_NE(widget("midi/encoding/" + id_of(kKnob)), nullptr);
  EXPECT_EQ(widget("midi/encoding/" + id_of(kHold)), nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("midi/remove/" + id_of(kHold)))->text(QAccessible::Name),
            "Remove mapping for " + text_in(find(widget("midi/mapping/1"), "midi/mapping/target")));

  // The knob and its twin share an identifier: one key removes both.
  press("midi/remove/" + id_of(kKnob));
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(controller->state().controller.bindings, (std::vector{kHold, kHit}));
  EXPECT_FALSE(page->error());
}

TEST_F(MidiPageTest, AnEncodingIsStoredOnlyWhenItCanBeSaved) {
  start_bridge({kKnob});
  open();
  // Opens the list, steps down `downs` entries and takes the one reached. From Absolute, two steps
  // lead to RelativeOffset.
  const auto choose = [&](int downs) {
    press("midi/encoding/" + id_of(kKnob));
    for (int i = 0; i < downs; ++i) ov_ui_testing::key_click(window.get(), "down");
    ov_ui_testing::key_click(window.get(), "enter");
    settle();
  };
  prefs->failure = "disk full";
  choose(2);
  EXPECT_EQ(controller->state().controller.bindings[0].encoding, Encoding::Absolute);
  EXPECT_EQ(text_of("midi/error"), "disk full");
  prefs->failure.reset();
  // The same two steps as before must work again, now that the failed choice has left the encoding
  // at Absolute.
  choose(2);
  EXPECT_EQ(controller->state().controller.bindings[0].encoding, Encoding::RelativeOffset);
  EXPECT_EQ(widget("midi/error"), nullptr);
}

TEST_F(MidiPageTest, ClearAllAsksFirst) {
  start_bridge({kKnob, kHold, kHit});
  open();
  press("midi/clear-all");
  EXPECT_EQ(text_of("midi/clear-all/note"), "Remove all 3 mappings? This can't be undone.");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("midi/clear-all/confirm"))->text(QAccessible::Name),
            "Remove 3");
  // The button gives way to the question and comes back when it is cancelled.
  EXPECT_EQ(widget("midi/clear-all"), nullptr);
  press("midi/clear-all/cancel");
  EXPECT_EQ(controller->state().controller.bindings.size(), 3u);
  EXPECT_NE(widget("midi/clear-all"), nullptr);

  press("midi/clear-all");
  // Counted after the question is open, so the one write allowed below belongs to the
  // confirmation: three mappings go in a single save, not one each.
  const int writes = prefs->writes;
  press("midi/clear-all/confirm");
  EXPECT_TRUE(controller->state().controller.bindings.empty());
  EXPECT_EQ(prefs->writes, writes + 1);
  EXPECT_EQ(text_of("midi/nothing-mapped"), "Nothing mapped yet.");
  EXPECT_FALSE(page->confirm_clear());
}

TEST_F(MidiPageTest, LearnSwitchesLearnModeAndShowsTheDeck) {
  start_bridge({kKnob});
  open();
  press("midi/learn");
  EXPECT_TRUE(controller->state().controller.learning);
  EXPECT_EQ(decks_shown, 1);
  press("midi/learn");
  EXPECT_FALSE(controller->state().controller.learning);
}

// Takes its pictures with the question open. The silver one has to come before go_black().
TEST_F(MidiPageTest, Screenshots) {
  start_bridge({kKnob, kHold, kHit});
  open();
  controller->state().sources = {{"Knobs", 1}};
  press("midi/clear-all");
  window->resize(600, 700);
  shoot(window.get(), "setup-midi-silver");
  go_black();
  shoot(window.get(), "setup-midi-black");
}

}  // namespace
}  // namespace ov_views::shell::setup::testing
