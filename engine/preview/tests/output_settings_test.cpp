// The renderer's outputs: settings before and after the sinks exist, and the
// output timer's forced publishing when a network-video receiver connects.
#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

#include "orvelune/live/display_screens.h"
#include "orvelune/live/ndi_output.h"
#include "orvelune/live/ndi_runtime.h"
#include "orvelune/output/live_output.h"
#include "renderer_fixture.h"

namespace orvelune::preview {
namespace {

using namespace std::chrono_literals;
using testing::pumpFor;
using testing::pumpUntil;
using testing::RendererTest;

// Gives the display output an empty list of screens, so the tests don't depend on the monitors of
// the machine. The change callback is dropped, since this list stays as it is.
class NoScreens : public live::OVLScreenList {
 public:
  std::vector<live::OVLScreenInfo> screens() override { return {}; }
  std::string xDisplay() const override { return ":0"; }
  void setOnChange(std::function<void()>) override {}
};

// A network-video runtime whose receivers the test connects.
struct FakeNdi {
  // The counters are atomic because sending may run on another thread than the test that sets and
  // reads them.
  std::atomic<int> connections{0};
  std::atomic<int> frames{0};
  // Only its address matters: it serves as the sender's handle, which must not be null.
  int sender = 0;
};
// Shared by all tests of this process, as the runtime's functions below capture nothing and reach
// their state through it.
FakeNdi fakeNdi;

const live::ndi::Api* fakeNdiRuntime() {
  // Built on the first call and kept, so the returned pointer stays valid for as long as the
  // process runs its tests.
  static const live::ndi::Api api = [] {
    live::ndi::Api a;
    a.initialize = [] { return true; };
    a.send_create = [](const live::ndi::SendCreate*) -> live::ndi::Sender { return &fakeNdi.sender; };
    a.send_destroy = [](live::ndi::Sender) {};
    a.send_send_video_async_v2 = [](live::ndi::Sender, const live::ndi::VideoFrameV2* frame) {
      // A call without a frame only ends the use of the one sent before, so it is not counted as a
      // picture.
      if (frame != nullptr) ++fakeNdi.frames;
    };
    a.send_get_no_connections = [](live::ndi::Sender, std::uint32_t) { return fakeNdi.connections.load(); };
    a.send_get_tally = [](live::ndi::Sender, live::ndi::Tally* tally, std::uint32_t) {
      *tally = {true, false};
      return true;
    };
    a.libraryPath = "/fake/libndi.so";
    return a;
  }();
  return &api;
}

class OutputSettingsTest : public RendererTest {
 protected:
  void SetUp() override {
    // The state outlives a single test, so it is put back before each one.
    fakeNdi.connections = 0;
    fakeNdi.frames = 0;
    // Has to be set before the base class's set-up runs, which makes use of it for the renderer's
    // options.
    adjustOptions = [](RendererOptions& options) {
      options.outputs.screens = std::make_shared<NoScreens>();
      options.outputs.ndiRuntime = fakeNdiRuntime;
      // The process number keeps test runs at the same time from sharing a camera stream.
      options.outputs.cameraStream = "/orvelune-test-camera-" + std::to_string(getpid());
    };
    RendererTest::SetUp();
  }
};

TEST_F(OutputSettingsTest, ReadAsOffBeforeTheSinksExist) {
  EXPECT_EQ(renderer->ndiSourceName(), "Orvelune");
  EXPECT_FALSE(renderer->displayOutputEnabled());
  EXPECT_EQ(renderer->displayOutputScreen(), 0u);
  EXPECT_EQ(renderer->displayOutputActiveScreen(), 0u);
  EXPECT_FALSE(renderer->ndiOutputEnabled());
  EXPECT_EQ(renderer->ndiConnections(), 0);
  EXPECT_FALSE(renderer->ndiProblem());
  EXPECT_FALSE(renderer->cameraOutputEnabled());
  EXPECT_FALSE(renderer->cameraDeviceFound());
  EXPECT_FALSE(renderer->cameraConnected());
  EXPECT_FALSE(renderer->outputTimerRunning());
  // Checked last on purpose: none of the questions above may have made a sink.
  EXPECT_EQ(renderer->liveOutput()->sinkCount(), 0u);
}

TEST_F(OutputSettingsTest, FitsAreClampedToTheThreeFits) {
  // Values below the range become 0 and values above it become 2, so -3 is kept as 0 and 7 as 2.
  const std::pair<std::int64_t, std::int64_t> cases[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {7, 2}};
  for (const auto& [given, kept] : cases) {
    renderer->setDisplayOutputFit(given);
    renderer->setCameraOutputFit(given);
    EXPECT_EQ(renderer->displayOutputFit(), kept) << given;
    EXPECT_EQ(renderer->cameraOutputFit(), kept) << given;
  }
  // Each sink is made once and stays.
  EXPECT_EQ(renderer->liveOutput()->sinkCount(), 2u);
}

TEST_F(OutputSettingsTest, ANetworkSenderMadeLaterTakesTheOutputHeight) {
  // Set before the test first asks for the sender, which must then already have the height. The
  // second change reaches the existing sender directly.
  renderer->setOutputHeight(720);
  ASSERT_TRUE(renderer->ndiOutput());
  EXPECT_EQ(renderer->ndiOutput()->outputHeight(), 720);
  renderer->setOutputHeight(480);
  EXPECT_EQ(renderer->ndiOutput()->outputHeight(), 480);
  EXPECT_EQ(renderer->outputHeight(), 480);
}

TEST_F(OutputSettingsTest, TheNetworkNameSurvivesSwitchingOffAndItsProblemShowsOnlyWhileOn) {
  renderer->setNdiSourceName("Stage Left");
  renderer->setNdiOutputEnabled(false);
  EXPECT_EQ(renderer->ndiSourceName(), "Stage Left");
  EXPECT_FALSE(renderer->ndiProblem());
  renderer->setNdiOutputEnabled(true);
  EXPECT_TRUE(renderer->ndiOutputEnabled());
  EXPECT_FALSE(renderer->ndiProblem());  // the sender started
  // Comes from the fake runtime's tally, which reports the sender as on program and not on
  // preview.
  EXPECT_TRUE(renderer->ndiOnProgram());
  renderer->setNdiOutputEnabled(false);
}

TEST_F(OutputSettingsTest, TheTimerRunsExactlyWhileAnOutputIsOn) {
  renderer->setNdiOutputEnabled(true);
  EXPECT_TRUE(renderer->outputTimerRunning());
  // The camera goes on before the network output goes off, so one output is on throughout and the
  // timer must not stop in between.
  renderer->setCameraOutputEnabled(true);
  renderer->setNdiOutputEnabled(false);
  EXPECT_TRUE(renderer->outputTimerRunning());
  renderer->setCameraOutputEnabled(false);
  EXPECT_FALSE(renderer->outputTimerRunning());
  // Once the host is invalidated, switching an output on no longer starts the timer.
  renderer->invalidatePreviewHost();
  renderer->setNdiOutputEnabled(true);
  EXPECT_FALSE(renderer->outputTimerRunning());
}

// The preview is idle (no view): only the timer publishes.
TEST_F(OutputSettingsTest, ANewReceiverGetsOnePictureAtTheNextTickAndALeavingOneNone) {
  renderer->setSourceFrame(still(16, 16, {200, 100, 50}));
  renderer->setOutputHeight(16);
  renderer->setNdiOutputEnabled(true);
  // Sets the number of receivers, fires the timer by hand and returns the frames sent since the
  // test began, not those of this tick. The send queue is waited for before the count is read, as
  // a picture still in it would be missed.
  const auto framesAfterTick = [&](int connections) {
    fakeNdi.connections = connections;
    renderer->outputTimerFired();
    pumpFor(300ms);
    renderer->ndiOutput()->waitForSendQueue();
    return fakeNdi.frames.load();
  };
  EXPECT_EQ(framesAfterTick(0), 0);
  fakeNdi.connections = 1;
  renderer->outputTimerFired();
  ASSERT_TRUE(pumpUntil([] { return fakeNdi.frames >= 1; }));
  // One receiver before and one now: without a rise no picture is forced, so the total stays at 1.
  EXPECT_EQ(framesAfterTick(1), 1);  // nothing new
  fakeNdi.connections = 2;
  renderer->outputTimerFired();
  ASSERT_TRUE(pumpUntil([] { return fakeNdi.frames >= 2; }));
  // Going from two receivers to one is a change but not a rise, and the total stays at 2.
  EXPECT_EQ(framesAfterTick(1), 2);  // one left
  renderer->setNdiOutputEnabled(false);
}

}  // namespace
}  // namespace orvelune::preview
