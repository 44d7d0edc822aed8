// The clock panel's status line and steps, the settings' labels and the
// drop-down choice, over a real model.
#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "perform_view_fixture.h"
#include "ov_model/model/model.h"
#include "ov_views/perform/clock_panel.h"
#include "ov_views/perform/clock_rules.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/settings_panel.h"
#include "ov_ui_testing/spoken.h"

namespace ov_views::shell::perform::clock {
namespace {

namespace pi = ov_model::perform_controller::intent;
using ov_model::perform_controller::ClockSource;

using ClockTest = perform::testing::PerformViewTest;

// The cases run on one model, so each sets the source, sound, confidence, multiplier and MIDI flag
// anew and nothing carries over from the case before. The pair 0.3 and 0.29 brackets the
// confidence from which a beat counts as heard: 0.3 gives the "hears" line, 0.29 the "Listening"
// line.
TEST_F(ClockTest, StatusLineFollowsEditingPauseAndSource) {
  auto& m = model();
  m.perform.clock_paused = false;
  const struct {
    const char* what;
    ClockSource source;
    const char* sound;
    double confidence;
    double multiplier;
    bool midi;
    const char* line;
  } cases[] = {
      {"no sound", ClockSource::Audio, "off", 1, 1, false, "No sound to follow: choose a sound below, or tap"},
      {"heard", ClockSource::Audio, "input", 0.3, 2, false, "Following the music \u00b7 hears 128.0 BPM \u00d7 2"},
      {"heard slower", ClockSource::Audio, "input", 0.9, 0.25, false,
       "Following the music \u00b7 hears 128.0 BPM \u00d7 \u00bd"},
      {"unsure", ClockSource::Audio, "input", 0.29, 1, false,
       "Listening for a steady beat \u00b7 running at the last tempo"},
      {"manual", ClockSource::Manual, "input", 0, 1, false, "Set by hand: click the BPM to type one, or tap"},
      {"midi waiting", ClockSource::Midi, "input", 0, 1, false,
       "Waiting for MIDI clock \u00b7 running at the last tempo"},
      {"midi", ClockSource::Midi, "input", 0, 1, true, "Following MIDI clock"},
      {"osc", ClockSource::Osc, "input", 0, 1, false, "Following OSC: /orvelune/clock/bpm and /orvelune/clock/beat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.perform.clock_source = c.source;
    m.state.session.audio_source = c.sound;
    m.perform.heard_bpm = 128;
    m.perform.heard_confidence = c.confidence;
    m.perform.audio_multiplier = c.multiplier;
    m.perform.midi_running = c.midi;
    // A paused clock has its own line in place of the source's, so a pause here would make the
    // comparison below meaningless.
    ASSERT_FALSE(m.clock_paused());
    EXPECT_EQ(status_line(m), c.line);
  }
  // The last case left the source at Osc, so this also shows that the pause outranks the source.
  m.perform.clock_paused = true;
  EXPECT_EQ(status_line(m), "Clock paused \u00b7 resume playback or the sequence");
}

// A factor that has no label of its own takes a lower or nearby one: 2.5 reads as × 2 here, and
// 0.25 reads as × ½ in the status line test. A factor of 1 adds nothing to the line.
TEST(ClockRules, MultiplierSuffixAndHalfBpmSteps) {
  EXPECT_EQ(multiplier_suffix(1), "");
  EXPECT_EQ(multiplier_suffix(0.5), " \u00d7 \u00bd");
  EXPECT_EQ(multiplier_suffix(4), " \u00d7 4");
  EXPECT_EQ(multiplier_suffix(2.5), " \u00d7 2");
  // The expected values fit rounding to the nearest half first and stepping by a half after: 120.3
  // becomes 120.5, then 120.0 or 121.0. 299.8 becomes 300 and goes on to 300.5, so these two
  // functions set no upper limit at 300.
  const struct {
    double bpm, slower, faster;
  } steps[] = {{120.3, 120.0, 121.0}, {120.25, 120.0, 121.0}, {299.8, 299.5, 300.5}, {30, 29.5, 30.5}};
  for (const auto& s : steps) {
    EXPECT_DOUBLE_EQ(slower(s.bpm), s.slower) << s.bpm;
    EXPECT_DOUBLE_EQ(faster(s.bpm), s.faster) << s.bpm;
  }
}

TEST(ClockRules, SettingsLabels) {
  // Labels and beats pair up by index, with four beats to the bar: 2 beats are still beats, 4 are
  // "1 Bar" and 32 are "8 Bars". The loop's bound of 6 must follow the length of both arrays.
  const char* cadence[] = {"1 Beat", "2 Beats", "1 Bar", "2 Bars", "4 Bars", "8 Bars"};
  const double beats[] = {1, 2, 4, 8, 16, 32};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(cadence_label(beats[i]), cadence[i]);
  // The glide label has one form for singular and plural, and drops trailing zeros: 1 rather than
  // 1.00.
  EXPECT_EQ(glide_label(1), "1 Beat(s)");
  EXPECT_EQ(glide_label(0.25), "0.25 Beat(s)");
  // The gap is held in seconds and shown in milliseconds, so 0.15 reads as 150 ms. The sensitivity
  // is a factor with two fixed decimals.
  EXPECT_EQ(gap_text(0.15), "150 ms");
  EXPECT_EQ(sensitivity_text(1), "1.00\u00d7");
}

TEST_F(ClockTest, TheReadoutAndThePanelShowOneTempoOneWay) {
  ClockPanel panel(shared);
  TempoReadout readout;
  // Reads what assistive technology is told, so the test depends on neither widget's way of
  // drawing the number.
  const auto value = [](QWidget* widget, QAccessible::Text kind) {
    return QAccessible::queryAccessibleInterface(widget)->text(kind).toStdString();
  };
  // 118.66 has to be rounded to one decimal, and 99.96 rounds across to a number with one digit
  // more; the whole numbers must keep the same form in both places.
  for (const double bpm : {118.66, 120.0, 99.96, 300.0}) {
    model().perform.bpm = bpm;
    // The panel takes the tempo from the model when it renders, while the readout is handed it
    // through set(). Both must be brought up to date before they are compared.
    panel.render();
    readout.set({bpm, 0, false, {}});
    const std::string shown = tempo_text(bpm);
    EXPECT_EQ(value(panel.findChild<QWidget*>("perform/bpm"), QAccessible::Value), shown) << bpm;
    EXPECT_EQ(value(&readout, QAccessible::Name), "Tempo " + shown + " BPM. Opens tempo source, tap and nudge") << bpm;
  }
  // The loop compares both widgets with tempo_text itself, so it can't notice a wrong format that
  // they share. This literal pins the format down.
  EXPECT_EQ(tempo_text(118.66), "118.7");
}

// A screen reader hears the panel's legends as headings and its status line
// as it reads, kept with the clock's state.
TEST_F(ClockTest, TheLegendsAndTheStatusLineAreHeard) {
  ClockPanel panel(shared);
  panel.show();
  using ov_ui_testing::Spoken;
  // Collects the spoken items again at each call, so a check made after render() hears the new
  // state and not a list from before it.
  const auto heard = [&] { return ov_ui_testing::spoken(&panel, {QAccessible::Heading, QAccessible::StaticText}); };
  const auto has = [](const std::vector<Spoken>& all, const Spoken& one) {
    return std::find(all.begin(), all.end(), one) != all.end();
  };
  EXPECT_TRUE(has(heard(), {QAccessible::Heading, "Clock, BPM"}));
  EXPECT_TRUE(has(heard(), {QAccessible::Heading, "Tempo source"}));
  // An edit under way and a paused clock are set together: the line must then give the edit as the
  // reason, not the plain "Clock paused" text.
  model().perform.pad_edit.emplace();
  model().perform.clock_paused = true;
  panel.render();
  EXPECT_TRUE(has(heard(), {QAccessible::StaticText, "Clock held while editing"}));
  model().perform.pad_edit.reset();
}

// The keys drawn with a glyph are heard by what they do to the tempo or the
// beat, each with its help.
TEST_F(ClockTest, TheGlyphKeysAreHeardByWhatTheyDo) {
  ClockPanel panel(shared);
  panel.show();
  // Each pair is an object name and the accessible name expected for it. The object names are what
  // findChild looks up, so renaming a key in the panel means changing it here too.
  const std::vector<std::pair<const char*, const char*>> keys = {
      {"perform/half", "Half tempo"},  {"perform/double", "Double tempo"},
      {"perform/slower", "Slower"},    {"perform/faster", "Faster"},
      {"perform/nudge-earlier", "Nudge beat earlier"}, {"perform/nudge-later", "Nudge beat later"},
  };
  for (const auto& [id, name] : keys) {
    SCOPED_TRACE(id);
    auto* key = panel.findChild<QWidget*>(id);
    // Stops the test before a missing key is passed on and its interface read.
    ASSERT_NE(key, nullptr);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(key);
    EXPECT_EQ(heard->text(QAccessible::Name).toStdString(), name);
    // The help must be there, but its wording is left free.
    EXPECT_FALSE(heard->text(QAccessible::Description).isEmpty());
  }
}

TEST_F(ClockTest, PanelHoldsTheClockWhileALookIsEdited) {
  ClockPanel panel(shared);
  // Tap is shown to be enabled first, so that finding it disabled below can be put down to the
  // edit and the pause.
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(panel.findChild<QWidget*>("perform/tap"))->state().disabled);
  auto& m = model();
  m.perform.pad_edit.emplace();
  m.perform.clock_paused = true;
  panel.render();
  EXPECT_EQ(status_line(m), "Clock held while editing");
  // The list takes in the tempo field, a source key, tap, a tempo factor and the bar restart, so
  // that a control left out of the hold shows by its id.
  for (const char* id : {"perform/bpm", "perform/source-Audio", "perform/tap", "perform/half", "perform/restart-bar"})
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(panel.findChild<QWidget*>(id))->state().disabled) << id;
  m.perform.pad_edit.reset();
}

TEST_F(ClockTest, ChoiceStaysOpenAcrossARedrawAndSendsOneIntentPerChoice) {
  Choice choice(shared);
  // Builds a fresh set of props at each call, because the options are moved into the result. The
  // three options carry the sequence orders 0, 1 and 2, so an option's index is also the order it
  // sends.
  const auto props = [this] {
    std::vector<ChoiceOption> options;
    for (auto order : {0, 1, 2}) options.push_back({"o", pi::SetOrder{ov_model::perform_controller::SequenceOrder(order)}});
    return Choice::Props{"perform/order", "In Order", std::move(options), true};
  };
  choice.set(props());
  choice.press();
  // Setting equal props again stands for a redraw of the parent while the list is open; it must
  // not close the list under the user.
  choice.set(props());
  EXPECT_TRUE(choice.is_open());
  // No value means the list was dismissed: it closes, and the order stays at Forward because no
  // intent is sent.
  choice.chose(std::nullopt);
  EXPECT_FALSE(choice.is_open());
  EXPECT_EQ(model().perform.order, ov_model::perform_controller::SequenceOrder::Forward);
  choice.press();
  // Index 2 picks the third option, whose intent carries order 2, PingPong.
  choice.chose(2);
  EXPECT_FALSE(choice.is_open());
  EXPECT_EQ(model().perform.order, ov_model::perform_controller::SequenceOrder::PingPong);
  // A disabled choice must ignore the press, so the list stays closed.
  auto disabled = props();
  disabled.enabled = false;
  choice.set(std::move(disabled));
  choice.press();
  EXPECT_FALSE(choice.is_open());
}

TEST_F(ClockTest, SettingsShowTheRowsOfTheAdvanceModeAndTransition) {
  using ov_model::perform_controller::AdvanceDriver;
  using ov_model::perform_controller::Transition;
  SettingsPanel panel(shared, nullptr);
  // True for a row that exists and isn't hidden within the panel. isVisibleTo works although the
  // panel itself is not shown in this test, where isVisible would be false throughout.
  const auto shown = [&panel](const char* id) {
    auto* w = panel.findChild<QWidget*>(id);
    return w && w->isVisibleTo(&panel);
  };
  // The driver decides the beats and tuning rows, the transition decides the glide row. Hits with
  // Glitch shows that a transition other than Cut doesn't bring the glide row by itself.
  const struct {
    AdvanceDriver driver;
    Transition transition;
    bool beats, tuning, glide;
  } cases[] = {
      {AdvanceDriver::Hand, Transition::Cut, false, false, false},
      {AdvanceDriver::Beats, Transition::Glide, true, false, true},
      {AdvanceDriver::Hits, Transition::Glitch, false, true, false},
  };
  for (const auto& c : cases) {
    dispatch(*model_host, pi::SetDriver{c.driver});
    dispatch(*model_host, pi::SetTransition{c.transition});
    panel.render();
    EXPECT_EQ(shown("perform/advance-beats"), c.beats);
    EXPECT_EQ(shown("perform/cadence"), c.beats);
    EXPECT_EQ(shown("perform/hit-gap"), c.tuning);
    EXPECT_EQ(shown("perform/glide"), c.glide);
  }
}

// The settings' heading over the transition keys and the note under them
// are heard as they read, in the popover where a screen reader reads them.
TEST_F(ClockTest, TheSettingsHeadingAndNoteAreHeard) {
  SettingsPanel panel(shared, nullptr);
  panel.show();
  using ov_ui_testing::Spoken;
  const auto heard = ov_ui_testing::spoken(&panel, {QAccessible::Heading, QAccessible::StaticText});
  // Role and text are compared together, so the right words under the wrong role fail as well.
  for (const Spoken& one : {Spoken{QAccessible::Heading, "New step / change transition"},
                            Spoken{QAccessible::StaticText,
                                   "New steps and pad presses use these defaults. Existing steps keep their own "
                                   "transitions."}})
    EXPECT_NE(std::find(heard.begin(), heard.end(), one), heard.end()) << one.name.toStdString();
}

// Auto-advance Off leaves the panel no row of its own to show: the order
// choice follows the advance keys with no empty row between them.
TEST_F(ClockTest, WithAutoAdvanceOffTheOrderFollowsTheAdvanceKeys) {
  using ov_model::perform_controller::AdvanceDriver;
  SettingsPanel panel(shared, nullptr);
  panel.resize(700, 400);
  panel.show();
  for (const AdvanceDriver driver : {AdvanceDriver::Hand, AdvanceDriver::Hits}) {
    dispatch(*model_host, pi::SetDriver{driver});
    panel.render();
    // The height is taken from the size hint again in each mode, so that spare height can't widen
    // the gap that is measured.
    panel.resize(700, panel.sizeHint().height());
    QApplication::processEvents();
    const QWidget* keys = panel.findChild<QWidget*>("perform/advance");
    // The first row differs by mode: the order choice for Hand, the hit tuning block for Hits.
    const QWidget* first = panel.findChild<QWidget*>(driver == AdvanceDriver::Hand ? "perform/order" : "perform/hit-tuning");
    ASSERT_TRUE(keys && first);
    // From the bottom of the keys to the top of the row, both in panel coordinates: keys at y 40
    // and 30 high end at 70, so a row at 80 leaves a gap of 10.
    const int gap = first->mapTo(&panel, QPoint(0, 0)).y() - keys->mapTo(&panel, QPoint(0, keys->height())).y();
    EXPECT_LE(gap, driver == AdvanceDriver::Hand ? 12 : 26) << "between the advance keys and the panel's first row";
  }
}

// The settings read as one column: the auto-advance block above starts at
// the same left edge as the panel's rows under it, in every mode.
TEST_F(ClockTest, TheSettingsStartAtOneLeftEdge) {
  using ov_model::perform_controller::AdvanceDriver;
  SettingsPanel panel(shared, nullptr);
  panel.resize(700, 400);
  panel.show();
  for (const AdvanceDriver driver : {AdvanceDriver::Hand, AdvanceDriver::Hits, AdvanceDriver::Beats}) {
    SCOPED_TRACE(int(driver));
    dispatch(*model_host, pi::SetDriver{driver});
    panel.render();
    panel.resize(700, panel.sizeHint().height());
    QApplication::processEvents();
    // Gives the left edge in panel coordinates, or nothing for a row that is absent or hidden in
    // this mode, which the loop below then skips.
    const auto left = [&panel](const char* id) {
      const auto* w = panel.findChild<QWidget*>(id);
      return w && w->isVisibleTo(&panel) ? std::optional(w->mapTo(&panel, QPoint(0, 0)).x()) : std::nullopt;
    };
    // The order row is the reference and must show in all three modes; without it there would be
    // no edge to compare with.
    const auto edge = left("perform/order");
    ASSERT_TRUE(edge);
    for (const char* id : {"perform/advance-legend", "perform/advance", "perform/advance-beats", "perform/every",
                           "perform/hit-tuning"})
      if (const auto x = left(id)) EXPECT_EQ(*x, *edge) << id;
  }
}

}  // namespace
}  // namespace ov_views::shell::perform::clock
