// The launch run over a real model behind the model host, with the model's
// fake engine host and the interface's fake clock: immediate intents, the
// live run's stages and each way it ends.
#include "ov_app/windowed/source_launch.h"

#include <QWidget>

#include <fstream>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"

namespace ov_app::source_launch {
namespace {

using namespace std::chrono_literals;
using ov_host::LiveKind;
using ov_host::LiveSource;
using ov_host::OutputKind;

// Builds the engine's recorder state: on and not finishing while it records, off and finishing
// while the file is written, both off once done or failed. The seconds keep their default, so
// assigning a new state also drops the time set by `recorded`.
ov_host::RecordingState recording(bool on, bool finishing, std::optional<std::string> error = std::nullopt) {
  ov_host::RecordingState state;
  state.recording = on;
  state.finishing = finishing;
  state.error = std::move(error);
  return state;
}

// Reports a parse error as a test failure and goes on with default options, since a fatal
// assertion cannot be used in a function that returns a value. The error is read only when the
// check fails.
LaunchOptions parse(std::vector<std::string> args) {
  auto parsed = LaunchOptions::parse(args);
  EXPECT_TRUE(parsed) << parsed.error();
  return parsed ? *parsed : LaunchOptions{};
}

// Drives a launch by hand: tests change the fake host's state or send its events, move the clock
// with `run_for`, and read the outcome from the stage, `failures` and `quits`.
class LaunchRun : public ov_views::model_host::testing::ModelHostTest {
 public:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
  }
  void TearDown() override {
    // The run works on the model host, so it goes before the base class takes the host down.
    run.reset();
    ModelHostTest::TearDown();
  }

  // Starts a run in place of the previous one, which is destroyed only once the new one has been
  // made. `run` is null when the arguments ask for no live input.
  void launch(std::vector<std::string> args) {
    run = start(*model_host, parse(std::move(args)),
                Ending{[this](const std::string& message) { failures.push_back(message); }, [this] { ++quits; }});
  }
  // The engine reports the main picture's state.
  void live_now(double width) {
    // Sets both the state the host can be asked for and the event that announces it, so the two
    // agree. The height follows at 4:3: a width of 64 gives 48.
    host->live.live = true;
    host->live.width = width;
    host->live.height = width * 0.75;
    host->event_sender->send(ov_host::HostEvent{host->live});
  }
  // The window shows a picture.
  void frame_shown() { host->event_sender->send(ov_host::HostEvent{ov_host::event::FrameTimed{5}}); }
  // Displays and windows arrive as an event, whereas the tests list cameras and shared frames by
  // setting `host->sources`.
  void screens(std::vector<LiveSource> sources) {
    host->event_sender->send(ov_host::HostEvent{ov_host::ScreenSourcesEvent{std::move(sources), std::nullopt}});
  }
  // The sources started, in order. A start in another slot fails the test but is still listed, so
  // later counts stay true.
  std::vector<LiveSource> started() const {
    std::vector<LiveSource> found;
    for (const auto& [slot, source] : host->live_starts) {
      EXPECT_EQ(slot, 0u) << "the main picture";
      found.push_back(source);
    }
    return found;
  }

  std::unique_ptr<LiveRun> run;
  std::vector<std::string> failures;
  int quits = 0;
};

TEST_F(LaunchRun, OutputsComeOnInTheirOwnOrderAfterTheSavedOnesAreRestored) {
  // The flags are typed in an order different from the expected one, so the check below shows that
  // the order is fixed and not taken from the command line.
  launch({"--ndi", "Studio", "--camera-out", "--display-out", "2", "--syphon", "--source-b", "/tmp/b.png"});
  EXPECT_EQ(run, nullptr) << "no live input asked for";
  ASSERT_EQ(host->configured.size(), 8u) << "the four saved outputs, then the four asked for";
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(host->configured[i].enabled) << "nothing saved is on";
  // The last four configurations are the ones asked for; the four before them restore the saved
  // outputs, all off here.
  const std::vector<ov_host::OutputConfig> ours(host->configured.end() - 4, host->configured.end());
  const std::vector<OutputKind> kinds{OutputKind::FrameShare, OutputKind::Display, OutputKind::Ndi,
                                      OutputKind::VirtualCamera};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ours[i].kind, kinds[i]) << i;
    EXPECT_TRUE(ours[i].enabled) << i;
  }
  // The arguments must land on their own outputs: the screen on the display, second in order, and
  // the name on the NDI output, third.
  EXPECT_EQ(ours[1].screen_id, "2");
  EXPECT_EQ(ours[2].ndi_name, "Studio");
  EXPECT_NE(std::find(host->loaded.begin(), host->loaded.end(), std::filesystem::path("/tmp/b.png")),
            host->loaded.end());
}

TEST_F(LaunchRun, AnNdiOutputWithoutTheRuntimeSaysSo) {
  for (const bool available : {false, true}) {
    // Set before the launch, because the message is printed during it: the capture ends as soon as
    // `launch` returns.
    host->output_capability_list = {{OutputKind::Ndi, available}};
    ::testing::internal::CaptureStderr();
    launch({"--ndi", "Stage"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), available ? "" : "orvelune: ndi: NDI Runtime not installed\n");
  }
}

TEST_F(LaunchRun, TheLiveInputIsTheFirstSourceOfItsKindWhoseNameHoldsTheFilter) {
  // Kind, then name, then list order decide. "camera" passes over the shared frame and takes Desk
  // before Cam. "window:Editor" rejects "Terminal", whose id and last field alone hold the word,
  // and "My Editor", which is a display, then takes "Code EDITOR", as case does not matter.
  // "syphon:res" finds "Resolume".
  const struct {
    std::string live;
    std::vector<LiveSource> cameras;
    std::vector<LiveSource> screens;
    LiveSource expected;
  } cases[] = {
      {"camera",
       {{LiveKind::FrameShare, "s", "Share", ""}, {LiveKind::Camera, "c1", "Desk", ""}, {LiveKind::Camera, "c2", "Cam", ""}},
       {},
       {LiveKind::Camera, "c1", "Desk", ""}},
      {"window:Editor",
       {},
       {{LiveKind::Window, "editor-1", "Terminal", "Editor"}, {LiveKind::Display, "d", "My Editor", ""},
        {LiveKind::Window, "w2", "Code EDITOR \u2014 main.cpp", ""}},
       {LiveKind::Window, "w2", "Code EDITOR \u2014 main.cpp", ""}},
      {"syphon:res",
       {{LiveKind::FrameShare, "f1", "Other", ""}, {LiveKind::FrameShare, "f2", "Resolume", ""}},
       {},
       {LiveKind::FrameShare, "f2", "Resolume", ""}},
  };
  for (const auto& c : cases) {
    // The cases share one host, so the earlier case's starts and sources are cleared before the
    // next launch; otherwise its input would be found at once.
    host->live_starts.clear();
    host->sources.clear();
    launch({"--live", c.live});
    ASSERT_NE(run, nullptr);
    run_for(1s);
    EXPECT_TRUE(started().empty()) << c.live << ": nothing is listed yet";
    // The sources appear a second after the launch, so the run must keep looking and not settle
    // for the first empty list.
    host->sources = c.cameras;
    if (!c.screens.empty()) screens(c.screens);
    run_for(150ms);
    EXPECT_EQ(started(), std::vector<LiveSource>{c.expected}) << c.live;
    EXPECT_EQ(run->stage(), Stage::Ended) << "without a recording the input stays on";
    run_for(1s);
    // The input is started once: later looks at the same list must not start it again.
    EXPECT_EQ(started().size(), 1u);
  }
  // The message is built only on failure, when the list is not empty, so `front()` has an element
  // to give.
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(LaunchRun, OneLimitCoversTheSearchAndTheFirstFrame) {
  // The checks fall at 29.9 s and 30.1 s, either side of a 30 second limit. In the last case the
  // display turns up at 29 s and the run still fails at 30, now for want of a frame: finding the
  // source does not restart the limit.
  const struct {
    std::vector<std::string> args;
    std::function<void(LaunchRun&)> at_29s;
    std::string failure;
  } cases[] = {
      // In the words typed, whatever the host calls the kind.
      {{"--live", "camera:Desk"}, [](LaunchRun&) {}, "no live source 'camera:Desk'"},
      {{"--live", "syphon:Studio"}, [](LaunchRun&) {}, "no live source 'syphon:Studio'"},
      {{"--live", "display", "--record-live", "/tmp/never.mov"},
       [](LaunchRun& t) { t.screens({{LiveKind::Display, "0", "Main", ""}}); }, "live source did not produce a frame"},
  };
  for (const auto& c : cases) {
    failures.clear();
    launch(c.args);
    run_for(29s);
    // Runs late in the search on purpose, with just a second of the limit left.
    c.at_29s(*this);
    run_for(900ms);
    EXPECT_TRUE(failures.empty()) << failures.front();
    run_for(200ms);
    EXPECT_EQ(failures, std::vector<std::string>{c.failure});
    EXPECT_EQ(host->count("start_recording"), 0u);
  }
}

// Adds what the recording tests share: one camera listed from the start, so the search ends at its
// first look, and a movie path in the test's folder.
class LaunchRecording : public LaunchRun {
 public:
  void SetUp() override {
    LaunchRun::SetUp();
    host->sources = {{LiveKind::Camera, "c1", "Desk", ""}};
    path = folder / "take.mov";
  }
  // Starts the run, lets the source deliver its first frame and the window
  // show it.
  void record(std::vector<std::string> extra = {}) {
    // Tests call this more than once; a picture still live from the previous run would count as
    // the new source's first frame.
    host->live = {};
    std::vector<std::string> args{"--live", "camera", "--record-live", path.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    launch(args);
    run_for(200ms);
    ASSERT_EQ(run->stage(), Stage::WaitingForFrame);
    // Set before the start, since the test and not a recorder supplies the state the run will read
    // after it.
    host->recording = recording(true, false);
    // Kept to compare with, because the host's count goes on growing when one test records several
    // times.
    const auto started = host->count("start_recording");
    live_now(64);
    run_for(200ms);
    // Not while the window is still coming up.
    ASSERT_EQ(run->stage(), Stage::WaitingForFrame);
    ASSERT_EQ(host->count("start_recording"), started);
    // Recording needs both the source's frame and the window's picture of it; this second one lets
    // it begin. A failed assertion above leaves just this helper, so tests check the stage again
    // afterwards.
    frame_shown();
    run_for(200ms);
  }
  // The recorder's clock: seconds since its first frame, then the last
  // frame's time once stopped.
  void recorded(double seconds) { host->recording.seconds = seconds; }
  std::filesystem::path path;
};

TEST_F(LaunchRecording, RecordsFourSecondsByDefaultThenQuitsThroughTheShutDown) {
  record();
  ASSERT_EQ(run->stage(), Stage::Recording) << (failures.empty() ? "" : failures.front());
  EXPECT_EQ(host->count("start_recording"), 1u);
  // The fake host lists the recording's target among its loaded paths.
  EXPECT_EQ(host->loaded.back(), path);
  // Four seconds of frames, however late the first came.
  run_for(5s);
  // Five seconds have passed on the clock with no stop, so the length is measured by the
  // recorder's seconds: 3.9 goes on, 4.0 stops.
  recorded(3.9);
  run_for(200ms);
  EXPECT_EQ(host->count("stop_recording"), 0u);
  recorded(4.0);
  run_for(200ms);
  EXPECT_EQ(host->count("stop_recording"), 1u);
  EXPECT_EQ(run->stage(), Stage::Stopping);
  host->recording = recording(false, true);  // finishing the file
  run_for(2s);
  EXPECT_EQ(quits, 0);
  // Neither recording nor finishing, and no error: the file is complete.
  host->recording = {};
  // The last frame's time may fall a little short of the four seconds asked; 3.95 still finishes
  // the run.
  recorded(3.95);
  run_for(200ms);
  EXPECT_EQ(run->stage(), Stage::Finished);
  EXPECT_TRUE(model_host->shut_down());
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(LaunchRecording, AnExistingFileIsLeftAloneOnceTheSourceDelivers) {
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the launch.
  std::ofstream(path) << "earlier take";
  launch({"--live", "camera", "--record-live", path.string(), "--record-seconds", "1"});
  // An existing file is no failure yet: it is looked for when the source delivers, which has not
  // happened after five seconds.
  run_for(5s);
  EXPECT_TRUE(failures.empty()) << "not before the first frame";
  host->recording.recording = true;
  live_now(64);
  run_for(200ms);
  EXPECT_EQ(failures, std::vector<std::string>{path.string() + " already exists"});
  EXPECT_EQ(host->count("start_recording"), 0u);
  // The text is read back to show that the refusal neither truncated nor replaced the file.
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier take");
}

TEST_F(LaunchRecording, ADialogUpSwallowsTheStartAndTheRunSaysSo) {
  launch({"--live", "camera", "--record-live", path.string()});
  run_for(200ms);
  QWidget dialog;
  // With the modal claim held by the dialog, the start does not reach the engine, and the run must
  // notice that and report it.
  ASSERT_TRUE(model_host->claim_modal(&dialog, ov_views::model_host::modal::Dialog{}));
  // The engine's state says recording although none was started, so the failure has to come from
  // the swallowed start and not from this flag.
  host->recording.recording = true;
  live_now(64);
  run_for(200ms);
  frame_shown();
  run_for(200ms);
  EXPECT_EQ(failures, std::vector<std::string>{"could not start live recording"});
  EXPECT_EQ(host->count("start_recording"), 0u);
}

TEST_F(LaunchRecording, TheStopEndsWithTheEnginesErrorOrAfterItsLimit) {
  // `before` is how long the run must stay quiet. An engine error ends it at once. A stuck
  // recorder gets 30 s from the stop, which falls within the 200 ms before the stage check: at
  // most 29.7 s have passed at the quiet check and at least 29.9 s at the end.
  const struct {
    ov_host::RecordingState stuck;
    std::string failure;
    std::chrono::milliseconds before;
  } cases[] = {
      {recording(false, false, "The disk is full."), "Recording failed: The disk is full.", 0ms},
      {recording(true, false), "live recording did not finish", 29500ms},
      {recording(false, true), "live recording did not finish", 29500ms},
  };
  for (const auto& c : cases) {
    failures.clear();
    record({"--record-seconds", "0.5"});
    recorded(0.5);
    run_for(200ms);
    ASSERT_EQ(run->stage(), Stage::Stopping) << ::testing::PrintToString(failures);
    // Replaces the whole state while the run is stopping, and holds it there, as a recorder that
    // no longer moves on.
    host->recording = c.stuck;
    run_for(c.before);
    // With no wait there is no quiet period to check.
    if (c.before > 0ms) {
      EXPECT_TRUE(failures.empty());
    }
    run_for(400ms);
    EXPECT_EQ(failures, std::vector<std::string>{c.failure});
    EXPECT_EQ(quits, 0);
  }
}

// A recorder whose first frame comes too late for the limit leaves a movie
// much shorter than asked: a failed run, said with what it holds.
TEST_F(LaunchRecording, AMovieMuchShorterThanAskedFailsTheRun) {
  record();
  // The recorder reaches one second and then stands still, so the four seconds asked are never
  // reached.
  recorded(1.0);
  // The run does not wait for ever on the recorder's clock: no stop by 33 s, but one by 35 s.
  run_for(33s);
  EXPECT_EQ(host->count("stop_recording"), 0u);
  run_for(2s);
  ASSERT_EQ(run->stage(), Stage::Stopping);
  // The recorder now looks cleanly finished and its seconds are gone, so the 1.00 in the message
  // is the time the run read earlier.
  host->recording = {};
  run_for(200ms);
  EXPECT_EQ(failures, std::vector<std::string>{"Recording failed: the movie holds 1.00 s of the 4.00 s asked"});
  EXPECT_EQ(quits, 0);
}

// The window never shows the live picture: the run ends a limit after the
// source's first frame, however late that came, without recording.
TEST_F(LaunchRecording, AWindowThatNeverShowsTheSourceEndsTheRun) {
  launch({"--live", "camera", "--record-live", path.string()});
  // Most of the search limit is used up before the first frame, to show that the next wait does
  // not inherit it.
  run_for(20s);
  live_now(64);
  // By now 49 s have passed since the launch but 29 since the frame, so there is no failure yet;
  // two more seconds pass the limit. No `frame_shown` is sent.
  run_for(29s);
  EXPECT_TRUE(failures.empty()) << failures.front();
  run_for(2s);
  EXPECT_EQ(failures, std::vector<std::string>{"the window did not show the live source"});
  EXPECT_EQ(host->count("start_recording"), 0u);
}

// A software device compiles each kernel as a picture first needs it: while
// the engine makes kernels or finishes compiling them the run waits on, each
// limit counting from the last of them, and a run that gives up while one
// still compiles says so.
TEST_F(LaunchRecording, EachLimitCountsFromTheLastKernelBuilt) {
  // `reach` brings a new run to the wait named in `stage`, and `failure` is what that wait says
  // when its limit passes.
  const struct {
    const char* stage;
    std::function<void()> reach;
    std::string failure;
  } cases[] = {
      {"the source's first frame",
       [this] {
         launch({"--live", "camera", "--record-live", path.string()});
         run_for(200ms);
       },
       "live source did not produce a frame"},
      {"the window's picture of it",
       [this] {
         launch({"--live", "camera", "--record-live", path.string()});
         run_for(200ms);
         live_now(64);
         run_for(200ms);
       },
       "the window did not show the live source"},
      {"the movie's finishing",
       [this] {
         record({"--record-seconds", "0.5"});
         // Half a second is the length asked, so the run stops here and the next state has it
         // waiting for the file.
         recorded(0.5);
         run_for(200ms);
         host->recording = recording(false, true);
       },
       "live recording did not finish"},
  };
  for (const auto& c : cases) {
    for (const bool compiling : {false, true}) {
      SCOPED_TRACE(std::string(c.stage) + (compiling ? ", a kernel compiling" : ""));
      failures.clear();
      // Six passes share this host, three waits each with and without a kernel compiling, so the
      // state of the one before is cleared before the next run starts.
      host->live = {};
      host->recording = {};
      host->kernels = {};
      c.reach();
      // Sixty seconds pass, twice the limit, but each gap between kernels is 20 s and the limit
      // starts over at each one.
      for (int i = 0; i < 3; ++i) {
        run_for(20s);
        ++host->kernels.made;
      }
      // A kernel that stays in compilation does not hold the limit off: it changes the message,
      // not the time.
      host->kernels.building = compiling ? 1 : 0;
      // Counted from the last kernel: quiet at 29 s, failed by 31 s.
      run_for(29s);
      EXPECT_TRUE(failures.empty()) << failures.front();
      run_for(2s);
      EXPECT_EQ(failures, std::vector<std::string>{c.failure + (compiling ? ": the engine was still building kernels" : "")});
      EXPECT_EQ(quits, 0);
    }
  }
}

// On a busy machine the interface thread can be held for seconds at a time
// (laying out the window, drawing it): that time is not the source's, and a
// limit counts only the run's own waiting.
TEST_F(LaunchRecording, TimeTheInterfaceThreadSpentElsewhereIsNotWaited) {
  launch({"--live", "camera", "--record-live", path.string()});
  run_for(200ms);
  // A minute passes on the clock, but 900 ms of each second are held. The run itself waits about 6
  // s, well within its limit.
  for (int i = 0; i < 60; ++i) {
    scheduler->hold(900ms);
    run_for(100ms);
  }
  EXPECT_TRUE(failures.empty()) << failures.front();
  // Undisturbed time counts in full, so with what was waited before, the 30 seconds are now passed
  // and the usual failure comes.
  run_for(31s);
  EXPECT_EQ(failures, std::vector<std::string>{"live source did not produce a frame"});
}

}  // namespace
}  // namespace ov_app::source_launch
