// Live inputs, outputs and recording as the host reports them, and the
// sources intents, checked against the calls the host receives.
#include "model_fixture.h"

namespace ov_model::testing {
namespace {

namespace sources_intent = intent::sources;
using prefs::Key;
using ov_host::LiveKind;
using ov_host::LiveSource;
using ov_host::LiveState;

// Plays the host's reports and the user's sources intents against one model and checks the change
// bits returned by dispatch, the calls and settings recorded by the host, and the stored
// preferences. event() brings in what the host says and sources() what the user asks for. The
// model keeps the last live report in sources.live and compares the next one with it, so order
// matters: a source has to be reported live before an orientation is remembered for it or a
// recording can start.
const LiveSource kCamera{LiveKind::Camera, "cam-1", "Desk camera", "USB"};
// Differs from kCamera only in id and name, so switching between them shows that another source of
// the same kind counts as a new input.
const LiveSource kOtherCamera{LiveKind::Camera, "cam-2", "Room camera", "USB"};

// Preferences and host can be filled before make(), as the tests of the saved orientation and of
// the camera do.
class SourcesTest : public ModelTest {
 protected:
  Changes event(ov_host::HostEvent e) { return model->dispatch(intent::EngineEvent{std::move(e)}); }
  template <class T>
  Changes sources(T i) {
    // Naming the alternative by T leaves no room for a conversion to pick a different one.
    return model->dispatch(intent::Sources{SourceIntent(std::in_place_type<T>, std::move(i))});
  }
  // Fills in source A alone. Tests that need a source B or a reason for ending add it to the
  // result.
  static LiveState live_on(const LiveSource& source) {
    LiveState s;
    s.source_a = source;
    s.live = true;
    return s;
  }
};

TEST_F(SourcesTest, OutputsAreRestoredFromThePreferencesInOrder) {
  struct Case {
    std::optional<std::int64_t> height;
    std::uint32_t told;
  };
  // 10000 is cut to the upper limit of 4096, -5 is raised to 0, and with no stored height the host
  // is told 1080.
  for (const Case& c : {Case{10000, 4096}, Case{-5, 0}, Case{std::nullopt, 1080}}) {
    // Replaces the whole map in each pass. The height from the pass before would otherwise remain
    // and the third case would not see a missing one.
    prefs->values = {{Key::displayOut, pv(true)}, {Key::displayOutFit, pv(std::int64_t{3})},
                     {Key::displayOutScreen, pv(std::int64_t{12})}, {Key::ndiName, pv("Stage")},
                     {Key::cameraOut, pv(true)}, {Key::cameraOutFit, pv(std::int64_t{2})}};
    if (c.height) prefs->values.insert_or_assign(Key::outputHeight, pv(*c.height));
    make();
    // Forgets whatever make() configured; together with the position taken below, only the work of
    // RestoreOutputs is compared.
    host->configured.clear();
    const std::size_t from = host->calls.size();
    EXPECT_EQ(sources(sources_intent::RestoreOutputs{}), changes::SERVICES | changes::MEDIA);
    EXPECT_EQ(host->output_height, c.told);
    // The height reaches the host before the four outputs are configured, and the state is read
    // back last.
    EXPECT_EQ(host->calls_since(from),
              (std::vector<std::string>{"set_output_height", "configure_output", "configure_output", "configure_output",
                                        "configure_output", "output_state"}));
    using K = ov_host::OutputKind;
    // Outputs without a stored switch are configured as off and not left out, and NDI gets its
    // name even so. The screen number 12 becomes the text "12", and a stored fit of 2 is Stretch.
    const std::vector<ov_host::OutputConfig> expected{
        {"", "", false, ov_host::OutputFit::Fit, K::FrameShare},
        {"12", "", true, ov_host::OutputFit::Fit, K::Display},  // a fit of 3 is not a fit
        {"", "Stage", false, ov_host::OutputFit::Fit, K::Ndi},
        {"", "", true, ov_host::OutputFit::Stretch, K::VirtualCamera}};
    EXPECT_EQ(host->configured, expected);
  }
}

TEST_F(SourcesTest, ANewLiveInputResetsThePictureSourceOnce) {
  // The number holds two switches as bits. 3 turns both on, and the orientation {false, true} is
  // stored as 2 in LiveSourceListsAndOrientation, so the first switch counts 1 and the second 2.
  prefs->values = {{Key::liveOrientation, prefs::PrefValue::of_integer_map({{"cam-1", 3}})}};
  make();
  // Traces of a loaded movie, which the new live input has to clear.
  model->media_path = "/clips/a.mov";
  model->media.kind = ov_host::MediaKind::Movie;
  model->transport = ov_host::TransportState{};
  const std::uint64_t generation = model->pass_serial;

  // The mask picks out the two bits of interest, as the report may set others too.
  EXPECT_EQ(event(live_on(kCamera)) & (changes::SERVICES | changes::MEDIA), changes::SERVICES | changes::MEDIA);
  EXPECT_FALSE(model->media_path || model->transport);
  EXPECT_EQ(model->media.kind, ov_host::MediaKind::None);
  EXPECT_EQ(model->pass_serial, generation + 1);
  EXPECT_TRUE(model->perform.live);
  EXPECT_EQ(host->orientation, std::pair(true, true));
  EXPECT_TRUE(model->sources.live.flip && model->sources.live.mirror);

  // The same report again changes nothing; a new reading only updates it.
  EXPECT_EQ(event(model->sources.live), 0u);
  // Copied from the model and not built anew: the kept state now has flip and mirror set, so the
  // latency is the only difference.
  LiveState busier = model->sources.live;
  busier.latency_samples = 9;
  // A marker. A second reset of the picture source would remove it.
  model->media_path = "/kept";
  EXPECT_EQ(event(busier), changes::SERVICES | changes::MEDIA);
  EXPECT_EQ(model->media_path, "/kept");

  // Another camera is a new input; it has no saved orientation.
  event(live_on(kOtherCamera));
  EXPECT_FALSE(model->media_path);
  // The first camera's switches must not carry over to one without an entry, so the host is told
  // that both are off.
  EXPECT_EQ(host->orientation, std::pair(false, false));
}

TEST_F(SourcesTest, AStoppingLiveInputEndsItsRecordingBeforeTheIdleCard) {
  make();
  event(live_on(kCamera));
  ov_host::RecordingState recording;
  recording.recording = true;
  event(recording);
  // Keeps the source and changes only what an ending changes, so the model sees the same input
  // stop.
  LiveState ended = model->sources.live;
  ended.live = false;
  ended.ended = "The camera was disconnected.";
  // Looks only at calls made from here on, so an idle card shown earlier cannot satisfy the order.
  const std::size_t from = host->calls.size();
  event(ended);
  const auto calls = host->calls_since(from);
  const auto stop = std::find(calls.begin(), calls.end(), "stop_recording");
  const auto idle = std::find(calls.begin(), calls.end(), "show_idle");
  // Both calls must be present before their positions are compared, since the end position would
  // also count as later.
  ASSERT_TRUE(stop != calls.end() && idle != calls.end());
  EXPECT_LT(stop, idle);
  EXPECT_EQ(host->idle, ov_host::IdleCard::resting());
  EXPECT_TRUE(model->idle_card_shown);
  EXPECT_EQ(model->status.problem, "The camera was disconnected.");
}

TEST_F(SourcesTest, ALiveSourceBTakesOverABlackKeyFill) {
  // A fill of 0 becomes 4 once source B is live; a fill of 2 stays 2, so a value already chosen is
  // not overwritten.
  for (const double fill : {0.0, 2.0}) {
    make();
    model->dispatch(intent::SetBaseParameter{find("keyFill"), fill, std::nullopt});
    model->state.source_b_path = "/clips/b.mov";
    LiveState with_b = live_on(kCamera);
    with_b.source_b = kOtherCamera;
    // The source and its flag are separate fields, and the report sets both.
    with_b.has_source_b = true;
    event(with_b);
    EXPECT_EQ(model->values[index(find("keyFill"))], fill == 0 ? 4 : 2);
    EXPECT_FALSE(model->state.source_b_path);  // the live one replaces the file
  }
}

TEST_F(SourcesTest, RecordingReportsShowEachProblemOnceAndTheSavedFile) {
  make();
  ov_host::RecordingState failing;
  failing.recording = true;
  failing.error = "disk full";
  event(failing);
  EXPECT_EQ(model->status.problem, "Recording failed: disk full");
  // With the text cleared, only a repeated announcement could bring it back when the same error is
  // reported again.
  model->status.problem.reset();
  event(failing);
  EXPECT_FALSE(model->status.problem);

  // Asks for the finished file to be shown. The report below uses the request up, so it cannot
  // apply to a later recording.
  model->sources.reveal_finished_recording = true;
  event(ov_host::RecordingState{false, false, 3, 0, "/movies/clip.mov", std::nullopt, std::nullopt});
  EXPECT_EQ(model->status.status, "Saved clip.mov");
  // The finished recording is also loaded into the host.
  EXPECT_EQ(host->loaded.back(), "/movies/clip.mov");
  EXPECT_EQ(host->count("reveal_recording"), 1u);
  EXPECT_FALSE(model->sources.reveal_finished_recording);

  event(ov_host::RecordingState{true, false, 0, 0, std::nullopt, std::nullopt, std::nullopt});
  model->sources.reveal_finished_recording = true;
  // Removes "Saved clip.mov", so that the check below sees only what the next report writes.
  model->status.status.reset();
  event(ov_host::RecordingState{});
  EXPECT_FALSE(model->status.status);  // no file, no message
  // The request is dropped even though there was no file to show; otherwise the next recording
  // would inherit it.
  EXPECT_FALSE(model->sources.reveal_finished_recording);
}

TEST_F(SourcesTest, TheSongIsAnAudioSourceOnlyOnceThereIsOne) {
  make();
  const std::size_t from = host->calls.size();
  EXPECT_EQ(sources(sources_intent::SetAudioSource{ov_host::AudioSource::File, std::nullopt}), changes::TEXTS);
  EXPECT_EQ(model->status.problem, "Load a song before using it as the sound source");
  // The refusal comes before any call to the host, and the sound source stays as it was.
  EXPECT_TRUE(host->calls_since(from).empty());
  EXPECT_EQ(model->state.session.audio_source, "movie");

  model->state.session.audio = session::Asset::create("/songs/a.wav", std::nullopt);
  const int writes = prefs->writes;
  sources(sources_intent::SetAudioSource{ov_host::AudioSource::File, std::nullopt});
  EXPECT_EQ(model->state.session.audio_source, "file");
  EXPECT_EQ(prefs->writes, writes);  // the song is not a standing choice
  EXPECT_FALSE(model->state.session_dirty);

  // A device chosen earlier. Choosing the input without naming a device has to remove it, or the
  // old one would still be stored beside the new choice.
  prefs->values.insert_or_assign(Key::audioInputUID, pv("old"));
  sources(sources_intent::SetAudioSource{ov_host::AudioSource::Input, std::nullopt});
  // Two levels of optional: the outer one tells whether the host was asked at all, the inner one
  // holds the device or nothing for the default.
  ASSERT_TRUE(host->audio_device);
  EXPECT_FALSE(*host->audio_device);  // the system's default input
  EXPECT_FALSE(prefs->values.contains(Key::audioInputUID));
  EXPECT_EQ(*prefs->values.at(Key::audioSource).get_if<std::string>(), "input");
  sources(sources_intent::SetAudioSource{ov_host::AudioSource::Input, "usb-2"});
  EXPECT_EQ(*prefs->values.at(Key::audioInputUID).get_if<std::string>(), "usb-2");
  // Choosing an input counts as a change to the session, unlike choosing the song above.
  EXPECT_TRUE(model->state.session_dirty);
}

TEST_F(SourcesTest, LiveSourceListsAndOrientation) {
  make();
  host->sources = {kCamera, {LiveKind::FrameShare, "share", "Mixer", ""}};
  model->live.screen_sources = {{LiveKind::Display, "1", "Screen", ""}};
  // The screen list is already filled, yet only the host's two sources are given. After the
  // request the same list is added, making three.
  EXPECT_EQ(model->live_sources()->size(), 2u);  // screens only once asked for
  host->screen_capture = true;
  sources(sources_intent::DiscoverLiveSources{});
  EXPECT_EQ(host->count("fetch_screen_sources"), 1u);
  EXPECT_TRUE(model->sources.screen_sources_requested);
  EXPECT_EQ(model->live_sources()->size(), 3u);

  sources(sources_intent::SetLiveOrientation{true, false});  // no live input: nothing to remember
  EXPECT_FALSE(prefs->values.contains(Key::liveOrientation));
  event(live_on(kCamera));
  sources(sources_intent::SetLiveOrientation{false, true});
  // Stored under the id of the live source, with the second switch alone giving 2.
  EXPECT_EQ(prefs->values.at(Key::liveOrientation), prefs::PrefValue::of_integer_map({{"cam-1", 2}}));

  EXPECT_EQ(sources(sources_intent::StartRecording{"/movies/take.mov"}) & changes::SERVICES, changes::SERVICES);
  EXPECT_EQ(host->count("start_recording"), 1u);
  // A default report is not live, so the same request that started a recording above now returns
  // no changes and starts nothing.
  event(LiveState{});
  EXPECT_EQ(sources(sources_intent::StartRecording{"/movies/take.mov"}), 0u);  // nothing is live
}

TEST_F(SourcesTest, OutputReportsFollowTheCameraAndTheDisplay) {
  // Must exist before the model is built; its state is changed afterwards, so the value seen below
  // was read when the output report came in.
  host->camera.emplace();
  make();
  host->camera->current = {ov_host::CameraInstallState::Kind::Installed, ""};
  ov_host::OutputState on;
  on.display.enabled = true;
  EXPECT_TRUE(event(on) & changes::SERVICES);
  EXPECT_EQ(model->services.camera_install, host->camera->current);
  // The display was on in the last report and is off in this one, so the host's word is stored as
  // the preference.
  event(ov_host::OutputState{});
  EXPECT_EQ(prefs->values.at(Key::displayOut), pv(false));
  sources(sources_intent::InstallCamera{});
  EXPECT_EQ(host->camera->calls, std::vector<std::string>{"install"});
}

}  // namespace
}  // namespace ov_model::testing
