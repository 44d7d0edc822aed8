/*
 * Checks what the audio tray shows for a sound route and what its controls write. Tests set up a
 * route in the fixture's model, change single settings and compare the resulting knobs, texts and
 * flags with tables of expected values. The rows of a table share one model, so each loop must
 * overwrite or restore whatever the previous row changed. The port's log shows which writes were
 * sent, and the host supplies the clock for tap tempo.
 */
#include "ov_views/shell/modulation/audio_tray.h"

#include <cmath>
#include <vector>

#include "drawer_fixture.h"

namespace ov_views::shell::modulation {
namespace {

using testing::RecordingPort;

class Tray : public testing::PortedDrawerTest {
 protected:
  // Slot 2 of this look listening to `listen`, everything else at its default.
  Slot sound_route(double listen, double mode = 0, bool global = false) {
    route(1, global, "bloom", 6, 0.5);
    set(1, global, "Audio", listen);
    set(1, global, "AudioMode", mode);
    // The slot points at the model and holds no copy, so a set made after this call shows in the
    // slot's later readings. Index 1 is slot 2, whose keys begin with "mod2".
    return Slot{model.get(), 1, global};
  }
  // Reduces knobs to their labels, so that one comparison checks the names, their number and their
  // order.
  static std::vector<std::string> labels(const std::vector<SmallKnob>& knobs) {
    std::vector<std::string> out;
    for (const auto& knob : knobs) out.emplace_back(knob.label);
    return out;
  }
  ov_host::AudioState& audio() { return model->perform.audio_state; }

};

using Labels = std::vector<std::string>;

// Each row gives a route's listen, mode and clock, followed by the knobs and blocks expected on
// the main panel and on the two fine-tune pages.
TEST_F(Tray, ControlsByListenAndResponse) {
  const struct {
    double listen;
    double mode;
    double clock;
    bool per_line;
    Labels response;
    AudioTray::ClockBlock block;
    bool tabs;
    Labels tune_response;
    bool analysis;
    Labels tune_input;
    bool channel;
    bool auto_key;
  } cases[] = {
      // Classic Level: Smooth; Gate alone on RESPONSE, the analysis choice alone on INPUT.
      {0, 0, 0, false, {"Smooth"}, AudioTray::ClockBlock::None, true, {"Gate"}, true, {}, false, false},
      {0, 1, 0, false, {"Release"}, AudioTray::ClockBlock::None, true, {"Attack", "Hold", "Gate"}, true, {"Gain"},
       true, true},
      {5, 1, 0, false, {"Freq", "Release"}, AudioTray::ClockBlock::None, true, {"Attack", "Hold", "Gate"}, true,
       {"Gain", "Width"}, true, true},
      {5, 0, 0, false, {"Freq", "Smooth"}, AudioTray::ClockBlock::None, true, {"Gate"}, true, {}, false, false},
      // Hits answer live whatever the analysis says, and have a channel only.
      {6, 0, 0, false, {"Sensitivity", "Release"}, AudioTray::ClockBlock::None, true, {"Attack", "Hold", "Gate"},
       false, {}, true, false},
      {7, 0, 0, false, {"Release"}, AudioTray::ClockBlock::Auto, false, {"Attack", "Hold", "Phase"}, false, {}, false,
       false},
      {7, 0, 1, false, {"Tempo", "Release"}, AudioTray::ClockBlock::Tap, false, {"Attack", "Hold", "Phase"}, false, {},
       false, false},
      {7, 0, 2, true, {"Release"}, AudioTray::ClockBlock::Midi, false, {"Attack", "Hold", "Phase", "Span"}, false, {},
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "listen " << c.listen << " mode " << c.mode << " clock " << c.clock);
    // Listen and mode are written anew here and the clock just below, so no row inherits a setting
    // from the one before.
    const Slot slot = sound_route(c.listen, c.mode);
    set(1, false, "TempoSource", c.clock);
    const AudioTray tray = audio_tray(slot, c.per_line, {}, {});
    EXPECT_EQ(labels(tray.response), c.response);
    EXPECT_EQ(tray.clock_block, c.block);
    // Two clock choices are offered with listen 7 whichever clock is in use, and none with the
    // other listens.
    EXPECT_EQ(tray.clock_choices.size(), c.listen == 7 ? 2u : 0u);
    EXPECT_EQ(tray.tabs, c.tabs);
    EXPECT_EQ(labels(tray.tune_response), c.tune_response);
    EXPECT_EQ(tray.analysis.has_value(), c.analysis);
    EXPECT_EQ(labels(tray.tune_input), c.tune_input);
    EXPECT_EQ(tray.channel.has_value(), c.channel);
    EXPECT_EQ(tray.auto_sensitivity.has_value(), c.auto_key);
    // Rows with mode 1 or with clock 1 or 2 pass here too, so those choices do not count as
    // changed fine tuning.
    EXPECT_FALSE(tray.changed) << "every setting at its default";
  }
}

TEST_F(Tray, KnobReadouts) {
  // Mode 1 puts Release first on the response panel and Gate third on its fine-tune page, which is
  // what the indexes 0 and 2 below rely on.
  const Slot slot = sound_route(0, 1);
  set(1, false, "Release", 0.15);
  set(1, false, "Gate", 0.25);
  const AudioTray tray = audio_tray(slot, false, {}, {});
  EXPECT_EQ(tray.response[0].value_text, "150 ms");
  EXPECT_EQ(tray.response[0].field, "Release");
  EXPECT_EQ(tray.tune_response[2].value_text, "25 %");
  EXPECT_EQ(tray.tune_response[2].hint.body, slot.descriptor("Gate")->hint);
  // Without this check the comparison above would also pass if both hints were empty.
  EXPECT_FALSE(tray.tune_response[2].hint.body.empty());
  set(1, false, "AudioMode", 0);
  set(1, false, "Smooth", 1);
  // Back in mode 0 the first knob is Smooth, and a stored 1 reads as 500 ms, so this field is not
  // simply a time in seconds.
  EXPECT_EQ(audio_tray(slot, false, {}, {}).response[0].value_text, "500 ms");
}

// The knob turns in log10 of the frequency, so 1000 Hz sits at position 3, while its text changes
// to kHz from 1000 Hz up.
TEST_F(Tray, FrequencyKnob) {
  const Slot slot = sound_route(5);
  const struct {
    double freq;
    const char* text;
    const char* unit;
    double factor;
    double position;
  } cases[] = {
      {999, "999 Hz", "Hz", 1, std::log10(999.0)},
      {1000, "1.0 kHz", "kHz", 0.001, 3},
      {8000, "8.0 kHz", "kHz", 0.001, std::log10(8000.0)},
      {10, "10 Hz", "Hz", 1, std::log10(20.0)},  // below 20 Hz: at the bottom stop
  };
  for (const auto& c : cases) {
    set(1, false, "Freq", c.freq);
    const SmallKnob knob = rack::frequency_knob(slot);
    EXPECT_EQ(knob.value_text, c.text);
    EXPECT_EQ(knob.unit, c.unit);
    // The factor leads from the stored Hz to the unit shown: 8000 times 0.001 is 8 kHz.
    EXPECT_DOUBLE_EQ(knob.entry_unit_factor, c.factor);
    EXPECT_NEAR(knob.position, c.position, 1e-12) << c.freq;
    // With 10 Hz stored, only the position stops at log10(20); the value offered for typing stays
    // 10.
    EXPECT_DOUBLE_EQ(knob.entry_value, c.freq) << "the stored value is shown unchanged";
  }
  const SmallKnob knob = rack::frequency_knob(slot);
  EXPECT_NEAR(knob.knob_scale.stored(knob.reset_position), 100, 1e-9) << "a double-click returns to 100 Hz";
  // The ends are the logarithms of 20 Hz and 16000 Hz.
  EXPECT_NEAR(knob.knob_range.minimum, 1.30103, 1e-5);
  EXPECT_NEAR(knob.knob_range.maximum, 4.20412, 1e-5);
}

// The Rate field is read here as a time in seconds. It is shown between 0.05 and 8, so a stored 20
// reads "8.0 s" and a stored 0.02 reads "0.05 s".
TEST_F(Tray, SpanKnobClampsWhatItShows) {
  const Slot slot = sound_route(0);
  const struct {
    double rate;
    const char* text;
  } cases[] = {{20, "8.0 s"}, {0.02, "0.05 s"}, {0.5, "0.50 s"}, {2.5, "2.5 s"}};
  for (const auto& c : cases) {
    set(1, false, "Rate", c.rate);
    const SmallKnob knob = rack::span_knob(slot);
    EXPECT_EQ(knob.value_text, c.text);
    EXPECT_EQ(knob.field, "Rate");
    EXPECT_EQ(knob.label, "Span");
    // Both bounds matter for the first two rows, whose stored values lie outside the knob's range.
    EXPECT_GE(knob.position, knob.knob_range.minimum);
    EXPECT_LE(knob.position, knob.knob_range.maximum);
    EXPECT_DOUBLE_EQ(slot.value("Rate"), c.rate) << "showing changes nothing stored";
  }
  // Converting the reset position back through the scale gives half a second.
  EXPECT_NEAR(rack::span_knob(slot).knob_scale.stored(rack::span_knob(slot).reset_position), 0.5, 1e-12);
}

// A changed setting lights the lamp only if this route shows it. Bandwidth 2 counts for listen 5
// but not for listen 0, and Rate 2 counts only with per_line.
TEST_F(Tray, FineTuneLampFollowsTheShownSettings) {
  const struct {
    double listen;
    double mode;
    const char* field;
    double value;
    bool per_line;
    bool changed;
  } cases[] = {
      {0, 0, "Gate", 0.1, false, true},
      {0, 0, "Attack", 0.2, false, false},  // a Classic route shows no attack
      {0, 1, "Auto", 1, false, false},  // Auto's default is on
      {0, 1, "Auto", 0, false, true},
      {0, 1, "Gain", 3, false, true},
      {0, 1, "Bandwidth", 2, false, false},
      {5, 1, "Bandwidth", 2, false, true},
      {6, 0, "Channel", 1, false, true},
      {6, 0, "Gain", 3, false, false},
      {7, 0, "Phase", 0.25, false, true},
      {7, 0, "Gate", 0.5, false, false},
      {0, 0, "Rate", 2, false, false},
      {0, 0, "Rate", 2, true, true},
      {0, 0, "Rate", 0.5, true, false},
  };
  for (const auto& c : cases) {
    // Each row changes one field and puts its default back at the end of the loop, since a
    // leftover value could light the lamp in a later row.
    const Slot slot = sound_route(c.listen, c.mode);
    set(1, false, c.field, c.value);
    EXPECT_EQ(fine_tune_changed(slot, c.per_line), c.changed)
        << "listen " << c.listen << " mode " << c.mode << " " << c.field << " " << c.value;
    set(1, false, c.field, slot.descriptor(c.field)->default_value);
  }
}

TEST_F(Tray, StatusLine) {
  const auto tone = StatusLine::Tone{};
  const struct {
    const char* source;
    // As the rows use them: left level, right level, tempo in BPM, certainty of the beat, and a
    // last number that is 0 while no input has arrived.
    std::array<double, 5> analysis;
    double listen;
    double mode;
    // Channel 1 looks at the left level, 2 at the right and 0 at both, so a left level of 0.999 is
    // no clip on channel 2.
    double channel;
    // Gain is in decibels: 6 dB takes 0.5 to about 0.998, which passes, and 6.1 dB takes it to
    // about 1.009, which clips.
    double gain;
    // Clock 0 needs a certainty of at least 0.3 before it names a tempo: 0.29 is still listening.
    // Clocks 1 and 2 give their texts even with the source off.
    double clock;
    // A quiet route leaves the line empty even when a tempo is known.
    bool quiet;
    const char* text;
    // Text and tone are decided separately: with no input and a gain of 6.1 dB the text still
    // waits for input, but the tone is already a warning.
    StatusLine::Tone tone;
  } cases[] = {
      {"input", {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, false, "WAITING FOR INPUT", StatusLine::Tone::Quiet},
      {"input", {0.999, 0, 0, 0, 1}, 0, 1, 1, 0, 0, false, "INPUT CLIP", StatusLine::Tone::Warning},
      {"input", {0.999, 0, 0, 0, 1}, 0, 1, 2, 0, 0, false, "", tone},  // the right channel is fine
      {"input", {0.2, 0.999, 0, 0, 1}, 0, 1, 0, 0, 0, false, "INPUT CLIP", StatusLine::Tone::Warning},
      {"input", {0.5, 0, 0, 0, 1}, 0, 1, 0, 6, 0, false, "", tone},  // 0.998
      {"input", {0.5, 0, 0, 0, 1}, 0, 1, 0, 6.1, 0, false, "GAIN CLIP", StatusLine::Tone::Warning},
      {"input", {0.5, 0, 0, 0, 0}, 0, 1, 0, 6.1, 0, false, "WAITING FOR INPUT", StatusLine::Tone::Warning},
      {"movie", {0.5, 0.5, 128, 0.29, 1}, 7, 0, 0, 0, 0, false, "LISTENING FOR A STEADY BEAT",
       StatusLine::Tone::Tempo},
      {"movie", {0.5, 0.5, 128, 0.3, 1}, 7, 0, 0, 0, 0, false, "128.0 BPM \u00b7 AUTO", StatusLine::Tone::Tempo},
      {"movie", {0.5, 0.5, 128, 0.3, 1}, 7, 0, 0, 0, 0, true, "", tone},
      {"off", {0, 0, 0, 0, 0}, 7, 0, 0, 0, 1, false, "120.0 BPM \u00b7 MANUAL", StatusLine::Tone::Tempo},
      {"off", {0, 0, 0, 0, 0}, 7, 0, 0, 0, 2, false, "WAITING FOR MIDI CLOCK", StatusLine::Tone::Tempo},
      {"movie", {0.5, 0.5, 128, 0.9, 1}, 1, 0, 0, 0, 0, false, "", tone},
  };
  for (const auto& c : cases) {
    const Slot slot = sound_route(c.listen, c.mode);
    // Source, analysis and the settings below are all rewritten for each row, so no defaults need
    // restoring here.
    model->state.session.audio_source = c.source;
    audio().analysis = c.analysis;
    set(1, false, "Channel", c.channel);
    set(1, false, "Gain", c.gain);
    set(1, false, "TempoSource", c.clock);
    const StatusLine line = status_line(slot, c.quiet);
    EXPECT_EQ(line.text, c.text) << c.source << " listen " << c.listen << " gain " << c.gain;
    EXPECT_EQ(line.tone, c.tone) << c.text;
  }
}

// A route on the MIDI clock does not depend on the sound, so a source that is off gives no quiet
// reason and the status line can say what it waits for.
TEST_F(Tray, MidiClockIsNeverQuiet) {
  const Slot slot = sound_route(7);
  set(1, false, "TempoSource", 2);
  model->state.session.audio_source = "off";
  const AudioTray tray = audio_tray(slot, false, {}, {});
  EXPECT_FALSE(tray.quiet);
  EXPECT_EQ(tray.status.text, "WAITING FOR MIDI CLOCK");
  set(1, false, "TempoSource", 0);
  // With clock 0 the beat comes from the sound again, and the same closed source is now the reason
  // for the quiet.
  EXPECT_EQ(audio_tray(slot, false, {}, {}).quiet, "NO SOUND");
}

// A setting is stored as a number even when it is a choice: 2.9 selects index 2, "Half".
TEST_F(Tray, ChoiceOverTheDescriptorsOptions) {
  const Slot slot = sound_route(7);
  set(1, false, "Division", 2.9);
  const SettingChoice pulse = setting_choice(slot, "Division", "Pulse");
  EXPECT_EQ(pulse.selected, 2u) << "truncated, not rounded";
  EXPECT_EQ(pulse.options, (std::vector<std::string>{"2 Bars", "Bar", "Half", "Beat", "Eighth", "Sixteenth"}));
  EXPECT_EQ(pulse.tip, slot.descriptor("Division")->hint);
  // A field without a descriptor gives an empty choice instead of failing.
  const SettingChoice none = setting_choice(slot, "Nonsense", "Nonsense");
  EXPECT_TRUE(none.options.empty());
  EXPECT_EQ(none.tip, "Nonsense");
}

// The state is kept by slot and scope together, and fine_tune returns null until one of the two
// calls below has created it.
TEST_F(Tray, FineTuneStatePerRouteAndScope) {
  EXPECT_EQ(drawer->fine_tune({1, false}), nullptr);
  choose_tuning_tab(*drawer, 1, false, 1);
  // An ASSERT, because the lines after it dereference the pointer.
  ASSERT_NE(drawer->fine_tune({1, false}), nullptr);
  EXPECT_TRUE(drawer->fine_tune({1, false})->open) << "a tab opens a route without a state";
  EXPECT_EQ(drawer->fine_tune({1, false})->tab, 1u);
  // Choosing the page that is already shown leaves it selected.
  choose_tuning_tab(*drawer, 1, false, 1);
  EXPECT_EQ(drawer->fine_tune({1, false})->tab, 1u);

  // The same slot with global set has no state yet; the toggle creates one that is open on the
  // first page.
  toggle_fine_tune(*drawer, 1, true);
  EXPECT_TRUE(drawer->fine_tune({1, true})->open);
  EXPECT_EQ(drawer->fine_tune({1, true})->tab, 0u) << "the kept route has its own page";
  toggle_fine_tune(*drawer, 1, false);
  EXPECT_FALSE(drawer->fine_tune({1, false})->open);
  EXPECT_EQ(drawer->fine_tune({1, false})->tab, 1u) << "closing keeps the page";
  // Opening, closing and changing pages stay in the drawer, so the port has recorded no writes.
  EXPECT_TRUE(port->log.empty()) << "nothing reaches the model";
}

TEST_F(Tray, TapTempoWritesTempoThenPhase) {
  sound_route(7, 0, true);
  // The host's clock places the beat, while the last argument of tap_tempo is the time of the tap,
  // from which the tempo is measured.
  host->clock = 10.25;
  tap_tempo(*drawer, 1, true, 0);
  EXPECT_TRUE(port->log.empty()) << "the first tap writes nothing";
  tap_tempo(*drawer, 1, true, 0.5);
  // Taps 0.5 s apart make 60 / 0.5 = 120 BPM. At 10.25 s that is 20.5 beats, so a phase of -0.5
  // puts a beat on the tap. Each write names its scope first, which makes four entries.
  EXPECT_EQ(port->log, (std::vector<std::string>{"scope 1", "set 1 BPM 120", "scope 1", "set 1 Phase -0.5"}));
  // The route is global, so the tempo must arrive among the global values.
  EXPECT_DOUBLE_EQ(model->state.global_values[ov_model::index(find("mod2BPM"))], 120);

  port->log.clear();
  // Only 0.1 s after the last tap, which would mean 600 BPM, so the tap is ignored.
  tap_tempo(*drawer, 1, true, 0.6);
  EXPECT_TRUE(port->log.empty()) << "a bounce";
  host->failures["clock_seconds"] = {ov_host::HostErrorKind::Internal, "no clock"};
  tap_tempo(*drawer, 1, true, 1.0);
  // The tempo needs only the tap times, so a failing host clock does not stop either write.
  EXPECT_EQ(port->log.size(), 4u);
  EXPECT_EQ(model->state.global_values[ov_model::index(find("mod2Phase"))], 0) << "no clock: the beat starts at 0";
}

}  // namespace
}  // namespace ov_views::shell::modulation
