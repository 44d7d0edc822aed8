// The reports over a real model and a fake host: status, setting
// descriptions, look summaries, sound, outputs, queue and modulators.
#include "ov_mcp/controller/reports.h"

#include "ov_mcp/controller/readers.h"
#include "ov_model/model/model.h"
#include "tool_fixture.h"

namespace ov_mcp::testing {
namespace {

using ov_host::core::ParamId;

// Keeps the order in which the object yields its keys, so a comparison with a list written in
// alphabetical order checks the order as well as which keys are there.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

class ReportTest : public ToolTest {
 protected:
  // Takes the report through canonical text and back, so the tests see the values that text
  // carries. A failed report records its error and gives a null Json, and the test runs on instead
  // of stopping here.
  Json report(const controller::Report& built) {
    EXPECT_TRUE(built) << (built ? "" : built.error());
    return built ? Json::parse(ov_canonical_json::to_text(*built)) : Json();
  }
  // Writes the number straight into the model's values, without a tool or an intent, so no range
  // check happens here: maskType can hold 2.4. The key has to exist, because the looked-up id is
  // dereferenced unchecked.
  void set(std::string_view key, double value) { model->values[ov_model::index(*ParamId::from_key(key))] = value; }
};

TEST_F(ReportTest, StatusOfAFreshStart) {
  const Json status = json(Tool::get_status);
  // The exact list also proves what is absent at the start: playback, last_message and the export
  // fields only join when there is something to tell. source_b is different, as it stays in the
  // answer with a null value.
  EXPECT_EQ(keys_of(status),
            (std::vector<std::string>{"audio", "can_redo", "can_undo", "changed_from_look",
                                      "live_render_dropped_frames", "look", "look_modified", "macros", "modulators",
                                      "outputs", "queued_renders", "source", "source_b", "ui_mode"}));
  EXPECT_EQ(status["look"], model->looks[model->look_index].name);
  EXPECT_EQ(status["look_modified"], false);
  EXPECT_EQ(status["changed_from_look"], Json::array());
  EXPECT_EQ(status["source"].dump(), R"({"kind":"none"})");
  EXPECT_EQ(status["source_b"], nullptr);
  EXPECT_EQ(status["ui_mode"], "simple");
  EXPECT_EQ(status["macros"].size(), 11u);
  EXPECT_EQ(keys_of(status["macros"][0]), (std::vector<std::string>{"amount", "hint", "key", "label"}));
  EXPECT_EQ(status["macros"][0]["amount"], 0);
}

TEST_F(ReportTest, StatusFollowsTheModel) {
  model->media_path = "/clips/a.mov";
  model->media = {ov_host::MediaKind::Movie, 64, 48, false, 2, 25, 1};
  // In the order given, the numbers come back as seconds 1.5, duration 2 and fps 25, with the
  // first flag as playing.
  model->transport = ov_host::TransportState{1.5, 2, 25, true, false};
  // The second source is reported by file name alone (key.png), while the main source keeps its
  // whole path.
  model->state.source_b_path = "/clips/key.png";
  // More digits than the answer carries; the written text is searched for the shortened 0.333333
  // further down.
  model->macros[2] = 0.333333333;
  model->services.export_running = true;
  model->services.export_progress = 0.25;
  model->status.status = "Saved shot";
  model->state.layout.insert_or_assign(ov_prefs::Key::uiMode, ov_prefs::PrefValue::of_string(""));
  screen_host->recording.dropped_frames = 3;
  // Three jobs, of which the first keeps its default state. That one and the rendering one count
  // as queued, the completed one does not, which gives 2.
  model->services.render_queue.jobs.resize(3);
  model->services.render_queue.jobs[1].state = ov_model::render_queue::JobState::Rendering;
  model->services.render_queue.jobs[2].state = ov_model::render_queue::JobState::Completed;
  set("bloom", model->looks[model->look_index].values[ov_model::index(ParamId::bloom)] + 0.01);
  set("degaussAt", 5);  // a fired trigger is no change of the look

  const Json status = json(Tool::get_status);
  EXPECT_EQ(status["source"].dump(), R"({"file":"/clips/a.mov","kind":"video","size":[64,48]})");
  EXPECT_EQ(status["source_b"], "key.png");
  EXPECT_EQ(status["playback"].dump(), R"({"duration":2,"fps":25,"playing":true,"seconds":1.5})");
  EXPECT_EQ(status["export_progress"], 0.25);
  EXPECT_EQ(status["last_message"], "Saved shot");
  EXPECT_FALSE(status.contains("export_failed"));
  EXPECT_EQ(status["ui_mode"], "");
  EXPECT_EQ(status["live_render_dropped_frames"], 3);
  EXPECT_EQ(status["queued_renders"], 2);
  EXPECT_EQ(status["changed_from_look"], Json::array({"bloom"}));
  EXPECT_EQ(status["look_modified"], true);
  // The running flag goes off before the failure is read: progress belongs to a running export,
  // the failure text to one that has stopped.
  model->services.export_running = false;
  model->services.export_presentation.failure = "Render failed: Couldn't read the movie.";
  const Json failed = json(Tool::get_status);
  EXPECT_FALSE(failed.contains("export_progress"));
  EXPECT_EQ(failed["export_failed"], "Render failed: Couldn't read the movie.");
  EXPECT_FALSE(failed.contains("export_detail"));
  // The detail line depends on this flag and not on success, for the failure set above is still in
  // place when it appears.
  model->services.export_presentation.drawn_smaller = true;
  EXPECT_EQ(json(Tool::get_status)["export_detail"], "Rendered at lower detail to save memory");
  // Looks at the raw text, because the number of digits and the spacing around the colon are gone
  // once the answer is parsed.
  const std::string written = first_text(run(Tool::get_status));
  EXPECT_NE(written.find("\"amount\" : 0.333333,"), std::string::npos);

  // The movie path set earlier is still there, so this also shows that a live source takes the
  // place of the file in the report.
  screen_host->live.live = true;
  screen_host->live.source_a = ov_host::LiveSource{ov_host::LiveKind::Camera, "c1", "Desk Cam", ""};
  screen_host->live.source_b = ov_host::LiveSource{ov_host::LiveKind::Window, "w1", "Notes", ""};
  // With the second path cleared, source_b has to come from the live window, and is given by its
  // name, Notes.
  model->state.source_b_path.reset();
  const Json live = json(Tool::get_status);
  EXPECT_EQ(live["source"]["kind"], "live");
  EXPECT_EQ(live["source"]["live"], "Desk Cam");
  EXPECT_EQ(live["source_b"], "Notes");
}

TEST_F(ReportTest, ChangesBelowAMillionthDoNotCount) {
  // A copy, not a reference, so it remains the fixed point that both comparisons measure from. The
  // first offset, 0.0000005, is half of a millionth and is ignored; the second, 0.01, is far above
  // it and is listed.
  const auto stored = model->looks[model->look_index].values;
  set("bloom", stored[ov_model::index(ParamId::bloom)] + 0.0000005);
  EXPECT_TRUE(controller::changed(*model, stored).empty());
  set("bloom", stored[ov_model::index(ParamId::bloom)] + 0.01);
  EXPECT_EQ(controller::changed(*model, stored), std::vector<std::string>{"bloom"});
}

TEST_F(ReportTest, StatusFailsOnlyOnTheHostAndStandsWithoutMidi) {
  // Leaves the MIDI side out altogether. The clock then reads null, and the rest of the status has
  // to come through as usual.
  with_midi = false;
  const Json status = json(Tool::get_status);
  EXPECT_EQ(status["audio"]["midi_clock"], nullptr);
  EXPECT_TRUE(status.contains("outputs"));

  // One host call fails at a time. Its message must reach the caller unchanged, as an error in
  // place of a partial status.
  for (const char* failing : {"live_state", "audio_state", "output_state", "recording_state"}) {
    screen_host->failures[failing] = {ov_host::HostErrorKind::Unavailable, std::string(failing) + " failed"};
    EXPECT_EQ(run(Tool::get_status), Outcome::error(std::string(failing) + " failed"));
    // Without this the earlier failures would pile up, and the next pass could get the message of
    // the wrong call.
    screen_host->failures.clear();
  }
}

TEST_F(ReportTest, SettingDescriptions) {
  auto describe = [&](std::string_view key) { return report(controller::describe(*model, *ParamId::from_key(key))); };
  set("flatScreen", 1);
  // The stored number is 1, but a bool setting is described as true and carries neither options
  // nor a range.
  const Json flat = describe("flatScreen");
  EXPECT_EQ(flat["value"], true);
  EXPECT_EQ(flat["type"], "bool");
  EXPECT_FALSE(flat.contains("options") || flat.contains("min"));

  set("maskType", 2.4);
  // A choice is stored as a number and described by its label: 2.4 resolves to index 2, counted
  // from zero, which is Slot Mask among the four options.
  const Json mask = describe("maskType");
  EXPECT_EQ(mask["value"], "Slot Mask");
  EXPECT_EQ(mask["options"].size(), 4u);
  EXPECT_EQ(mask["type"], "choice");

  const Json bloom = describe("bloom");
  EXPECT_EQ(bloom["min"], 0);
  EXPECT_EQ(bloom["max"], 6);
  EXPECT_EQ(bloom["type"], "number");

  set("degaussAt", -1);
  // A time of -1 means the trigger has no firing to show, so the value is null instead of a
  // number.
  const Json degauss = describe("degaussAt");
  EXPECT_EQ(degauss["value"], nullptr);
  EXPECT_EQ(degauss["type"], "trigger");
  EXPECT_TRUE(degauss["about"].get<std::string>().ends_with(" Fire it with fire_trigger."));

  // The flag is set by hand, so the description can be tested without arranging the settings that
  // would cause it. "active" is only written when it is false; clearing the flag removes the key.
  model->inactive[ov_model::index(ParamId::bloomRadius)] = 1;
  const Json inactive = describe("bloomRadius");
  EXPECT_EQ(inactive["active"], false);
  EXPECT_TRUE(inactive.contains("needs"));
  model->inactive[ov_model::index(ParamId::bloomRadius)] = 0;
  EXPECT_FALSE(describe("bloomRadius").contains("active"));

  // Modulators 2 and 5 aim at bloom.
  const auto& destinations = model->core->schema().modulation_destination_keys;
  // A modulator stores its target as a position in this list, so the position of bloom is looked
  // up instead of being written as a number that would break when the list changes.
  const auto at = std::find(destinations.begin(), destinations.end(), "bloom") - destinations.begin();
  set("mod2Target", static_cast<double>(at));
  set("mod5Target", static_cast<double>(at));
  // Slots are numbered from 1, as in the setting keys. The next check uses a key that begins with
  // the same letters, so a match on part of a key would show up.
  EXPECT_EQ(describe("bloom")["modulated_by"], Json::array({2, 5}));
  EXPECT_FALSE(describe("blooming").contains("modulated_by"));
}

TEST_F(ReportTest, LookSummariesAndKinds) {
  ov_model::looks::Look look;
  look.name = "Clean Slate";
  look.category = "Utility";
  look.family = "Broadcast";
  EXPECT_EQ(report(controller::look_summary(look)).dump(),
            R"({"category":"Utility","family":"Broadcast","kind":"utility","name":"Clean Slate","summary":""})");
  // The name is still Clean Slate, which gave "utility" a moment ago, so a user's look counts as
  // saved before its name is considered.
  look.is_user = true;
  look.variant = "Late";
  look.uses = {"music"};
  const Json saved = report(controller::look_summary(look));
  EXPECT_EQ(saved["kind"], "saved");
  EXPECT_EQ(saved["saved_by_user"], true);
  EXPECT_EQ(saved["family"], "Broadcast / Late");
  EXPECT_EQ(saved["uses"], Json::array({"music"}));
  look.is_user = false;
  // The category is still Utility here, yet the kind becomes creative: the category alone does not
  // make a look a utility.
  look.name = "clean slate";
  look.family.clear();
  EXPECT_EQ(controller::look_kind(look), std::string("creative"));
  look.emulation_order = 3;
  EXPECT_EQ(controller::look_kind(look), std::string("emulation"));
  // The variant "Late" is still set, but without a family there is nothing to attach it to, and
  // the whole key is left out.
  EXPECT_FALSE(report(controller::look_summary(look)).contains("family"));
}

TEST_F(ReportTest, SoundReportBySource) {
  // Builds a new executor for each call, so every report reads the fake host as the test has just
  // left it.
  auto audio = [&] {
    ov_mcp::bridge::UiExecutor executor(*ui, with_midi ? &midi : nullptr);
    return report(controller::audio_status(executor));
  };
  midi.shown = {{{"Pulse", -7}, {"Beat", 12}}, 120.04, -7, true};
  screen_host->audio.source = ov_host::AudioSource::Off;
  screen_host->audio.analysis = {0.5, 0.25, 128, 0.9, 1};
  const Json off = audio();
  // With sound off only these four keys appear; soundtrack, input and song each come with the
  // source they belong to.
  EXPECT_EQ(keys_of(off), (std::vector<std::string>{"analysis", "midi_clock", "now", "source"}));
  EXPECT_EQ(
      off["midi_clock"].dump(),
      R"({"bpm":120.04,"running":true,"selected_source_id":-7,"sources":[{"id":-7,"name":"Pulse"},{"id":12,"name":"Beat"}]})");
  EXPECT_EQ(off["analysis"]["receiving_frames"], true);

  screen_host->audio.source = ov_host::AudioSource::Movie;
  screen_host->audio.movie_analyzing = true;
  EXPECT_EQ(audio()["soundtrack"], "analyzing");
  screen_host->audio.movie_analyzing = false;
  EXPECT_EQ(audio()["soundtrack"], "none");

  screen_host->audio.source = ov_host::AudioSource::Input;
  screen_host->devices = {{"USB Mic", "usb-1"}};
  // A device that is no longer in the list is reported as System Input, not as an error or by its
  // raw id.
  screen_host->audio.device_uid = "gone";
  EXPECT_EQ(audio()["input"], "System Input");
  screen_host->audio.device_uid = "usb-1";
  EXPECT_EQ(audio()["input"], "USB Mic");

  screen_host->audio.source = ov_host::AudioSource::File;
  screen_host->audio.song.path = "/music/song.wav";
  screen_host->audio.song.duration = 180;
  // The out point of 0 stands for the end of the song, so the report gives the duration, 180. The
  // start may be negative: -2 is passed on as it is.
  screen_host->audio.song.placement = {10, 0, -2, true};
  const Json file = audio();
  EXPECT_EQ(
      file["song"].dump(),
      R"({"duration":180,"file":"/music/song.wav","in_render":true,"in_seconds":10,"out_seconds":180,"starts_at":-2})");
  EXPECT_EQ(file["file_ready"], false);
  // Without a file the song entry stays, with a null path, so a reader can rely on the object
  // being there.
  screen_host->audio.song.path.reset();
  EXPECT_EQ(audio()["song"]["file"], nullptr);
}

TEST_F(ReportTest, OutputsReport) {
  // An id that reads as a whole number is reported as a number, such as -12. The others stay text:
  // letters, a sign without digits, and twenty nines, which do not fit in 64 bits.
  screen_host->screen_list = {
      {"-12", "Left", true}, {"abc", "Projector", false}, {"+", "Odd", false}, {"99999999999999999999", "Huge", false}};
  screen_host->capabilities = {{ov_host::OutputKind::Ndi, true}};
  screen_host->output.ndi = {"Stage", std::nullopt, 2, true, true};
  screen_host->output.display.enabled = true;
  // This id matches none of the listed screens, and the status line then speaks of "a display"
  // without naming one.
  screen_host->output.display.active_screen_id = "7";
  screen_host->output.display.fit = ov_host::OutputFit::Stretch;
  screen_host->output.height = 720;
  const Json outputs = report(controller::outputs_status(*model));
  EXPECT_EQ(
      outputs["display"]["screens"].dump(),
      R"([{"id":-12,"name":"Left","this_one":true},{"id":"abc","name":"Projector","this_one":false},)"
      R"({"id":"+","name":"Odd","this_one":false},{"id":"99999999999999999999","name":"Huge","this_one":false}])");
  EXPECT_EQ(outputs["display"]["status"], "Showing on a display");
  EXPECT_EQ(outputs["display"]["fit"], "stretch");
  EXPECT_EQ(outputs["ndi"].dump(),
            R"({"available":true,"name":"Stage","on":true,"receivers":2,"status":"Sending to 2 · on air"})");
  EXPECT_EQ(outputs["output_height"], 720);
  EXPECT_EQ(outputs["syphon"].dump(), R"({"on":false,"receiving":false})");

  screen_host->capabilities.clear();
  screen_host->output.ndi.enabled = false;
  EXPECT_EQ(report(controller::outputs_status(*model))["ndi"]["status"], "NDI Runtime not installed");
  // A host that cannot list its screens fails the whole report; there is no answer with the
  // display part left out.
  screen_host->failures["screens"] = {ov_host::HostErrorKind::Unavailable, "no screens"};
  EXPECT_EQ(controller::outputs_status(*model).error(), "no screens");
}

TEST_F(ReportTest, QueueReport) {
  EXPECT_EQ(report(controller::queue_status(*model)).dump(), R"({"jobs":[],"paused":false,"waiting_reason":""})");
  auto& queue = model->services.render_queue;
  queue.paused = true;
  queue.waiting = "Paused";
  queue.jobs.resize(1);
  auto& job = queue.jobs[0];
  // Given in lower case and reported in upper case, so the text of an id should not be compared
  // with its input letter by letter. The literal has to be valid, as the parse result is
  // dereferenced unchecked.
  job.id = *ov_model::session::Id::parse("0e6f1c2a-5b3d-4c8e-9a71-2f4b6d8e0a13");
  job.source = "/in.mov";
  job.destination = "/out.mov";
  job.look = "VHS";
  // All seven digits come back, unlike the modulator rates, which are shortened to six.
  job.progress = 0.1234567;
  job.state = ov_model::render_queue::JobState::Failed;
  job.message = "disk full";
  EXPECT_EQ(
      report(controller::queue_status(*model)).dump(),
      R"({"jobs":[{"destination":"/out.mov","error":"disk full","id":"0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13",)"
      R"("look":"VHS","progress":0.1234567,"source":"/in.mov","state":"failed"}],"paused":true,"waiting_reason":"Paused"})");
}

TEST_F(ReportTest, ModulatorListing) {
  // Untouched modulators are left out, so the starting answer is an empty array and not a row per
  // slot.
  EXPECT_EQ(report(controller::modulators(*model)), Json::array());
  set("mod1Depth", 0.5);
  set("mod1Rate", 0.123456789);
  set("mod3Target", 0);
  set("mod3Depth", -0.25);
  set("mod3Line", 1);
  set("mod3Scroll", 2);
  set("mod3Rate", 1234567);
  const Json listed = report(controller::modulators(*model));
  // Stops the test here when the count is off, because the lines below index both entries. Slot 1
  // is listed although it has no target.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].dump(),
            R"({"depth":0.5,"per_line":false,"rate_hz":0.123457,"slot":1,"target":null,"wave":"Sine"})");
  EXPECT_EQ(listed[1]["per_line"], true);
  EXPECT_EQ(listed[1]["scroll"], 2);
  // Six significant digits, not six decimals: 1234567 becomes 1234570, and 0.123456789 became
  // 0.123457 above.
  EXPECT_EQ(listed[1]["rate_hz"], 1234570.0);

  set("mod1Shape", 6);
  // Only one reading, for slot 1. Shape 6 follows the sound, so the rate gives way to the
  // listening fields and the current reading.
  screen_host->audio.raw_slots = {0.75};
  const Json audio = report(controller::modulators(*model))[0];
  EXPECT_FALSE(audio.contains("rate_hz"));
  for (const char* key : {"listen", "freq_hz", "smooth", "gate", "reading_now", "mod1AudioMode", "mod1Gain",
                          "mod1Phase", "mod1Division", "mod1TempoSource"})
    EXPECT_TRUE(audio.contains(key)) << key;
  EXPECT_EQ(audio["listen"], "Level");
  EXPECT_EQ(audio["reading_now"], 0.75);
  // The exact size catches a field that is added or lost without being named in the list above.
  EXPECT_EQ(audio.size(), 23u);
  set("mod3Shape", 6);
  EXPECT_EQ(report(controller::modulators(*model))[1]["reading_now"], 0);  // no reading for slot 3
  screen_host->failures["audio_state"] = {ov_host::HostErrorKind::Unavailable, "no sound"};
  EXPECT_EQ(controller::modulators(*model).error(), "no sound");
}

}  // namespace
}  // namespace ov_mcp::testing
