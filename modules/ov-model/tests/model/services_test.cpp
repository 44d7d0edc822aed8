// The services group: outputs and their preferences, live-source requests,
// live inputs and recording, the agents' requests, the status texts of the
// outputs and the frame statistics.
#include <cmath>

#include "model_fixture.h"
#include "ov_model/model/output_status.h"

namespace ov_model::testing {
namespace {

namespace services_intent = intent::services;
using prefs::Key;
using ov_host::LiveKind;

// Sends an intent of the group and passes on the changes it reports; 0 means that nothing changed.
class ServicesTest : public ModelTest {
 protected:
  Changes service(ServiceIntent i) { return model->dispatch(intent::Services{std::move(i)}); }
};

// A core whose explorations are predictable: a surprise sets every number
// to its minimum, a mutation adds the seed to noise.
class ExploringCore : public EngineCore {
 public:
  ov_core::Result<Bank, CoreError> surprise(std::uint64_t) const override {
    Bank bank{};
    for (std::size_t i = 0; i < kParameterCount; ++i) bank[i] = descriptor(param_at(i)).minimum;
    return bank;
  }
  ov_core::Result<Bank, CoreError> mutate(const Bank& values, std::uint64_t seed, double) const override {
    Bank bank = values;
    bank[ParamId::noise.value()] = static_cast<double>(seed) / 100;
    return bank;
  }
};

TEST_F(ServicesTest, OutputHeightAndScreenNumbersAreKeptInRange) {
  make();
  // The limit is applied before the value is used, so the host and the stored preference agree. 0
  // below is let through as it is.
  service(services_intent::SetOutputHeight{5000});
  EXPECT_EQ(host->output_height, 4096u);
  EXPECT_EQ(prefs->values.at(Key::outputHeight), pv(std::int64_t{4096}));
  service(services_intent::SetOutputHeight{0});
  EXPECT_EQ(host->output_height, 0u);

  // The whole id must be one integer with at most one sign; anything else is stored as 0. So "12a"
  // doesn't become 12, and a number too large for 64 bits gives 0 and not the largest value.
  const struct {
    const char* id;
    std::int64_t stored;
  } cases[] = {{"+12", 12}, {"-", 0}, {"12a", 0}, {"-3", -3}, {"", 0}, {"+-1", 0}, {"99999999999999999999", 0}};
  for (const auto& c : cases) {
    service(services_intent::ConfigureOutput{{c.id, "", true, ov_host::OutputFit::Fill, ov_host::OutputKind::Display}});
    EXPECT_EQ(prefs->values.at(Key::displayOutScreen), pv(c.stored)) << c.id;
  }
  EXPECT_EQ(prefs->values.at(Key::displayOut), pv(true));
  EXPECT_EQ(prefs->values.at(Key::displayOutFit), pv(std::int64_t{1}));

  // Switching one output keeps its other settings.
  host->output.ndi.name = "Studio";
  service(services_intent::SetOutputEnabled{true, ov_host::OutputKind::Ndi});
  EXPECT_EQ(host->configured.back().ndi_name, "Studio");
  EXPECT_EQ(prefs->values.at(Key::ndiName), pv("Studio"));
  host->failures["configure_output"] = {ov_host::HostErrorKind::Unavailable, "no NDI"};
  service(services_intent::SetOutputEnabled{false, ov_host::OutputKind::Ndi});
  // Still true from the successful call before: preferences are written after the host has
  // accepted the change.
  EXPECT_EQ(prefs->values.at(Key::ndiOut), pv(true));  // nothing persisted on failure
  EXPECT_EQ(model->status.problem, "no NDI");
}

TEST_F(ServicesTest, OneScreenFetchAnswersEveryWaitingRequest) {
  make();
  host->screen_capture = true;
  host->sources = {{LiveKind::Camera, "cam", "Camera", ""}};
  auto [first, first_answer] = oneshot::channel<ov_core::Result<std::vector<ov_host::LiveSource>, HostError>>();
  auto [second, second_answer] = oneshot::channel<ov_core::Result<std::vector<ov_host::LiveSource>, HostError>>();
  service(services_intent::ListLiveSources{std::move(first)});
  service(services_intent::ListLiveSources{std::move(second)});
  // The second request joins the fetch that is already running. The camera is known by now, but
  // neither request is answered until the screens arrive.
  EXPECT_EQ(host->count("fetch_screen_sources"), 1u);
  EXPECT_FALSE(first_answer.try_take());

  model->dispatch(intent::EngineEvent{ov_host::ScreenSourcesEvent{{{LiveKind::Window, "w", "Editor", ""}}, {}}});
  for (auto* answer : {&first_answer, &second_answer}) {
    auto got = answer->try_take();
    ASSERT_TRUE(got && *got);
    // The window from the event plus the camera the host already listed.
    EXPECT_EQ((*got)->size(), 2u);
  }

  auto [third, third_answer] = oneshot::channel<ov_core::Result<std::vector<ov_host::LiveSource>, HostError>>();
  service(services_intent::ListLiveSources{std::move(third)});
  // Stopping must answer the request still open, or its caller would wait for ever.
  service(services_intent::StopServices{});
  auto cancelled = third_answer.try_take();
  ASSERT_TRUE(cancelled && !*cancelled);
  EXPECT_EQ(cancelled->error(), (HostError{ov_host::HostErrorKind::Cancelled, "Live source refresh cancelled"}));
}

TEST_F(ServicesTest, LiveInputsAndRecordingIntoTheRecordingsFolder) {
  make();
  const ov_host::LiveSource camera{LiveKind::Camera, "cam", "Camera", ""};
  model->services.export_running = true;
  EXPECT_EQ(service(services_intent::StartLive{camera, false}), 0u);  // the export owns the picture
  EXPECT_TRUE(host->live_starts.empty());
  model->services.export_running = false;

  // The fake's live state is filled in by hand, for the model to take over when the input starts.
  host->live.source_a = camera;
  host->live.live = true;
  service(services_intent::StartLive{camera, false});
  EXPECT_EQ(host->live_starts.back().first, 0u);
  EXPECT_TRUE(model->sources.live.live);
  EXPECT_TRUE(model->perform.live);

  model->services.recordings_folder = (folder / "Movies" / "Orvelune").string();
  service(services_intent::SetRecording{true});
  // Neither folder existed: starting a recording creates the whole path, then picks a numbered
  // file name.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Movies" / "Orvelune"));
  EXPECT_EQ(host->loaded.back(), folder / "Movies" / "Orvelune" / "Orvelune 1.mov");
  EXPECT_TRUE(model->sources.reveal_finished_recording);
  EXPECT_TRUE(model->perform.live_recording);

  // Set by hand so that switching off finds a recording to stop.
  host->recording.recording = true;
  service(services_intent::SetRecording{false});
  EXPECT_EQ(host->count("stop_recording"), 1u);
  EXPECT_FALSE(model->perform.live_recording);

  model->state.source_b_path = "/clips/b.mov";
  // The flag picks the second source, whose stored path must go with the live input.
  service(services_intent::StopLive{true});
  EXPECT_FALSE(model->state.source_b_path);
}

TEST_F(ServicesTest, AgentRequestsForPicturesAndNewLooks) {
  // Built by hand because make takes no core; the launch then has to be finished here too.
  auto built = build(std::make_shared<const ExploringCore>());
  ASSERT_TRUE(built);
  model = std::move(*built);
  model->dispatch(intent::FinishLaunch{});
  auto [reply, answer] = oneshot::channel<ov_core::Result<PreviewImages, HostError>>();
  service(services_intent::RenderPreview{std::move(reply), 64, 48, true});
  // The request for a comparison renders two sets: the current values, then the same picture with
  // enabled at 0.
  ASSERT_EQ(host->rendered_sets.size(), 2u);
  EXPECT_EQ(host->rendered_sets[0], model->values);
  EXPECT_EQ(host->rendered_sets[1][index(ParamId::enabled)], 0);
  auto images = answer.try_take();
  ASSERT_TRUE(images && *images);
  EXPECT_EQ((*images)->size(), 2u);

  model->dispatch(intent::SetMacro{0, 0.5, std::nullopt});
  // The seed of 25 puts noise at 25 / 100 = 0.25. The macro and the mutation are one undo step
  // each, hence two.
  service(services_intent::Explore{25, true});
  EXPECT_EQ(model->base_values[index(ParamId::noise)], 0.25);
  EXPECT_EQ(model->macros[0], 0.5);  // a mutation keeps the macros
  EXPECT_EQ(model->undo.undo_steps.size(), 2u);
  service(services_intent::Explore{1, false});
  EXPECT_EQ(model->macros, MacroAmounts{});

  // An infinite tempo is dropped before it gets to the host.
  EXPECT_EQ(service(services_intent::MidiClock{INFINITY, 1, true}), 0u);
  EXPECT_EQ(host->count("set_midi_clock"), 0u);
  service(services_intent::MidiClock{120, 4, true});
  EXPECT_EQ(host->count("set_midi_clock"), 1u);
}

TEST_F(ServicesTest, FrameStatisticsRefreshSlowlyAndShowOnlyUsefulRates) {
  make();
  // Moves the clock on first, so the second argument is the time since the frame before.
  const auto frame = [&](double gpu_time, double after) {
    clock->advance(after);
    return model->dispatch(intent::EngineEvent{ov_host::event::FrameTimed{gpu_time}});
  };
  EXPECT_EQ(frame(0.004, 0.01), changes::FRAME_STATISTICS);
  EXPECT_EQ(model->frame_timing.gpu_time, 0.004);
  EXPECT_EQ(frame(0.014, 0.1), 0u);  // too soon to show again
  EXPECT_EQ(frame(0.014, 0.2), changes::FRAME_STATISTICS);
  // A running average that takes a tenth of each new time: 0.004, then 0.0050, then 0.0059. The
  // frame that came too soon to be shown still counts towards it.
  EXPECT_NEAR(*model->frame_timing.gpu_time, 0.1 * 0.014 + 0.9 * (0.1 * 0.014 + 0.9 * 0.004), 1e-15);
  frame(NAN, 0);
  frame(-1, 0);
  // NaN and negative times leave the count at the three good frames.
  EXPECT_EQ(model->frame_timing.frames, 3u);

  // A few frames in a second and a half are too few to show a rate; many are.
  frame(0.004, 1.2);
  EXPECT_FALSE(model->frame_timing.frame_rate);
  for (int i = 0; i < 40; ++i) frame(0.004, 1.0 / 30);
  ASSERT_TRUE(model->frame_timing.frame_rate);
  EXPECT_NEAR(*model->frame_timing.frame_rate, 30, 1.5);

  // Frames about 5 a second measure a little either side of that, window
  // by window: the rate shown stays while they keep coming, and goes once
  // they stop.
  for (int i = 0; i < 40; ++i) {
    // The gaps average 0.2 seconds, though singly they make about 5.9 or 4.3 frames a second.
    frame(0.004, i % 2 ? 0.23 : 0.17);
    ASSERT_TRUE(model->frame_timing.frame_rate) << "frame " << i;
  }
  EXPECT_NEAR(*model->frame_timing.frame_rate, 5, 0.5);
  frame(0.004, 3);
  EXPECT_FALSE(model->frame_timing.frame_rate);
}

TEST(OutputStatus, OneLinePerOutput) {
  ov_host::NdiState ndi;
  // A missing runtime is reported even while the output is off. At the other end, a problem hides
  // the receivers and the on air mark.
  EXPECT_EQ(ndi_status(ndi, false), "NDI Runtime not installed");
  EXPECT_EQ(ndi_status(ndi, true), "Off");
  ndi.enabled = true;
  EXPECT_EQ(ndi_status(ndi, true), "Waiting for a receiver");
  ndi.connections = 2;
  ndi.on_program = true;
  EXPECT_EQ(ndi_status(ndi, true), "Sending to 2 \u00b7 on air");
  ndi.problem = "Name in use";
  EXPECT_EQ(ndi_status(ndi, true), "Name in use");

  using Kind = ov_host::CameraInstallState::Kind;
  ov_host::CameraState camera{true, true, false};
  // The state of the installation comes before that of the connection: the same camera reads
  // differently as it changes, and a failure shows its own message.
  EXPECT_EQ(camera_status(camera, {Kind::Installed, ""}), "Connecting\u2026");
  EXPECT_EQ(camera_status(camera, {Kind::Installing, ""}), "Installing\u2026");
  EXPECT_EQ(camera_status(camera, {Kind::Failed, "denied"}), "denied");
  camera.connected = true;
  EXPECT_EQ(camera_status(camera, {Kind::Installed, ""}), "Sending");

  const ov_host::Screen screens[] = {{"7", "Projector"}};
  ov_host::DisplayState display{"7", "7", true};
  EXPECT_EQ(display_status(display, screens), "Showing on Projector");
  // An active screen that isn't in the list is still showing, so it gets a general name; an id of
  // 0 means that no display is active.
  display.active_screen_id = "8";
  EXPECT_EQ(display_status(display, screens), "Showing on a display");
  display.active_screen_id = "0";
  EXPECT_EQ(display_status(display, screens), "Display not connected");
}

}  // namespace
}  // namespace ov_model::testing
