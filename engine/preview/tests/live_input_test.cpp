// Live sources in the renderer: the clock they drive, their end reports,
// turning their frames, Source B held for an export, the size a recording
// takes, and the refusals of the song and the sound source.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "clips.h"
#include "media_files.h"
#include "orvelune/live/live_source.h"
#include "orvelune/media/audio_input_backend.h"
#include "renderer_fixture.h"

namespace orvelune::preview {
namespace {

using namespace std::chrono_literals;
using testing::pumpFor;
using testing::pumpUntil;
using testing::RendererTest;
namespace clips = media::test;

// Runs on the main queue, so what it delivers or reports arrives while a test pumps. Stopping only
// sets a flag, which shows whether the renderer let go of this source.
class FakeLive final : public live::OVLLiveSource {
 public:
  FakeLive() : live::OVLLiveSource(exec::mainQueue()) {}
  void stop() override { stopped = true; }
  bool stopped = false;
};

// A system with one microphone that cannot be opened.
class BrokenInputs final : public media::AudioInputBackend {
 public:
  std::vector<media::AudioDeviceInfo> inputDevices() override { return {{"mic", "Microphone", false}}; }
  media::AudioDeviceId deviceWithUID(const std::string& uid) override { return uid == "mic" ? 1 : 0; }
  media::AudioDeviceId defaultInputDevice() override { return 1; }
  // The failure comes late on purpose: "mic" is listed and resolves to device 1, and only making
  // its capture unit fails, with status -1 and no unit.
  std::unique_ptr<media::AudioCaptureUnit> makeCaptureUnit(int* status) override {
    *status = -1;
    return nullptr;
  }
  std::uint64_t addSystemListener(bool, Listener) override { return 1; }
  void removeSystemListener(std::uint64_t) override {}
  std::uint64_t addDeviceListener(media::AudioDeviceId, Listener) override { return 1; }
  void removeDeviceListener(std::uint64_t) override {}
};

// Stands still, so that frames arrive within one clock period however slow
// the machine is.
class StillClock final : public media::MediaClock {
 public:
  double now() const override { return 100; }
};

class LiveInputTest : public RendererTest {
 protected:
  void SetUp() override {
    // Assigned before the base SetUp runs, since that is where the options are put to use.
    adjustOptions = [this](RendererOptions& options) {
      options.audioInputs = std::make_shared<BrokenInputs>();
      options.clock = std::make_shared<StillClock>();
      options.liveSources = [this](const live::OVLLiveSourceInfo&, std::shared_ptr<gpu::Device>,
                                   std::shared_ptr<media::OVLTextureCache>, live::OVLLiveError* error) {
        // Read at each start through the captured fixture, so a test can begin with working
        // sources and refuse a later one.
        if (refuse) {
          error->message = "The window is gone.";
          return std::shared_ptr<live::OVLLiveSource>();
        }
        auto source = std::make_shared<FakeLive>();
        source->setFrameRate(30);
        // The fixture keeps its own reference, so a test can still drive or inspect a source after
        // the renderer has replaced it. The newest is at the back.
        sources.push_back(source);
        return std::shared_ptr<live::OVLLiveSource>(source);
      };
    };
    RendererTest::SetUp();
  }

  live::OVLLiveSourceInfo info() const { return live::OVLLiveSourceInfo(live::kLiveSourceWindow, "w", "Window", ""); }

  // An RGBA8 frame whose pixels are numbered from the top left.
  std::shared_ptr<media::OVLFrame> numberedFrame(std::uint32_t width, std::uint32_t height) {
    const gpu::TextureHandle texture = device->newTexture(
        {gpu::PixelFormat::RGBA8Unorm, width, height, gpu::kTextureUsageShaderRead, gpu::StorageMode::Private, "n"});
    std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4, 255);
    // Only the red byte carries the number; the others stay 255. Numbers wrap after 255, so they
    // are unique only up to 256 pixels: a 3 by 2 frame holds 0 to 5, while in a 32 by 20 frame
    // pixel 256 is 0 again.
    for (std::uint32_t i = 0; i < width * height; ++i) bytes[i * 4] = std::uint8_t(i);
    EXPECT_FALSE(device->replaceRegion(texture, bytes.data(), width * 4).failed);
    return std::make_shared<media::OVLFrame>(texture, std::make_shared<media::OVLOwnedTexture>(device, texture));
  }

  // The numbers of the pixels of the renderer's source picture.
  std::vector<int> shownNumbers(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
    // A failed read gives an empty list, which matches no expected picture, so a caller that polls
    // simply tries again.
    if (device->getBytes(renderer->sourceFrame()->texture(), bytes.data(), width * 4).failed) return {};
    std::vector<int> numbers;
    for (std::size_t i = 0; i < bytes.size(); i += 4) numbers.push_back(bytes[i]);
    return numbers;
  }

  // Hands the newest source a frame and waits for the clock to move. The index is read after the
  // hand-over, so this relies on the frame being taken in while the queue is pumped, not inside
  // the call. With a frozen clock the wait would time out. A failed ASSERT here leaves only this
  // helper, and the test goes on.
  void deliver(const std::shared_ptr<media::OVLFrame>& frame) {
    sources.back()->deliver(frame);
    const std::int64_t before = renderer->clockIndex();
    ASSERT_TRUE(pumpUntil([&] { return renderer->clockIndex() != before; }));
  }

  bool start() {
    Error error;
    return renderer->startLiveSource(info(), &error);
  }

  std::vector<std::shared_ptr<FakeLive>> sources;
  bool refuse = false;
};

// The media clock stands at 100 throughout, so the steps from 0 to 1 to 2 can come only from the
// frames, not from time passing.
TEST_F(LiveInputTest, EveryFrameMovesTheClockOnAndOnlyCaptureTimesAreMeasured) {
  ASSERT_TRUE(start());
  EXPECT_TRUE(renderer->isLive());
  EXPECT_EQ(renderer->clockRate(), 30);
  // Two frames well within one period still advance the clock one each.
  deliver(still(4, 4, {10, 20, 30}));
  EXPECT_EQ(renderer->clockIndex(), 1);
  deliver(still(4, 4, {10, 20, 30}));
  EXPECT_EQ(renderer->clockIndex(), 2);
  testing::pumpFor(100ms);
  // The frames were delivered without a capture time, so there is nothing to measure a delay from
  // and both readings stay 0.
  EXPECT_EQ(renderer->liveLatencySamples(), 0);
  EXPECT_EQ(renderer->liveArrivalMilliseconds(), 0);

  renderer->setFreezesClock(true);
  // Delivered directly, because the deliver helper waits for a step that a frozen clock never
  // takes. The fixed pump gives the frame time to arrive before the index is checked.
  sources.back()->deliver(still(4, 4, {1, 2, 3}));
  testing::pumpFor(100ms);
  EXPECT_EQ(renderer->clockIndex(), 2);
}

TEST_F(LiveInputTest, OnlyTheCurrentSourceReportsItsEnd) {
  std::vector<std::string> ended;
  renderer->onLiveSourceEnded = [&](const std::string& why) { ended.push_back(why); };
  ASSERT_TRUE(start());
  // The second start replaces the first source, which must be stopped, yet the fixture keeps it
  // alive so that it can still report an end.
  ASSERT_TRUE(start());
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_TRUE(sources[0]->stopped);

  // A late report from the replaced source must neither reach the callback nor end the live state
  // of its successor.
  sources[0]->end("old");
  testing::pumpFor(100ms);
  EXPECT_TRUE(ended.empty());
  EXPECT_TRUE(renderer->isLive());

  sources[1]->end("The window was closed.");
  ASSERT_TRUE(pumpUntil([&] { return !ended.empty(); }));
  EXPECT_EQ(ended, std::vector<std::string>{"The window was closed."});
  EXPECT_FALSE(renderer->isLive());

  // A refused start keeps what was shown.
  refuse = true;
  Error error;
  EXPECT_FALSE(renderer->startLiveSource(info(), &error));
  EXPECT_EQ(error.message, "The window is gone.");
}

TEST_F(LiveInputTest, FramesAreTurnedAsAsked) {
  ASSERT_TRUE(start());
  // One frame serves all the cases, so each change of setting has to turn the picture already
  // held. Its rows are 0 1 2 and 3 4 5: mirroring reverses each row, flipping swaps the rows.
  // Turns start from the frame as delivered and do not add up, so flip alone gives 3 4 5 0 1 2
  // even right after the mirrored case.
  deliver(numberedFrame(3, 2));
  const struct {
    bool flip, mirror;
    std::vector<int> numbers;
  } cases[] = {
      {false, false, {0, 1, 2, 3, 4, 5}},
      {false, true, {2, 1, 0, 5, 4, 3}},
      {true, false, {3, 4, 5, 0, 1, 2}},
      {true, true, {5, 4, 3, 2, 1, 0}},
  };
  for (const auto& c : cases) {
    renderer->setLiveFlipsVertically(c.flip);
    renderer->setLiveMirrors(c.mirror);
    EXPECT_TRUE(pumpUntil([&] { return shownNumbers(3, 2) == c.numbers; }, 5s)) << c.flip << c.mirror;
  }
}

TEST_F(LiveInputTest, SourceBIsHeldStillForAnExport) {
  const auto picture = clips::makeClip("source b", "-f lavfi -i \"testsrc2=s=16x12\" -frames:v 1", ".png");
  Error error;
  ASSERT_TRUE(renderer->loadSourceBMediaAtURL(picture, &error)) << error.message;
  const auto still = renderer->sourceBSnapshot();
  ASSERT_TRUE(still);
  // A loaded picture does not change, so repeated snapshots may share one texture.
  EXPECT_EQ(renderer->sourceBSnapshot()->texture(), still->texture());

  ASSERT_TRUE(renderer->startSourceBLive(info(), &error));
  EXPECT_EQ(renderer->sourceBURL(), std::filesystem::path());
  // The live source delivers the very texture of the earlier snapshot, so a snapshot handed out
  // without copying would show the same handle below.
  sources.back()->deliver(still);
  ASSERT_TRUE(pumpUntil([&] { return renderer->sourceBSnapshot() != nullptr; }));
  // A live picture moves on, so the export gets a copy.
  EXPECT_NE(renderer->sourceBSnapshot()->texture(), still->texture());
  renderer->clearSourceB();
  EXPECT_FALSE(renderer->hasSourceB());
  EXPECT_TRUE(sources.back()->stopped);
}

TEST_F(LiveInputTest, TheSongAndTheSoundSourceRefuseWhatTheyCannotUse) {
  // The two files fail at different stages: the text cannot be opened as media at all, while the
  // clip opens but holds only a picture.
  const auto text = clips::writeFile("song.txt", "not a song");
  const auto silent = clips::makeClip("silent", "-f lavfi -i \"testsrc2=s=16x12:d=0.2\"", ".mp4");
  const struct {
    std::filesystem::path file;
    int code;
    const char* message;
  } cases[] = {
      {text, 3, "Could not open the audio file."},
      {silent, 4, "It has no sound for the modulators to follow."},
  };
  for (const auto& c : cases) {
    Error error;
    EXPECT_FALSE(renderer->loadAudioFileAtURL(c.file, &error));
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.message, c.message);
    EXPECT_TRUE(renderer->audioFileURL().empty());
  }
  Error error;
  // Source 3 needs a loaded song, and both loads above failed without leaving one behind.
  EXPECT_FALSE(renderer->setAudioSource(3, std::nullopt, &error));
  EXPECT_EQ(error.code, 2);
  EXPECT_EQ(error.message, "Load an audio file first.");

  // An input that cannot be opened leaves the sound followed as it was.
  ASSERT_TRUE(renderer->setAudioSource(1, std::nullopt, &error));
  // Cleared so that the message checked below comes from this call and not from the refusal above.
  error = {};
  EXPECT_FALSE(renderer->setAudioSource(2, std::string("mic"), &error));
  EXPECT_FALSE(error.message.empty());
  EXPECT_EQ(renderer->audioSource(), 1);
  EXPECT_EQ(renderer->audioInputDevices().size(), 1u);
}

// The picture shown before a live source's first frame is not the live
// picture: a recording started in between takes the size of the live one.
TEST_F(LiveInputTest, ARecordingStartedBeforeTheFirstFrameTakesTheLivePicturesSize) {
  // The idle picture is 32 by 18 and the live one 32 by 20, so the recorded width tells them
  // apart. At height 16 the idle shape would give about 28.4, the live one 25.6, which becomes 26
  // when made even.
  const std::vector<std::uint8_t> wide(32 * 18 * 4, 255);
  renderer->showIdleImage(32, 18, wide);
  renderer->setOutputHeight(16);
  ASSERT_TRUE(start());
  const auto destination = media::test::freshFolder("live-recording-size") / "take.mov";
  Error error;
  ASSERT_TRUE(renderer->startRecordingToURL(destination, &error)) << error.message;
  for (int i = 0; i < 8; ++i) {
    deliver(numberedFrame(32, 20));
    renderer->publishOutputForce(true);
    pumpFor(50ms);
  }
  bool finished = false;
  renderer->stopRecordingWithCompletion([&](const std::filesystem::path&, const std::optional<Error>& failure) {
    // The message is evaluated only when the expectation fails, that is when there is a failure to
    // read it from.
    EXPECT_FALSE(failure) << failure->message;
    finished = true;
  });
  // The file is probed only after the completion has run, and the wait also keeps the captured
  // flag alive until then.
  ASSERT_TRUE(pumpUntil([&] { return finished; }));
  // 16 high at 32:20, even.
  EXPECT_EQ(media::test::run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 '" +
                             destination.string() + "'"),
            "26,16\n");
}

}  // namespace
}  // namespace orvelune::preview
