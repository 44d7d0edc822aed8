// Live recording through the renderer: the disk-space gate, the output timer
// while recording, the finishing state and its reports, the failure path,
// protected inputs, and a real movie checked with ffprobe.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "clips.h"
#include "media_files.h"
#include "orvelune/output/live_output.h"
#include "renderer_fixture.h"

namespace orvelune::preview {
namespace {

using namespace std::chrono_literals;
using testing::pumpFor;
using testing::pumpUntil;
using testing::RendererTest;
namespace files = media::test;

constexpr std::int64_t GiB = std::int64_t(1) << 30;

struct Finished {
  bool called = false;
  std::filesystem::path file;
  std::optional<Error> error;
};

class RecordingTest : public RendererTest {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp, which applies it to the options just before it creates
    // the renderer.
    adjustOptions = [this](RendererOptions& options) {
      // The process id keeps test processes running side by side from sharing one camera stream.
      options.outputs.cameraStream = "/orvelune-test-camera-" + std::to_string(getpid());
      // Reads the member at each call instead of a fixed number, so start() can change the free
      // space between recordings of one renderer.
      options.availableBytes = [this](const std::filesystem::path&) { return availableBytes; };
    };
    RendererTest::SetUp();
    if (HasFatalFailure()) return;
    // Named after the running test, so tests do not write to each other's take.mov.
    folder = files::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    destination = folder / "take.mov";
    renderer->setOutputHeight(16);
    // Both steps of a stop go into one list together with failures, so tests can check their
    // order. A stop without a file leaves its name empty, which gives "stopped" followed by two
    // spaces.
    renderer->onRecordingChanged = [this](bool stopping, const std::filesystem::path& file,
                                          const std::optional<Error>& error) {
      events.push_back(stopping ? "stopping" : "stopped " + file.filename().string() + " " +
                                                   (error ? error->message : std::string("fine")));
    };
    renderer->onRecordingFailed = [this](const Error& error) { events.push_back("failed " + error.message); };
  }

  // Sets the free space before starting, because the renderer asks for it through the option set
  // in SetUp. The message is written on success too, so an old one does not linger.
  bool start(std::int64_t available, std::string* message = nullptr) {
    availableBytes = available;
    Error error;
    const bool started = renderer->startRecordingToURL(destination, &error);
    if (message != nullptr) *message = error.message;
    return started;
  }
  // The result is shared with the completion, which may run after the caller has dropped its copy,
  // as the last line of the space test does.
  std::shared_ptr<Finished> stop() {
    auto finished = std::make_shared<Finished>();
    renderer->stopRecordingWithCompletion(
        [finished](const std::filesystem::path& file, const std::optional<Error>& error) {
          finished->called = true;
          finished->file = file;
          finished->error = error;
        });
    return finished;
  }
  // Publishes the still every tenth of a second for `seconds`.
  void record(std::chrono::milliseconds duration) {
    // Runs in real time on the steady clock, pumping between pictures so that main-queue work
    // keeps up. 1100 ms gives at most eleven rounds of 100 ms.
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
      renderer->publishOutputForce(true);
      pumpFor(100ms);
    }
  }

  std::int64_t availableBytes = 3 * GiB;
  std::filesystem::path folder;
  std::filesystem::path destination;
  std::vector<std::string> events;
};

TEST_F(RecordingTest, LittleSpaceRefusesAndSomeWarns) {
  std::string message;
  EXPECT_FALSE(start(200 << 20, &message));
  EXPECT_EQ(message, "Only 209.7 MB is free on the recording's disk. Free some space and try again.");
  EXPECT_FALSE(renderer->isRecording());
  EXPECT_FALSE(renderer->outputTimerRunning());
  // The refusal comes before anything is created at the destination.
  EXPECT_FALSE(std::filesystem::exists(destination));

  ASSERT_TRUE(start(GiB));
  EXPECT_EQ(renderer->recordingSpaceWarning(),
            "Only 1.07 GB is free on the recording's disk: that's a few minutes of ProRes at most.");
  auto nothing = stop();
  // A stop completes through the main queue, so the next recording to the same file starts only
  // after this one has ended.
  ASSERT_TRUE(pumpUntil([&] { return nothing->called; }));
  EXPECT_TRUE(start(3 * GiB));
  // A start with plenty of space clears the warning of the recording before it.
  EXPECT_EQ(renderer->recordingSpaceWarning(), "");
  stop();
}

TEST_F(RecordingTest, TheTimerRunsUntilTheRecordingStopsAndTheStopIsReportedInTwoSteps) {
  renderer->setSourceFrame(still(16, 16, {180, 90, 40}));
  renderer->setCameraOutputEnabled(true);
  ASSERT_TRUE(start(3 * GiB));
  // With the camera output off again, the recording is the only thing left that keeps the timer
  // running.
  renderer->setCameraOutputEnabled(false);
  EXPECT_TRUE(renderer->outputTimerRunning());
  EXPECT_TRUE(renderer->isRecording());
  record(1100ms);

  auto finished = stop();
  // Checked before any pumping: stop() itself enters the finishing state, halts the timer and
  // reports the first step. The file and the second report come later.
  EXPECT_TRUE(renderer->recordingFinishing());
  EXPECT_FALSE(renderer->outputTimerRunning());
  EXPECT_EQ(events, (std::vector<std::string>{"stopping"}));
  ASSERT_TRUE(pumpUntil([&] { return finished->called; }));
  EXPECT_FALSE(renderer->recordingFinishing());
  EXPECT_FALSE(finished->error) << finished->error->message;
  EXPECT_EQ(finished->file, destination);
  EXPECT_EQ(events, (std::vector<std::string>{"stopping", "stopped take.mov fine"}));

  const auto streams = files::probeStreams(destination);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_NE(streams[0].find("codec_name=prores"), std::string::npos) << streams[0];
  // The nw and nk options drop the section wrappers and the key, so ffprobe prints the bare value
  // and a newline.
  EXPECT_EQ(files::run("ffprobe -v error -show_entries stream=profile -of default=nw=1:nk=1 '" +
                       destination.string() + "'"),
            "HQ\n");
  // ffprobe names the whole container family in one comma-separated list, so the test looks for
  // mov within it.
  EXPECT_NE(files::run("ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" +
                       destination.string() + "'")
                .find("mov"),
            std::string::npos);
  const double seconds = std::stod(files::run("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" +
                                              destination.string() + "'"));
  // Well below the 1.1 seconds recorded, since the number of pictures depends on how fast the
  // machine runs.
  EXPECT_GT(seconds, 0.5);
}

TEST_F(RecordingTest, StoppingWithNothingWrittenReportsTheLiveOutputsFailure) {
  ASSERT_TRUE(start(3 * GiB));
  // No picture was published since the start, so the completion brings an error and an empty path.
  // The finishing state must still end.
  auto finished = stop();
  ASSERT_TRUE(pumpUntil([&] { return finished->called; }));
  ASSERT_TRUE(finished->error);
  EXPECT_EQ(finished->error->message, "Nothing was recorded.");
  EXPECT_TRUE(finished->file.empty());
  EXPECT_FALSE(renderer->recordingFinishing());
}

#ifdef ORVELUNE_QA_HOOKS
TEST_F(RecordingTest, AWriterFailureStopsTheRecordingBeforeItIsReported) {
  renderer->setSourceFrame(still(16, 16, {180, 90, 40}));
  // Set before the start, so it already applies to the first picture the recording gets.
  renderer->liveOutput()->failWriterAppendsAfterForTesting(0);
  ASSERT_TRUE(start(3 * GiB));
  // The condition publishes a picture each time it is checked, because the writer can fail only
  // when it is given something to append.
  ASSERT_TRUE(pumpUntil([&] {
    renderer->publishOutputForce(true);
    return events.size() >= 3;
  }));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "stopping");
  // The two spaces show that the file name is empty: a failed recording hands over no file. The
  // stop is complete before the failure is reported as the third event.
  EXPECT_EQ(events[1].rfind("stopped  ", 0), 0u) << events[1];
  EXPECT_EQ(events[2].rfind("failed ", 0), 0u) << events[2];
  EXPECT_FALSE(renderer->isRecording());
  EXPECT_FALSE(renderer->recordingFinishing());
}
#endif

TEST_F(RecordingTest, TheLoadedPictureIsNeverRecordedOver) {
  const auto picture = files::makeClip("recording-source", "-f lavfi -i \"testsrc2=s=16x12\" -frames:v 1", ".png");
  Error loadError;
  ASSERT_TRUE(renderer->loadMediaAtURL(picture, &loadError)) << loadError.message;
  EXPECT_EQ(renderer->exportInputURLs(), (std::vector<std::filesystem::path>{picture}));
  // The recording is aimed at the file that is loaded. Space is ample, so only the clash with an
  // input can refuse it.
  destination = picture;
  std::string message;
  EXPECT_FALSE(start(3 * GiB, &message));
  EXPECT_EQ(message, "Choose an output different from every input file.");
  EXPECT_FALSE(renderer->isRecording());
}

}  // namespace
}  // namespace orvelune::preview
