// The media, live source, playback, output, sound, recording, export and
// render-queue tools against a real model and a fake host.
#include <fstream>

#include "ov_model/model/model.h"
#include "tool_fixture.h"

namespace ov_mcp::testing {
namespace {

using ov_host::LiveKind;
using ov_host::LiveSource;

// The tools run directly on the test's thread here, without HTTP. Each test sets what the fake
// host will report or refuse, then checks both the answer's text and what the host was asked to
// do.
class MediaToolTest : public ToolTest {
 protected:
  // Makes a real file, since the tools check that a path exists; its single byte is no valid
  // picture or movie, and the fake host does not mind.
  std::string file(const std::string& name) {
    const auto path = folder / name;
    // The temporary stream closes at the end of the statement, so the file is written out before
    // its path is returned.
    std::ofstream(path) << "x";
    return path.string();
  }
  // A movie paused at second 1 of 4, at 25 frames a second. The step and seek numbers in the
  // playback test start from these values.
  void movie() {
    model->media = {ov_host::MediaKind::Movie, 64, 48, false, 4, 25, 1};
    model->media_path = "/clips/a.mov";
    model->transport = ov_host::TransportState{1, 4, 25, false, false};
    // The host and the model start from the same transport, so a position read from either one
    // agrees.
    screen_host->transport = model->transport;
  }
};

TEST_F(MediaToolTest, OpenMedia) {
  EXPECT_EQ(text(Tool::open_media), "Pass the absolute path of an image or movie.");
  // The answer must show the path with ~ already replaced by the home folder, which is read here
  // from the same environment.
  const char* home = std::getenv("HOME");
  EXPECT_EQ(run(Tool::open_media, Json{{"path", "~/no-such-clip.mov"}}),
            Outcome::error(std::string("No file at ") + home + "/no-such-clip.mov."));
  // What the fake host hands back for the next load: the size the model then shows comes from
  // here, not from the file.
  screen_host->media_to_load = {ov_host::MediaKind::Still, 64, 48, false, 0, 0, 2};
  EXPECT_EQ(run(Tool::open_media, Json{{"path", file("card.png")}}), Outcome::text("Opened card.png."));
  EXPECT_EQ(model->media.width, 64u);
  screen_host->failures["load_media"] = {ov_host::HostErrorKind::Unsupported, "not a picture"};
  EXPECT_EQ(run(Tool::open_media, Json{{"path", file("notes.txt")}}), Outcome::error("not a picture"));
}

TEST_F(MediaToolTest, LiveSources) {
  // The first two names both contain "cam", which lets the partial-match case below show that the
  // first one listed wins.
  screen_host->sources = {{LiveKind::Camera, "c1", "Desk Cam", "USB"},
                          {LiveKind::Camera, "c2", "Camera Two", ""},
                          {LiveKind::FrameShare, "f1", "Mixer", "frames"}};
  const Json listed = json(Tool::list_live_sources);
  // A FrameShare source is reported to agents as kind "syphon", and the keys come out in
  // alphabetical order.
  EXPECT_EQ(listed["sources"].dump(),
            R"([{"detail":"USB","kind":"camera","name":"Desk Cam"},{"detail":"","kind":"camera","name":"Camera Two"},)"
            R"({"detail":"frames","kind":"syphon","name":"Mixer"}])");
  EXPECT_EQ(listed["note"], "Screens and windows aren't listed until Orvelune has Screen Recording permission.");

  // Matching ignores case and takes part of a name: "cam" fits both cameras and starts the first,
  // while "CAMERA TWO" fits just the second.
  EXPECT_EQ(run(Tool::start_live_source, Json{{"name", "cam"}}), Outcome::text("Live: Desk Cam."));
  EXPECT_EQ(run(Tool::start_live_source, Json{{"name", "CAMERA TWO"}}), Outcome::text("Live: Camera Two."));
  // Without a name, the first source in the list is started.
  EXPECT_EQ(run(Tool::start_live_source), Outcome::text("Live: Desk Cam."));
  EXPECT_EQ(text(Tool::start_live_source, Json{{"name", "scanner"}}),
            "No live source like that. Use list_live_sources.");
  ASSERT_FALSE(screen_host->live_starts.empty());
  // The first member of the pair is the input: 0 for the main picture here, 1 when set_source_b
  // starts a source.
  EXPECT_EQ(screen_host->live_starts.back().first, 0u);
  EXPECT_EQ(run(Tool::stop_live_source), Outcome::text("Live input stopped."));
}

// Another Orvelune's stream and its own window share a name: the list tells
// them apart and every entry it gives starts its own source, while the bare
// name still takes the first listed.
TEST_F(MediaToolTest, SourcesOfTheSameNameAreListedApartAndEachCanBeStarted) {
  // The host gives the frame share first, but the list puts the camera before it, so the order
  // expected below is the tool's own.
  screen_host->sources = {{LiveKind::FrameShare, "f1", "Orvelune", "frames"}, {LiveKind::Camera, "c1", "Desk", ""}};
  model->live.include_screen_sources = true;
  // The third window is really called "Orvelune (syphon)". That label is therefore taken, and the
  // frame share has to become "Orvelune (syphon 2)".
  model->live.screen_sources = {{LiveKind::Window, "w1", "Orvelune", "deck"},
                                {LiveKind::Window, "w2", "ORVELUNE", "guide"},
                                {LiveKind::Window, "w3", "Orvelune (syphon)", ""},
                                {LiveKind::Display, "d1", "Main", ""}};
  const Json listed = json(Tool::list_live_sources);
  std::vector<std::string> names;
  for (const auto& source : listed["sources"]) names.push_back(source["name"].get<std::string>());
  // "Orvelune" and "ORVELUNE" differ only in case and count as the same name, so both windows get
  // a number, each keeping its own spelling. Names that are already unique stay as they are.
  EXPECT_EQ(names, (std::vector<std::string>{"Desk", "Orvelune (syphon 2)", "Orvelune (window 1)",
                                             "ORVELUNE (window 2)", "Orvelune (syphon)", "Main"}));
  // Each row gives the name asked for, the id that must start and the answer. The answer uses the
  // listed label, so even the bare "Orvelune" tells the agent which source it got.
  const struct {
    std::string asked;
    std::string id;
    std::string answer;
  } cases[] = {
      {"Orvelune (syphon 2)", "f1", "Live: Orvelune (syphon 2)."},
      {"orvelune (window 1)", "w1", "Live: Orvelune (window 1)."},
      {"ORVELUNE (window 2)", "w2", "Live: ORVELUNE (window 2)."},
      {"Orvelune (syphon)", "w3", "Live: Orvelune (syphon)."},
      {"Orvelune", "f1", "Live: Orvelune (syphon 2)."},
      {"main", "d1", "Live: Main."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(Tool::start_live_source, Json{{"name", c.asked}}), Outcome::text(c.answer)) << c.asked;
    ASSERT_FALSE(screen_host->live_starts.empty());
    EXPECT_EQ(screen_host->live_starts.back().second.id, c.id) << c.asked;
  }
  (void)run(Tool::set_source_b, Json{{"live_source", "Orvelune (window 2)"}});
  // Source B resolves the same labels: "Orvelune (window 2)" finds w2 whatever its case, and it
  // starts on input 1.
  EXPECT_EQ(screen_host->live_starts.back(), (std::pair<std::uint32_t, LiveSource>{1, model->live.screen_sources[1]}));
}

TEST_F(MediaToolTest, SourceB) {
  EXPECT_EQ(text(Tool::set_source_b),
            "Pass path (a file), live_source (a name from list_live_sources) or clear: true.");
  const std::string key = file("key.png");
  EXPECT_EQ(text(Tool::set_source_b, Json{{"path", key}}),
            "Source B: key.png. It shows where the keyer cuts when keyFill is \"Source B\", or cuts the picture when "
            "keyMode is \"Source B\".");
  // clear: true wins over a path given in the same call; clear: false, tried next, counts as not
  // given and the path is loaded.
  EXPECT_EQ(run(Tool::set_source_b, Json{{"clear", true}, {"path", key}}), Outcome::text("Source B cleared."));
  EXPECT_FALSE(model->state.source_b_path);
  EXPECT_EQ(text(Tool::set_source_b, Json{{"clear", false}, {"path", key}}).substr(0, 19), "Source B: key.png. ");

  // Dropping the file first makes sure that the answers below can come only from the live source.
  model->state.source_b_path.reset();
  screen_host->sources = {{LiveKind::Camera, "c1", "Desk Cam", ""}};
  // The tool reports success by what the host shows as Source B, so the fake has to show it before
  // the call.
  screen_host->live.source_b = LiveSource{LiveKind::Camera, "c1", "Desk Cam", ""};
  EXPECT_EQ(text(Tool::set_source_b, Json{{"live_source", "desk"}}).substr(0, 19), "Source B: Desk Cam.");
  EXPECT_EQ(screen_host->live_starts.back().first, 1u);
  // The same request again, but the host now shows no Source B: having asked for the start is not
  // enough, and the tool answers with an error.
  screen_host->live.source_b.reset();
  EXPECT_EQ(run(Tool::set_source_b, Json{{"live_source", "desk"}}), Outcome::error("Couldn't load Source B."));
}

TEST_F(MediaToolTest, Playback) {
  EXPECT_EQ(text(Tool::playback, Json{{"action", "play"}}), "No movie is loaded.");
  movie();
  // The action is read in any case, but seconds must be a number: the text "3" counts as missing.
  EXPECT_EQ(text(Tool::playback, Json{{"action", "Seek"}, {"seconds", "3"}}), "seek needs seconds.");
  EXPECT_EQ(text(Tool::playback, Json{{"action", "rewind"}}), "action is play, pause, seek or step.");
  const std::size_t seeks = screen_host->seeks.size();
  (void)run(Tool::playback, Json{{"action", "step"}, {"frames", -2}});
  ASSERT_GT(screen_host->seeks.size(), seeks);
  // Two frames back at 25 a second is 2 / 25 = 0.08 s, from second 1 to 0.92.
  EXPECT_NEAR(screen_host->seeks.back(), 1 - 0.08, 1e-12);  // 25 frames a second
  (void)run(Tool::playback, Json{{"action", "step"}, {"frames", 2.9}});
  // 2.9 frames are cut to 2, not rounded to 3. The step starts at 0.92, where the last seek left
  // the movie, and lands on 1.
  EXPECT_NEAR(screen_host->seeks.back(), 0.92 + 0.08, 1e-12);
  (void)run(Tool::playback, Json{{"action", "step"}});
  // Without frames the step is one frame forward: 1 / 25 = 0.04 s.
  EXPECT_NEAR(screen_host->seeks.back(), 1 + 0.04, 1e-12);
  const Json state = json(Tool::playback, Json{{"action", "SEEK"}, {"seconds", 2.5}});
  EXPECT_EQ(screen_host->seeks.back(), 2.5);
  EXPECT_EQ(state.dump(), R"({"duration":4,"playing":false,"seconds":2.5})");
  // NaN would otherwise spread into the target position. With the rate taken as 1, one frame back
  // is a whole second: 2.5 - 1 = 1.5.
  model->transport->frame_rate = std::nan("");
  (void)run(Tool::playback, Json{{"action", "step"}, {"frames", -1}});
  EXPECT_EQ(screen_host->seeks.back(), 1.5);  // a rate that is no number counts as 1
  model->transport.reset();
  EXPECT_EQ(text(Tool::playback, Json{{"action", "pause"}}), "No movie is loaded.");
}

TEST_F(MediaToolTest, ExportStillsAndMovies) {
  // Having nothing to export is reported before anything about the arguments.
  EXPECT_EQ(text(Tool::export_, Json{{"path", "/tmp/shot"}}), "Nothing to export: open media first.");
  model->media = {ov_host::MediaKind::Still, 64, 48, false, 0, 0, 1};
  // A running export is also reported ahead of the missing path, which is answered once the flag
  // is off again.
  model->services.export_running = true;
  EXPECT_EQ(text(Tool::export_), "An export is already running (see get_status).");
  model->services.export_running = false;
  EXPECT_EQ(text(Tool::export_), "Pass the absolute path to write.");
  // The file written is the one named and answered: the host judges the
  // name, as it does for the command line.
  EXPECT_EQ(run(Tool::export_, Json{{"path", "/tmp/shot"}}), Outcome::text("Saved shot."));
  // The fake host notes the paths it is asked to write in the same list as those it loads, so the
  // last entry is the export's target.
  EXPECT_EQ(screen_host->loaded.back(), std::filesystem::path("/tmp/shot"));
  (void)run(Tool::export_, Json{{"path", "/tmp/frame.PNG"}});
  EXPECT_EQ(screen_host->loaded.back(), std::filesystem::path("/tmp/frame.PNG"));
  (void)run(Tool::export_, Json{{"path", "/tmp/a.jpg"}});
  EXPECT_EQ(screen_host->loaded.back(), std::filesystem::path("/tmp/a.jpg"));
  EXPECT_EQ(run(Tool::export_, Json{{"path", "/tmp/coded.png"}, {"codec", "h264"}}),
            Outcome::error("codec is for movies: a still is written as a 16-bit PNG."));
  // The last path is still the earlier one: the refused codec never reached the host.
  EXPECT_EQ(screen_host->loaded.back(), std::filesystem::path("/tmp/a.jpg"));
  screen_host->failures["export_still"] = {ov_host::HostErrorKind::Busy, "disk full"};
  EXPECT_EQ(run(Tool::export_, Json{{"path", "/tmp/shot"}}), Outcome::error("disk full"));
  // A failure stays set until it is cleared, and would make the still exports below fail as well.
  screen_host->failures.clear();

  // Only a live source: still a PNG; a movie's name goes to the host as it
  // is, which refuses it in its own words rather than writing beside it.
  model->media = {};
  screen_host->live.live = true;
  (void)run(Tool::export_, Json{{"path", "/tmp/live"}});
  EXPECT_EQ(screen_host->loaded.back(), std::filesystem::path("/tmp/live"));
  (void)run(Tool::export_, Json{{"path", "/tmp/live.mov"}});
  EXPECT_EQ(screen_host->loaded.back(), std::filesystem::path("/tmp/live.mov"));

  movie();
  // The range includes both ends: 2.01 and -0.1 are refused, while the export further down passes
  // with exactly 2.
  EXPECT_EQ(text(Tool::export_, Json{{"path", "/tmp/out.mov"}, {"loop_blend_seconds", 2.01}}),
            "Loop options must be between 0 and 2 seconds.");
  EXPECT_EQ(text(Tool::export_, Json{{"path", "/tmp/out.mov"}, {"feedback_warmup_seconds", -0.1}}),
            "Loop options must be between 0 and 2 seconds.");
  EXPECT_EQ(text(Tool::export_, Json{{"path", "/tmp/out.mov"}, {"codec", "webm"}}),
            "codec is prores, prores4444, h264 or hevc.");
  // A codec that is not text gets the same answer as an unknown name; it is not ignored in favour
  // of the default.
  EXPECT_EQ(text(Tool::export_, Json{{"path", "/tmp/out.mov"}, {"codec", 3}}),
            "codec is prores, prores4444, h264 or hevc.");
  // export takes the codec in any case, unlike enqueue_renders, which refuses "HEVC".
  const Outcome started =
      run(Tool::export_, Json{{"path", "/tmp/out.mp4"}, {"codec", "HEVC"}, {"loop_blend_seconds", 2}});
  EXPECT_EQ(started, Outcome::text("Exporting the movie to /tmp/out.mp4. Check get_status for export_progress."));
  ASSERT_FALSE(screen_host->exports.empty());
  EXPECT_EQ(screen_host->exports.back()->request.codec, ov_host::ExportCodec::Hevc);
  // Without a codec, the one the name can hold.
  const std::pair<const char*, ov_host::ExportCodec> named[] = {
      {"/tmp/plain.mov", ov_host::ExportCodec::ProRes422HQ},
      {"/tmp/plain.MP4", ov_host::ExportCodec::H264},
      {"/tmp/plain.m4v", ov_host::ExportCodec::H264},
  };
  for (const auto& [path, codec] : named) {
    // The export started in the round before leaves this flag set, and the next call would be
    // refused as already running.
    model->services.export_running = false;
    (void)run(Tool::export_, Json{{"path", path}});
    EXPECT_EQ(screen_host->exports.back()->request.codec, codec) << path;
  }
}

TEST_F(MediaToolTest, RenderQueue) {
  const auto jobs = [](const std::string& text) { return Json::parse(text); };
  // A job with a key the tool does not know, here overwrite, is refused, though both of its paths
  // are fine.
  EXPECT_EQ(
      text(Tool::enqueue_renders, jobs(R"({"jobs":[{"source":"/a.mov","destination":"/b.mov","overwrite":true}]})")),
      "Pass jobs with absolute source and destination paths.");
  EXPECT_EQ(text(Tool::enqueue_renders, jobs(R"({"jobs":[]})")),
            "Pass jobs with absolute source and destination paths.");
  // One relative destination refuses the whole list, including the good job before it.
  EXPECT_EQ(text(Tool::enqueue_renders, jobs(R"({"jobs":[{"source":"/a.mov","destination":"/b.mov"},)"
                                             R"({"source":"/c.mov","destination":"d.mov"}]})")),
            "Every job needs absolute source and destination paths.");
  EXPECT_EQ(
      text(Tool::enqueue_renders, jobs(R"({"jobs":[{"source":"/a.mov","destination":"/b.mov"}],"codec":"HEVC"})")),
      "codec is prores, prores4444, h264 or hevc.");
  // None of the refused calls left a job behind: the list is checked in full before the queue
  // changes.
  EXPECT_TRUE(model->services.render_queue.jobs.empty());

  // The source is a real file in the fixture's folder, unlike the made-up paths in the refused
  // calls above.
  const std::string source = file("in.mov");
  const Json queued =
      json(Tool::enqueue_renders,
           Json{{"jobs", Json::array({Json{{"source", source}, {"destination", (folder / "out.mov").string()}}})},
                {"codec", "h264"}});
  ASSERT_EQ(queued["jobs"].size(), 1u) << queued.dump();
  const std::string id = queued["jobs"][0]["id"];
  // Queueing answers with the whole queue, in the same form as get_render_queue.
  EXPECT_EQ(json(Tool::get_render_queue), queued);

  // The queue's actions must be in lower case, whereas playback and record accept any case.
  EXPECT_EQ(text(Tool::control_render_queue, Json{{"action", "Pause"}}),
            "action is pause, resume, cancel or clear_finished.");
  EXPECT_EQ(json(Tool::control_render_queue, Json{{"action", "pause"}})["paused"], true);
  // Text that is no id at all and, in the next check, a well-formed id that is not in the queue
  // get the same answer.
  EXPECT_EQ(text(Tool::control_render_queue, Json{{"action", "cancel"}, {"id", "12"}}), "Unknown job id.");
  EXPECT_EQ(
      text(Tool::control_render_queue, Json{{"action", "cancel"}, {"id", "0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13"}}),
      "Unknown job id.");
  // An agent may send the id back in lower case, and it must still find its job.
  std::string lower_id = id;
  // std::tolower is defined just for values that fit an unsigned char (and EOF), hence the inner
  // cast.
  for (char& c : lower_id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(json(Tool::control_render_queue, Json{{"action", "cancel"}, {"id", lower_id}})["jobs"][0]["state"],
            "cancelled");
  EXPECT_TRUE(json(Tool::control_render_queue, Json{{"action", "clear_finished"}}).contains("waiting_reason"));
}

TEST_F(MediaToolTest, Outputs) {
  screen_host->screen_list = {{"1", "Deck Screen", true}, {"2", "Projector", false}};
  // A call without arguments still configures the three outputs with their present settings, so
  // the count grows by 3.
  const std::size_t before = screen_host->configured.size();
  const Json outputs = json(Tool::set_outputs);
  EXPECT_TRUE(outputs["outputs"].contains("display"));
  EXPECT_EQ(screen_host->configured.size(), before + 3);  // display, NDI and camera, unchanged

  (void)run(Tool::set_outputs, Json{{"output_height", 10000}});
  // Heights out of range are pulled to the nearest limit instead of being refused: 10000 becomes
  // 4096, and -5 below becomes 0.
  EXPECT_EQ(screen_host->output_height, 4096u);
  (void)run(Tool::set_outputs, Json{{"output_height", -5}});
  EXPECT_EQ(screen_host->output_height, 0u);

  (void)run(Tool::set_outputs, Json{{"display_screen", "AUTO"}, {"display_fit", "zoom"}});
  // Every successful call configures several outputs, so the newest display setting is found by
  // searching from the end.
  auto display = [&] {
    for (auto it = screen_host->configured.rbegin(); it != screen_host->configured.rend(); ++it)
      if (it->kind == ov_host::OutputKind::Display) return *it;
    return ov_host::OutputConfig{};
  };
  // "auto", in any case, is passed to the host as screen id 0.
  EXPECT_EQ(display().screen_id, "0");
  // "zoom" is no known fit: the call still goes through, and the display is on Fit.
  EXPECT_EQ(display().fit, ov_host::OutputFit::Fit);
  (void)run(Tool::set_outputs, Json{{"display_screen", "PROJ"}, {"display_fit", "Fill"}, {"display", true}});
  // Part of a screen's name is enough, in any case: "PROJ" finds Projector and passes on its id.
  EXPECT_EQ(display().screen_id, "2");
  EXPECT_EQ(display().fit, ov_host::OutputFit::Fill);
  EXPECT_TRUE(display().enabled);
  const std::size_t configured = screen_host->configured.size();
  // The screen is looked up before any output is touched. The unchanged count after this shows
  // that a wrong name leaves them all as they were.
  EXPECT_EQ(text(Tool::set_outputs, Json{{"display_screen", "TV"}}),
            "No screen matches \"TV\". Screens: Deck Screen, Projector");
  EXPECT_EQ(screen_host->configured.size(), configured);

  screen_host->output.ndi.name = "Stage";
  (void)run(Tool::set_outputs, Json{{"ndi_name", "  "}});
  // Outputs are configured in the order display, NDI, camera, so NDI is the last but one. A name
  // of spaces counts as empty and keeps the present one.
  EXPECT_EQ(screen_host->configured[screen_host->configured.size() - 2].ndi_name, "Stage");
  (void)run(Tool::set_outputs, Json{{"ndi_name", " Booth "}, {"ndi", true}});
  // A name with any text in it is passed on as written, with its outer spaces.
  EXPECT_EQ(screen_host->configured[screen_host->configured.size() - 2].ndi_name, " Booth ");
}

TEST_F(MediaToolTest, AudioSourceSongAndRecording) {
  screen_host->devices = {{"Built-in Mic", "mic"}, {"USB Interface", "usb-2"}};
  // A missing source is answered with the choices and the inputs by name. It is ordinary JSON, not
  // flagged as an error, as the next check shows.
  EXPECT_EQ(json(Tool::set_audio_source).dump(),
            R"({"error":"source is movie, input or off","inputs":["Built-in Mic","USB Interface"]})");
  EXPECT_FALSE(run(Tool::set_audio_source).is_error);
  (void)run(Tool::set_audio_source, Json{{"source", "input"}, {"device", "usb"}});
  // The outer optional tells whether a device was set at all, the inner one which: the id "usb-2"
  // here, or nothing for the system input further down.
  EXPECT_EQ(screen_host->audio_device, std::make_optional(std::optional<std::string>("usb-2")));
  EXPECT_EQ(screen_host->audio_source, ov_host::AudioSource::Input);
  (void)run(Tool::set_audio_source, Json{{"source", "Input"}});
  EXPECT_EQ(screen_host->audio_device, std::make_optional(std::optional<std::string>()));  // the system input
  EXPECT_EQ(text(Tool::set_audio_source, Json{{"source", "input"}, {"device", "tape"}}),
            "No audio input like that. Inputs: Built-in Mic, USB Interface.");
  EXPECT_EQ(text(Tool::set_audio_source, Json{{"source", "file"}, {"path", "/no/song.wav"}}),
            "Pass path: the absolute path of an audio file.");
  // Without a MIDI control the tool must still answer, with null for the clock.
  with_midi = false;
  const Json off = json(Tool::set_audio_source, Json{{"source", "off"}});
  EXPECT_EQ(off["audio"]["midi_clock"], nullptr);

  EXPECT_EQ(text(Tool::place_song, Json{{"starts_at", -2}}),
            "Load a song first: set_audio_source with source file and a path.");
  // The host now reports a loaded song, which place_song needs. Its placement starts as in 5, out
  // 20, offset 1, laid into the render.
  screen_host->audio.source = ov_host::AudioSource::File;
  screen_host->audio.song.path = "/music/song.wav";
  screen_host->audio.song.duration = 60;
  screen_host->audio.song.placement = {5, 20, 1, true};
  const Json placed = json(Tool::place_song, Json{{"starts_at", -2}});
  EXPECT_TRUE(placed["song"].contains("in_seconds"));
  // Only the start moves; the in and out points and the render flag stay.
  ASSERT_FALSE(screen_host->placements.empty());
  const auto& placement = screen_host->placements.back();
  // starts_at changes the offset from 1 to -2; a negative start is accepted. The placement's own
  // start and end are the song's in and out points.
  EXPECT_EQ(std::make_tuple(placement.start, placement.end, placement.offset, placement.in_render),
            std::make_tuple(5.0, 20.0, -2.0, true));

  screen_host->recording.recording = true;
  EXPECT_EQ(text(Tool::record, Json{{"action", "start"}}), "Already recording.");
  // Frames still on their way are written after the stop: the answer says
  // the file is not there yet, and where to hear of it.
  EXPECT_EQ(run(Tool::record, Json{{"action", "Stop"}}),
            Outcome::text("Stopping. The recording is being finished in Videos/Orvelune: get_status lists it as "
                          "last_recording once it is saved."));
  screen_host->recording.recording = false;
  EXPECT_EQ(text(Tool::record, Json{{"action", "stop"}}), "Not recording.");
  EXPECT_EQ(text(Tool::record, Json{{"action", "pause"}}), "action is start or stop.");
  // Nothing live to record: the model does not start, and the answer says why.
  EXPECT_EQ(run(Tool::record, Json{{"action", "start"}}),
            Outcome::error("Recording needs a live input: start one with start_live_source first. A movie or still is "
                           "written with export."));

  // Live: the answer speaks of the song only when one plays into the render.
  screen_host->starts_recording = true;
  model->sources.live.live = true;
  model->services.recordings_folder = folder;
  // The longer answer needs both a song file as the source and its render flag; each of the other
  // two rows lacks one of them.
  const struct {
    ov_host::AudioSource source;
    bool in_render;
    std::string answer;
  } starts[] = {
      {ov_host::AudioSource::File, true,
       "Recording. With a song in the render, it started from the top and the song is laid on when you stop."},
      {ov_host::AudioSource::File, false, "Recording."},
      {ov_host::AudioSource::Movie, true, "Recording."},
  };
  for (const auto& c : starts) {
    // Each round leaves the host recording, and the next start would be answered "Already
    // recording."
    screen_host->recording.recording = false;
    screen_host->audio.source = c.source;
    screen_host->audio.song.placement.in_render = c.in_render;
    EXPECT_EQ(run(Tool::record, Json{{"action", "start"}}), Outcome::text(c.answer)) << c.answer;
  }
}

}  // namespace
}  // namespace ov_mcp::testing
