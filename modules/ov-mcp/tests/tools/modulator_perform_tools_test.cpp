// The modulator tools and the perform tool against a real model.
#include "ov_mcp/controller/perform.h"
#include "ov_model/model/model.h"
#include "tool_fixture.h"

namespace ov_mcp::testing {
namespace {

// Gives the modulator tests two readers of the model itself, so an expectation can check what a
// tool call stored and not just what it answered.
class ModulatorToolTest : public ToolTest {
 protected:
  double value(const std::string& key) const { return model->value(key, false); }
  // Modulator targets are stored as numbers: the position of the target's key in the schema's
  // destination list. For a key that isn't in the list, find returns the end and the result is the
  // list's size, so a misspelt key doesn't fail here but in the comparison that uses it.
  double destination(std::string_view key) const {
    const auto& keys = model->core->schema().modulation_destination_keys;
    return static_cast<double>(std::find(keys.begin(), keys.end(), key) - keys.begin());
  }
};

TEST_F(ModulatorToolTest, SlotsAreChosenOrChecked) {
  // Slots count from 1, so 0 is refused just like 9. Both ends share one message.
  EXPECT_EQ(text(Tool::set_modulator, Json{{"slot", 0}}), "Slots are 1 to 8.");
  EXPECT_EQ(text(Tool::set_modulator, Json{{"slot", 9}}), "Slots are 1 to 8.");
  // A fractional slot is cut, not rounded: 2.7 means slot 2, where rounding would have picked 3.
  const Json second = json(Tool::set_modulator, Json{{"slot", 2.7}, {"target", "bloom"}});
  EXPECT_EQ(second["modulator"]["slot"], 2);
  EXPECT_EQ(second["modulator"]["target"], "bloom");
  EXPECT_EQ(value("mod2Target"), destination("bloom"));
  EXPECT_EQ(value("mod2Depth"), 0.25);   // a gentle depth for a new target
  EXPECT_EQ(value("mod2AudioMode"), 1);  // a new modulator answers live

  // Without a slot: the target's own modulator, else the first free one.
  EXPECT_EQ(json(Tool::set_modulator, Json{{"target", "bloom"}, {"depth", 0.5}})["modulator"]["slot"], 2);
  // The second call changed the depth of the modulator already aimed at bloom. The 0.25 given to a
  // new target doesn't come back when a depth is passed.
  EXPECT_EQ(value("mod2Depth"), 0.5);
  // The target may also be written as its group and label. Slot 2 is taken by bloom and slot 1
  // hasn't been touched, so the search from the front ends at 1.
  EXPECT_EQ(json(Tool::set_modulator, Json{{"target", "Glass: Bloom Size"}})["modulator"]["slot"], 1);

  // Setting a depth without a target is enough to make a slot count as in use. With slots 1 and 2
  // filled above, this loop leaves none free.
  for (int slot = 3; slot <= 8; ++slot) (void)run(Tool::set_modulator, Json{{"slot", slot}, {"depth", 0.1}});
  // The target must be one that no slot drives yet. Asking for bloom again would find slot 2 and
  // succeed even with all slots taken.
  EXPECT_EQ(text(Tool::set_modulator, Json{{"target", "blooming"}}),
            "All 8 modulators are in use. Pass a slot to reuse one, or remove one.");
}

TEST_F(ModulatorToolTest, FieldsAreWrittenInTheirOrder) {
  // One call carries nearly every field, mixing good values with two unusable ones
  // (auto_sensitivity and listen), to show that a bad field is passed over without failing the
  // call or blocking the fields around it.
  const Json set =
      json(Tool::set_modulator, Json::parse(R"({"slot":1,"target":"bloom","wave":"triangle","response":"Classic",
      "span_seconds":2,"rate_hz":4,"depth":0,"per_line":true,"auto_sensitivity":"yes","listen":"nothing"})"));
  EXPECT_EQ(value("mod1Shape"), 1);  // Triangle, its name in any case
  EXPECT_EQ(value("mod1AudioMode"), 0);
  EXPECT_EQ(value("mod1Rate"), 4);  // rate_hz is written after span_seconds
  // An explicit depth of 0 must survive. If 0 were treated as "not given", the new target would
  // end up with the default 0.25.
  EXPECT_EQ(value("mod1Depth"), 0);
  EXPECT_EQ(value("mod1Line"), 1);
  EXPECT_EQ(value("mod1Auto"), 1);  // not a boolean: left as it was
  // "nothing" matches no listen choice, so the setting still holds 0.
  EXPECT_EQ(value("mod1Audio"), 0);
  // The answer carries the choice's own label, so the "triangle" that was sent comes back as
  // "Triangle".
  EXPECT_EQ(set["modulator"]["wave"], "Triangle");
  EXPECT_EQ(set["modulator"]["per_line"], true);

  (void)run(Tool::set_modulator, Json{{"slot", 1}, {"rate_hz", 1000}, {"gain_db", -100}});
  // Out-of-range numbers are pulled to the nearest limit and not refused: 1000 becomes 240, and
  // the gain of -100 becomes -36.
  EXPECT_EQ(value("mod1Rate"), 240);  // the model holds the range
  EXPECT_EQ(value("mod1Gain"), -36);
}

TEST_F(ModulatorToolTest, TheScopeIsPutBackAfterAFailure) {
  // Global scope is switched on first because a modulator belongs to the look: the tool has to
  // leave this scope for its write and restore it afterwards, on the refused path as well as the
  // successful one.
  model->state.global_scope = true;
  EXPECT_EQ(text(Tool::set_modulator, Json{{"slot", 1}, {"target", "maskType"}}),
            "maskType can't be modulated (only number settings can).");
  EXPECT_TRUE(model->state.global_scope);
  // A name that matches no setting gets the same message as a setting that exists but isn't a
  // number.
  EXPECT_EQ(text(Tool::set_modulator, Json{{"slot", 1}, {"target", "nothing"}}),
            "nothing can't be modulated (only number settings can).");
  (void)run(Tool::set_modulator, Json{{"slot", 1}, {"target", "bloom"}});
  // Success must restore the scope too. Otherwise the next edit would land in the look although
  // global scope had been chosen.
  EXPECT_TRUE(model->state.global_scope);
  EXPECT_EQ(value("mod1Target"), destination("bloom"));  // written to the look, not the global bank
}

TEST_F(ModulatorToolTest, MidiClockSources) {
  // One clock source is on offer: its shown name, and the id 17 that a selection by name must turn
  // into.
  midi.shown.sources = {{"Pulse Clock", 17}};
  EXPECT_FALSE(run(Tool::set_modulator, Json{{"slot", 1}, {"midi_clock_source", "automatic"}}).is_error);
  EXPECT_FALSE(run(Tool::set_modulator, Json{{"slot", 1}, {"midi_clock_source", "PULSE CLOCK"}}).is_error);
  // "automatic" is passed on as id 0, and the name is found in any case. Both calls must reach the
  // service in the order they were made.
  EXPECT_EQ(midi.selections, (std::vector<std::int32_t>{0, 17}));
  // Part of a name isn't enough here, unlike the choice labels of ordinary settings, where a
  // fragment can match.
  EXPECT_EQ(text(Tool::set_modulator, Json{{"slot", 1}, {"midi_clock_source", "Pulse"}}),
            "MIDI clock source unavailable: Pulse");
  // The source is still listed, so the lookup succeeds and the refusal comes from the service
  // itself. Its text is handed to the caller unchanged.
  midi.refusal = "MIDI clock source is no longer connected.";
  EXPECT_EQ(text(Tool::set_modulator, Json{{"slot", 1}, {"midi_clock_source", "Pulse Clock"}}),
            "MIDI clock source is no longer connected.");
  // Without the service even "automatic" fails, although it needs no lookup in the source list.
  with_midi = false;
  EXPECT_EQ(text(Tool::set_modulator, Json{{"slot", 1}, {"midi_clock_source", "automatic"}}),
            "Orvelune's MIDI service isn't ready yet.");
}

TEST_F(ModulatorToolTest, RemoveModulator) {
  // A number out of range and a value of the wrong type get the same answer. The text "2" isn't
  // converted to a slot.
  EXPECT_EQ(text(Tool::remove_modulator, Json{{"slot", -1}}), "Pass the slot (1 to 8).");
  EXPECT_EQ(text(Tool::remove_modulator, Json{{"slot", "2"}}), "Pass the slot (1 to 8).");
  (void)run(Tool::set_modulator, Json{{"slot", 3}, {"depth", 0.5}});
  // The slot is cut as in set_modulator, so 3.9 removes M3. Had it been rounded, slot 4 would have
  // been cleared and the depth checked below would still be 0.5.
  EXPECT_EQ(run(Tool::remove_modulator, Json{{"slot", 3.9}}), Outcome::text("Removed M3."));
  EXPECT_EQ(value("mod3Depth"), 0);
}

// Drives the perform tool and reads the pads back from the model's session, where they are stored
// as cues.
class PerformToolTest : public ToolTest {
 protected:
  // The session may hold no cue list at all, which counts as zero pads.
  std::size_t pads() const { return model->state.session.cues ? model->state.session.cues->size() : 0; }
  void add_pads(std::size_t n) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller would go
    // on with fewer pads than it asked for.
    for (std::size_t i = 0; i < n; ++i) ASSERT_FALSE(run(Tool::perform, Json{{"action", "add_snapshot"}}).is_error);
  }
};

TEST_F(PerformToolTest, ListAndActionNames) {
  const Json listed = json(Tool::perform, Json{{"action", "List"}});
  // A session without pads is listed as an empty array, not as null.
  EXPECT_EQ(listed["pads"], Json::array());
  EXPECT_EQ(listed["clock"]["source"], "audio");
  EXPECT_EQ(listed["launch"], "bar");
  // Action names match in any case, but spaces around them aren't trimmed: "List" works and "
  // list" doesn't. A missing action gets the same list of names.
  EXPECT_EQ(text(Tool::perform, Json{{"action", " list"}}),
            "action is list, add_look, add_snapshot, launch, remove, clock or settings.");
  EXPECT_EQ(text(Tool::perform), "action is list, add_look, add_snapshot, launch, remove, clock or settings.");

  model->perform.bpm = 120.04;
  model->perform.heard_confidence = 0.456;
  const Json clock = json(Tool::perform, Json{{"action", "list"}})["clock"];
  // The tempo is rounded to one decimal and the confidence to two, so 120.04 reads 120.0 and 0.456
  // reads 0.46.
  EXPECT_EQ(clock["bpm"], 120.0);
  EXPECT_EQ(clock["confidence"], 0.46);
}

TEST_F(PerformToolTest, Clock) {
  // With neither a source nor a tempo, the call changes nothing and reports the current clock.
  EXPECT_EQ(run(Tool::perform, Json{{"action", "clock"}}), Outcome::text("Clock: 120.0 BPM, following audio."));
  // Passing a tempo makes the clock manual, even when the same call names another source.
  EXPECT_EQ(run(Tool::perform, Json{{"action", "clock"}, {"source", "MIDI"}, {"bpm", 128}}),
            Outcome::text("Clock: 128.0 BPM, following manual."));
  // The tempo is held between 30 and 300. In the next call true reads as the number 1, which is
  // then raised to 30.
  EXPECT_EQ(run(Tool::perform, Json{{"action", "clock"}, {"bpm", 500}}),
            Outcome::text("Clock: 300.0 BPM, following manual."));
  EXPECT_EQ(run(Tool::perform, Json{{"action", "clock"}, {"bpm", true}}),
            Outcome::text("Clock: 30.0 BPM, following manual."));
  // Without a tempo the named source is kept, and the 30 BPM left by the previous call stays.
  EXPECT_EQ(run(Tool::perform, Json{{"action", "clock"}, {"source", "osc"}, {"restart_bar", true}}),
            Outcome::text("Clock: 30.0 BPM, following osc."));
}

TEST_F(PerformToolTest, PadsAreAddedLaunchedAndRemoved) {
  EXPECT_EQ(run(Tool::perform, Json{{"action", "add_snapshot"}}),
            Outcome::text("Added pad 1: a snapshot of the current settings."));
  const auto aliased =
      std::find_if(model->looks.begin(), model->looks.end(), [](const auto& look) { return !look.aliases.empty(); });
  // The rest needs a look with an alias. Stopping here keeps the end iterator from being
  // dereferenced below.
  ASSERT_NE(aliased, model->looks.end());
  EXPECT_EQ(run(Tool::perform, Json{{"action", "add_look"}, {"look", aliased->aliases.front()}}),
            Outcome::text("Added pad 2: " + aliased->name + "."));
  // The pad takes the look's real name, whichever alias was used to find it.
  EXPECT_EQ(model->state.session.cues->at(1).name, aliased->name);
  EXPECT_EQ(text(Tool::perform, Json{{"action", "add_look"}, {"look", "no such look"}}),
            "No look with that name (see list_looks).");

  const auto first = model->state.session.cues->at(0).id;
  EXPECT_EQ(controller::pad(*model, nullptr), std::nullopt);
  // A pad can be given as a whole number, as its digits in text with an optional plus sign, or by
  // name.
  for (const Json& argument : {Json(1), Json("1"), Json("+1"), Json(model->state.session.cues->at(0).name)})
    EXPECT_EQ(controller::pad(*model, &argument), first) << argument;
  // Two pads exist, so 2.0 is refused for being a floating number and 3 for being past the end.
  // Text isn't trimmed, and true isn't taken as pad 1.
  for (const Json& argument : {Json(0), Json(2.0), Json(" 1"), Json(3), Json("-1"), Json(true)})
    EXPECT_EQ(controller::pad(*model, &argument), std::nullopt) << argument;

  EXPECT_EQ(text(Tool::perform, Json{{"action", "launch"}, {"pad", 7}}),
            "pad is a pad number from 1, or a pad name (see action list).");
  // Launching on the bar: queued unless the clock stands on a bar line.
  model->perform.launch = ov_model::perform_controller::Launch::Bar;
  model->perform.anchor_time = clock->now();
  // Beat 1.5 lies between bar lines, so the launch has to wait. On a bar line it would fire at
  // once and the queued answer would not appear.
  model->perform.beat_anchor = 1.5;
  EXPECT_EQ(run(Tool::perform, Json{{"action", "launch"}, {"pad", 1}}),
            Outcome::text("Pad 1 launches on the next bar boundary."));
  const Json listed = json(Tool::perform, Json{{"action", "list"}});
  // The listing counts from 0 while pad numbers count from 1, so pad 1 is entry 0.
  EXPECT_EQ(listed["pads"][0]["queued"], true);
  // "now" fires a queued pad at once, as the catalogue promises.
  EXPECT_EQ(run(Tool::perform, Json{{"action", "launch"}, {"pad", "1"}, {"now", true}}),
            Outcome::text("Launched pad 1."));
  EXPECT_EQ(json(Tool::perform, Json{{"action", "list"}})["pads"][0]["live"], true);

  EXPECT_EQ(text(Tool::perform, Json{{"action", "remove"}, {"pad", "x"}}),
            "pad is a pad number from 1, or a pad name.");
  EXPECT_EQ(run(Tool::perform, Json{{"action", "remove"}, {"pad", 2}}), Outcome::text("Removed the pad."));
  EXPECT_EQ(pads(), 1u);
}

TEST_F(PerformToolTest, NothingAddedIsAnError) {
  add_pads(1);
  auto& cues = *model->state.session.cues;
  // The remaining pads are put straight into the session, bringing it to the limit of 64 without
  // going through the tool.
  while (cues.size() < 64) {
    cues.push_back(cues.front());
    // Each copy starts with the first pad's id. Pads are looked up by id, so every copy needs one
    // of its own.
    cues.back().id = ov_model::session::Id::fresh();
    cues.back().name = "Pad " + std::to_string(cues.size());
  }
  EXPECT_EQ(run(Tool::perform, Json{{"action", "add_snapshot"}}),
            Outcome::error("Couldn't add the pad (64 pads at most, or the performance can't be edited now)."));
  EXPECT_EQ(pads(), 64u);
}

TEST_F(PerformToolTest, ALaunchTheModelIgnoredIsAnError) {
  add_pads(2);
  const auto second = model->state.session.cues->at(1).id;
  model->begin_pad_edit(model->state.session.cues->at(0).id, std::nullopt);
  // Without an edit in progress the launch below would be accepted, and the test would say nothing
  // about the refusal.
  ASSERT_TRUE(model->perform.pad_edit);
  // The model drops the launch, and the tool must report that as an error even with "now" set, not
  // claim that the pad was launched.
  EXPECT_EQ(run(Tool::perform, Json{{"action", "launch"}, {"pad", 2}, {"now", true}}),
            Outcome::error("Couldn't launch the pad while a pad is being edited or moves are being recorded."));
  EXPECT_NE(model->state.session.selected_cue_id, second);
}

TEST_F(PerformToolTest, Settings) {
  add_pads(3);
  (void)run(Tool::perform, Json{{"action", "settings"}, {"cycle", Json::array({1, 2})}});
  // The first call put pads 1 and 2 in the cycle. Counting from here isolates what the second call
  // sends.
  const std::size_t before = ui->dispatched;
  const Outcome answer = run(Tool::perform, Json{{"action", "settings"},
                                                 {"cycle", Json::array({1, 3})},
                                                 {"launch", "twobars"},
                                                 {"glide_beats", 3},
                                                 {"advance_beats", 4},
                                                 {"transition", "glide"}});
  // "twobars" isn't the exact spelling "twoBars", so the launch stays on bar while the valid
  // fields of the same call still apply. The cycle goes from pads 1 and 2 to pads 1 and 3, so pad
  // 1 needs no command.
  EXPECT_EQ(answer, Outcome::text("Launch bar, transition glide, advance every 4.0 beats (0 = manual), 2 pads in the "
                                  "cycle."));
  // The dismissal, the transition, the advance, and pads 2 and 3.
  EXPECT_EQ(ui->dispatched, before + 5);
  // 3 isn't accepted as a glide length, and the value stays at 1 without being moved to a nearby
  // one.
  EXPECT_EQ(model->perform.glide_beats, 1);
  (void)run(Tool::perform, Json{{"action", "settings"}, {"cycle", Json::array({1.0})}, {"launch", "twoBars"}});
  EXPECT_EQ(model->perform.launch, ov_model::perform_controller::Launch::TwoBars);
  EXPECT_EQ(json(Tool::perform, Json{{"action", "list"}})["pads"][0]["cycle"], true);  // [1.0] ignored whole
  // An empty list is a valid cycle and clears it, unlike [1.0], which left it alone. The
  // transition and the advance keep their earlier values.
  EXPECT_EQ(text(Tool::perform, Json{{"action", "settings"}, {"cycle", Json::array()}}),
            "Launch twoBars, transition glide, advance every 4.0 beats (0 = manual), 0 pads in the cycle.");
}

}  // namespace
}  // namespace ov_mcp::testing
