/*
 * Tests recording of the live output into a ProRes movie, from the start through held, repeated
 * and failed frames to the stop. The fixture replaces the clock, so a test sets the time, renders
 * or ticks, waits for the GPU and finally stops. Failures and the result of a stop are picked up
 * by pumping the main queue. The finished file is then checked with ffprobe and ffmpeg, which must
 * be installed. Packet times are in 1/90000 s from the first recorded frame.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>

#include "live_fixture.h"
#include "orvelune/log.h"

// The recorder is driven through a test clock.
#ifdef ORVELUNE_QA_HOOKS
namespace orvelune::output::testing {
namespace {

namespace fs = std::filesystem;

// Keeps messages of the "output" category at any level, so tests can count lines without others
// getting in between.
struct Captured : log::Sink {
  Captured() { previous = log::setSink(this); }
  ~Captured() override { log::setSink(previous); }
  void entry(log::Level, std::string_view category, std::string_view message) override {
    if (category == "output") lines.emplace_back(message);
  }
  std::vector<std::string> lines;
  log::Sink* previous = nullptr;
};

// What the stop callback delivered. An empty error means that the movie was kept.
struct Result {
  bool called = false;
  fs::path destination;
  std::optional<OVLOutputError> error;
};

// Every test records into its own folder entry, take.mov, unless it names another. Source and
// output are both 64x36, so the movie has that size too.
class LiveRecording : public LiveOutputTest {
 protected:
  void SetUp() override {
    LiveOutputTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder = gpu::testing::temporaryFolder("recording");
    destination = folder / "take.mov";
    // The lambda reads the member each time, so assigning `clock` moves the recorder's time at
    // once.
    live->setClockForTesting([this] { return clock; });
    live->setOutputHeight(36);
  }

  Result stop() {
    // Shared with the callback, so that a late answer still has somewhere to write if the wait
    // below times out and this method returns.
    auto result = std::make_shared<Result>();
    live->stopRecording([result](const fs::path& path, const std::optional<OVLOutputError>& error) {
      result->called = true;
      result->destination = path;
      result->error = error;
    });
    // The test itself has to pump the main queue while it waits. The limit of 20 seconds turns a
    // stop that never answers into a failure instead of a hang.
    EXPECT_TRUE(mainQueue().pumpUntil([&] { return result->called; }, std::chrono::seconds(20)));
    return *result;
  }
  // Renders one frame per clock value, each with a new key.
  void recordFrames(std::initializer_list<double> times) {
    for (double t : times) {
      clock = t;
      ++key;
      // The frame index starts at 50 for key 1. At 25 frames per second that is 2.0 s, the value
      // the start clock tests expect.
      render(key, false, std::int64_t(key) + 49);
      // Draining after each frame keeps one in flight, so none is dropped for want of a slot.
      drainGpu();
    }
  }
  // True means that the tick needs no new render; false means that the recorder has no picture yet
  // and wants one.
  bool tick(double at) {
    clock = at;
    const bool answered = live->recordTick(*queue);
    drainGpu();
    return answered;
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  }
  std::string probe(const std::string& what) const {
    return commandOutput("ffprobe -v error " + what + " -of default=noprint_wrappers=1 '" + destination.string() + "'");
  }

  fs::path folder, destination;
  // In seconds. It starts well away from 0, so a movie time that wasn't taken relative to the
  // first frame would show.
  double clock = 100.0;
  std::uint64_t key = 0;
};

TEST_F(LiveRecording, StoppedBeforeAnyFrameRecordsNothing) {
  ASSERT_TRUE(live->startRecording(destination, {}, nullptr));
  EXPECT_TRUE(live->recording());
  // Recording by itself makes frames wanted, without any sink.
  EXPECT_TRUE(live->wantsFrames());
  const Result result = stop();
  EXPECT_FALSE(live->recording());
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->message, "Nothing was recorded.");
  EXPECT_EQ(result.error->domain, "studio.quillfen.orvelune.output");
  EXPECT_EQ(result.error->code, 1);
  EXPECT_TRUE(result.destination.empty());
  // Nothing is left on disk when no frame came, not even an empty movie.
  EXPECT_TRUE(folderEntries().empty());
}

TEST_F(LiveRecording, StartRefusesASecondRecordingAndAProtectedDestination) {
  OVLOutputError error;
  // The second argument lists files that must not be overwritten, here the destination itself.
  EXPECT_FALSE(live->startRecording(destination, {destination}, &error));
  EXPECT_FALSE(error.message.empty());
  EXPECT_FALSE(live->recording());

  ASSERT_TRUE(live->startRecording(destination, {}, &error));
  // The refusal leaves the running recording untouched, which the next checks confirm.
  EXPECT_FALSE(live->startRecording(folder / "other.mov", {}, &error));
  EXPECT_EQ(error.message, "Already recording.");
  EXPECT_TRUE(live->recording());
  stop();
}

// The recorder writes ProRes in QuickTime only: a name that says otherwise
// is refused before anything is made, in an export's words.
TEST_F(LiveRecording, StartRefusesANameThatCantHoldTheMovie) {
  const struct {
    const char* name;
    const char* refusal;
  } cases[] = {
      {"r.png", "A .png file can't hold a movie: name it .mov."},
      {"r.MP4", "A .MP4 file can't hold ProRes: name it .mov."},
      {"r.txt", "A .txt file can't hold a movie: name it .mov."},
  };
  for (const auto& c : cases) {
    OVLOutputError error;
    EXPECT_FALSE(live->startRecording(folder / c.name, {}, &error)) << c.name;
    EXPECT_EQ(error.message, c.refusal);
    EXPECT_FALSE(live->recording()) << c.name;
    EXPECT_TRUE(folderEntries().empty()) << c.name;
  }
}

TEST_F(LiveRecording, WritesProResHqWithHostClockTimes) {
  Captured log;
  ASSERT_TRUE(live->startRecording(destination, {}, nullptr));
  EXPECT_EQ(live->recordedSeconds(), 0.0);
  // There is no start clock before the first recorded frame, and NaN says so.
  EXPECT_TRUE(std::isnan(live->recordStartClockSeconds()));
  // The second frame comes within the same tick as the first.
  recordFrames({100.0, 100.0, 100.1, 100.2});
  // The start clock comes from the first frame's index and rate, 50 / 25, not from the host
  // clock's 100.0.
  EXPECT_DOUBLE_EQ(live->recordStartClockSeconds(), 50.0 / 25.0);
  clock = 100.3;
  EXPECT_NEAR(live->recordedSeconds(), 0.3, 1e-9);
  const Result result = stop();
  ASSERT_FALSE(result.error) << result.error->message;
  EXPECT_EQ(result.destination, destination);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"take.mov"});
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0], "recording 64x36 to take.mov");

  EXPECT_EQ(probe("-show_entries stream=codec_name,profile,width,height,color_primaries,color_transfer,"
                  "color_space,time_base"),
            "codec_name=prores\nprofile=HQ\nwidth=64\nheight=36\ncolor_space=bt709\ncolor_transfer=bt709\n"
            "color_primaries=bt709\ntime_base=1/90000\n");
  EXPECT_EQ(probe("-show_entries format=nb_streams"), "nb_streams=1\n");
  // The times are the clock minus 100.0, times 90000. The second frame has the same clock as the
  // first and would also get 0, so it is moved to 1, since each frame must be later than the one
  // before.
  EXPECT_EQ(probe("-select_streams v -show_entries packet=pts"), "pts=0\npts=1\npts=9000\npts=18000\n");
  // The movie lasts until the stop.
  EXPECT_EQ(probe("-show_entries stream=duration_ts"), "duration_ts=27000\n");
}

// A picture that stands still renders once; the output timer's ticks still
// give the movie a frame each, at their own times, until the stop.
TEST_F(LiveRecording, TicksWithoutANewFrameRepeatTheLastPicture) {
  ASSERT_TRUE(live->startRecording(destination, {}, nullptr));
  EXPECT_FALSE(tick(99.9)) << "no picture yet: one is wanted";
  recordFrames({100.0});
  const int rendered = encodes;
  // The frame just rendered already stands for this moment, so the tick adds no second packet at
  // 0.
  EXPECT_TRUE(tick(100.0)) << "the tick the frame came in";
  for (double t : {100.1, 100.2, 100.3}) EXPECT_TRUE(tick(t));
  // A new picture between two ticks stands for its tick.
  recordFrames({100.35});
  // The frame at 100.35 covers this tick: the list below has 31500 but no 36000. The next tick, at
  // 100.5, repeats the picture at 45000.
  EXPECT_TRUE(tick(100.4));
  EXPECT_TRUE(tick(100.5));
  live->setRecordingHeld(true);
  EXPECT_TRUE(tick(100.6)) << "held: nothing written, nothing wanted";
  live->setRecordingHeld(false);
  // The stop time alone sets the end: 0.7 s gives the duration of 63000, although the last packet
  // is at 45000.
  clock = 100.7;
  EXPECT_EQ(encodes, rendered + 1) << "only the new picture was rendered";
  const Result result = stop();
  ASSERT_FALSE(result.error) << result.error->message;
  EXPECT_EQ(probe("-select_streams v -show_entries packet=pts"),
            "pts=0\npts=9000\npts=18000\npts=27000\npts=31500\npts=45000\n");
  EXPECT_EQ(probe("-show_entries stream=duration_ts"), "duration_ts=63000\n");
  // Decodes the whole movie and throws the pictures away. Errors are redirected into the captured
  // output, so an empty string means that every frame decoded.
  EXPECT_EQ(commandOutput("ffmpeg -v error -i '" + destination.string() + "' -f null - 2>&1"), "");
  EXPECT_TRUE(live->recordTick(*queue)) << "after the stop: nothing to do";
}

TEST_F(LiveRecording, RecordsTheOutputPicture) {
  // An RGBA16Float source at the output size reaches the movie unchanged:
  // red on the left, blue on the right.
  const std::uint16_t one = 0x3c00;
  std::vector<std::uint16_t> halves;
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (x < 32) halves.insert(halves.end(), {one, 0, 0, one});
      else halves.insert(halves.end(), {0, 0, one, one});
    }
  }
  // Format and size now match the output picture, so the fixture's encoder really copies the
  // source into it.
  source = std::make_shared<media::OVLFrame>(
      make(gpu::PixelFormat::RGBA16Float, 64, 36, gpu::kTextureUsageShaderRead), nullptr);
  // A row is 64 * 8 bytes: four half floats of two bytes for each pixel.
  ASSERT_TRUE(device->replaceRegion(source->texture(), halves.data(), 64 * 8).ok());
  ASSERT_TRUE(live->startRecording(destination, {}, nullptr));
  recordFrames({100.0, 100.1});
  ASSERT_FALSE(stop().error);

  const auto rgb = commandOutput("ffmpeg -v error -i '" + destination.string() +
                                 "' -frames:v 1 -vf scale=out_range=pc -f rawvideo -pix_fmt rgb24 -");
  ASSERT_EQ(rgb.size(), 64u * 36 * 3);
  // Reads channel k of pixel x in row 18, halfway down. Columns 8 and 56 lie well inside their
  // halves, away from the edge at 32 where 4:2:2 colour samples may mix. The tolerance of 5 covers
  // colour conversion and lossy coding.
  const auto at = [&](int x, int k) { return int(std::uint8_t(rgb[(18 * 64 + x) * 3 + k])); };
  const int red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(at(8, k), red[k], 5) << k;
    EXPECT_NEAR(at(56, k), blue[k], 5) << k;
  }
}

TEST_F(LiveRecording, HoldMakesTheWriterButRecordsNothing) {
  ASSERT_TRUE(live->startRecording(destination, {}, nullptr));
  live->setRecordingHeld(true);
  // These frames are rendered while held, so neither the recorded time nor the start clock moves.
  recordFrames({100.0, 100.1});
  EXPECT_EQ(live->recordedSeconds(), 0.0);
  EXPECT_TRUE(std::isnan(live->recordStartClockSeconds()));
  // The first held frame fixed the movie's size.
  live->setOutputHeight(72);
  EXPECT_EQ(live->targetSizeFor(*source), (OVLOutputSize{64, 36, 1}));
  live->setRecordingHeld(false);
  recordFrames({100.2, 100.3});
  // Keys 1 and 2 went to the held frames. The first recorded one has key 3, so its index is 52,
  // and its clock of 100.2 becomes time 0 in the movie.
  EXPECT_DOUBLE_EQ(live->recordStartClockSeconds(), 52.0 / 25.0);
  const Result result = stop();
  ASSERT_FALSE(result.error) << result.error->message;
  EXPECT_EQ(probe("-show_entries stream=width,height"), "width=64\nheight=36\n");
  EXPECT_EQ(probe("-select_streams v -show_entries packet=pts"), "pts=0\npts=9000\n");
  // The next recording takes the output size again.
  EXPECT_EQ(live->targetSizeFor(*source), (OVLOutputSize{128, 72, 1}));
}

TEST_F(LiveRecording, AWriterFailureKeepsWhatWasWrittenAndIsReportedOnce) {
  Captured log;
  int failures = 0;
  std::string message;
  live->setOnRecordingFailure([&](const OVLOutputError& error) {
    ++failures;
    message = error.message;
  });
  // Two appends succeed and the third, at 100.2, fails as if the disk were full.
  live->failWriterAppendsAfterForTesting(2);
  ASSERT_TRUE(live->startRecording(destination, {}, nullptr));
  recordFrames({100.0, 100.1, 100.2});
  mainQueue().pumpUntil([&] { return failures > 0; }, std::chrono::seconds(10));
  recordFrames({100.3});
  // Neither another frame nor a second direct report may reach the callback again: one recording
  // reports one failure.
  live->recordingFailed(outputError("again"));
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(message, "couldn't write a frame: No space left on device");
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                       "recorder: couldn't write a frame: No space left on device"),
            1);
  EXPECT_EQ(log.lines.size(), 2u);  // the start line and the failure

  const Result result = stop();
  // The stop succeeds because two frames were already written, and the movie is finished with
  // those.
  ASSERT_FALSE(result.error) << result.error->message;
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"take.mov"});
  EXPECT_EQ(probe("-select_streams v -show_entries packet=pts"), "pts=0\npts=9000\n");
  EXPECT_EQ(commandOutput("ffmpeg -v error -i '" + destination.string() + "' -f null - 2>&1"), "");
}

TEST_F(LiveRecording, AFailureWithoutAnyFrameLeavesNoFile) {
  std::string message;
  live->setOnRecordingFailure([&](const OVLOutputError& error) { message = error.message; });
  // The very first append fails, so there is nothing worth keeping. The stop then gives an error
  // and the folder ends up empty, unlike after a failure with frames written.
  live->failWriterAppendsAfterForTesting(0);
  ASSERT_TRUE(live->startRecording(destination, {}, nullptr));
  recordFrames({100.0, 100.1});
  mainQueue().pumpUntil([&] { return !message.empty(); }, std::chrono::seconds(10));
  const Result result = stop();
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->message, "The recording couldn't be written.");
  EXPECT_TRUE(folderEntries().empty());
}

TEST_F(LiveRecording, ANewRecordingCanStartWhileThePreviousFinishes) {
  ASSERT_TRUE(live->startRecording(destination, {}, nullptr));
  recordFrames({100.0, 100.1});
  auto first = std::make_shared<Result>();
  // Not waited for here, so the next recording starts while this one may still be finishing. The
  // shared result outlives whichever order the two answers come in.
  live->stopRecording([first](const fs::path& path, const std::optional<OVLOutputError>& error) {
    first->called = true;
    first->destination = path;
    first->error = error;
  });
  const fs::path second = folder / "second.mov";
  ASSERT_TRUE(live->startRecording(second, {}, nullptr));
  // The new recording counts from zero and takes nothing over from the one being finished.
  EXPECT_EQ(live->recordedSeconds(), 0.0);
  recordFrames({200.0});
  destination = second;
  const Result result = stop();
  EXPECT_FALSE(result.error);
  // The first answer may already have come while stop() pumped the queue; the wait then ends at
  // once.
  ASSERT_TRUE(mainQueue().pumpUntil([&] { return first->called; }, std::chrono::seconds(20)));
  EXPECT_FALSE(first->error);
  auto names = folderEntries();
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"second.mov", "take.mov"}));
}

}  // namespace
}  // namespace orvelune::output::testing
#endif
