// The plug-in state: what the state call writes at a time, read back field
// by field, damaged blocks refused; the input frames a render asks for; and
// the failures a render reports before touching the GPU.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "fake_host.h"
#include "orvelune/engine/engine.h"
#include "orvelune/fxplug/plugin.h"
#include "orvelune/gpu/device.h"
#include "orvelune/host_requirements.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/testing/log_capture.h"
#include "tile_render.h"

namespace orvelune::fxplug {
namespace {

using testing::FakeHost;

// Each test gets its own host and plug-in. The host is declared first because the plug-in is built
// with its address, and members are destroyed in reverse order, so the host also outlives it.
class FxStateTest : public ::testing::Test {
 protected:
  // The controls have to exist in the host before a state can be read from them.
  void SetUp() override { ASSERT_TRUE(plugIn.addParameters(nullptr)); }

  // Takes the state through its bytes and back, so the tests see what a render would read. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  PluginState stateAt(HostTime time) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(plugIn.pluginState(&bytes, time, 0, nullptr));
    EXPECT_EQ(bytes.size(), kPluginStateBytes);
    PluginState state;
    EXPECT_TRUE(OrveluneToviPlugIn::readState(bytes, &state));
    return state;
  }

  FakeHost host;
  OrveluneToviPlugIn plugIn{&host};
};

TEST_F(FxStateTest, TheStateHoldsTheLookAndTheFrame) {
  // The frame is the time multiplied by the rate, rounded down after a small allowance: 0.0000005
  // of a frame short of 36 still counts as 36, while 0.00001 short stays 35. A host rate of 0/0
  // falls back to 24 a second.
  struct Case {
    HostTime time;
    std::uint32_t numerator, denominator;
    std::int64_t frame;
    double rate;
  } cases[] = {
      {{3, 2}, 24, 1, 36, 24.0},
      {{359999995, 240000000}, 24, 1, 36, 24.0},  // 35.9999995 frames
      {{35999990, 24000000}, 24, 1, 35, 24.0},    // 35.99999 frames
      {{3, 2}, 0, 0, 36, 24.0},
      {{1001, 30000}, 30000, 1001, 1, 30000.0 / 1001},
  };
  for (const Case& c : cases) {
    host.fpsNumerator = c.numerator;
    host.fpsDenominator = c.denominator;
    const PluginState state = stateAt(c.time);
    EXPECT_EQ(state.frameIndex, c.frame) << c.time.value;
    EXPECT_DOUBLE_EQ(state.frameRate, c.rate) << c.time.value;
    // The seconds keep the host's exact time, even where the frame number was nudged up to the
    // next whole frame.
    EXPECT_DOUBLE_EQ(state.seconds, c.time.seconds());
  }
  host.param(2).integer = 7;  // Variation
  const PluginState state = stateAt({0, 1});
  EXPECT_EQ(state.look, timelineFeedbackParameters(haldenParameters(plugIn.controlsAtTime({}, host))));
  // Shows that Variation 7 really changes the look; otherwise the check above would also pass for
  // a state that ignored the host's controls.
  EXPECT_NE(state.look, timelineFeedbackParameters(haldenParameters(haldenStart())));

  host.missing.insert("retrieval");
  FxError error;
  // No byte buffer is passed, since the call has to fail on the missing API before it has anything
  // to write.
  EXPECT_FALSE(plugIn.pluginState(nullptr, {}, 0, &error));
  EXPECT_EQ(error.localizedDescription, "Final Cut didn't provide its parameter API.");
}

TEST_F(FxStateTest, DamagedStatesAreRefused) {
  PluginState written;
  written.look = haldenParameters(haldenStart());
  // Turning the global table on and setting one of its values makes the round trip cover it with
  // something other than the defaults.
  written.look.carriesGlobalModulation = true;
  written.look.globalModulation[2][5] = 0.75f;
  written.frameIndex = 12;
  written.seconds = 0.5;
  // These bytes are shown to read back correctly first, so each refusal below comes from the one
  // change made to a copy of them.
  const std::vector<std::uint8_t> good = writeState(written);
  PluginState read;
  ASSERT_TRUE(OrveluneToviPlugIn::readState(good, &read));
  EXPECT_EQ(read.look, written.look);
  EXPECT_EQ(read.frameIndex, 12);
  // The look's own bytes, padding aside, are what it holds in memory.
  CRTParameters copy;
  std::memcpy(&copy, good.data(), sizeof copy);
  EXPECT_EQ(copy, written.look);

  // The look starts at byte 0 of the block, so a field's distance from the start of the struct is
  // also its place in the block.
  const auto offset = [](const void* field, const CRTParameters& look) {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(field) - reinterpret_cast<const std::uint8_t*>(&look));
  };
  const CRTParameters& l = written.look;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Empty bytes mean that a float NaN is written at the place, or a double infinity at 3568. The
  // fixed places 3560 and 3568 are the eight-byte denominator and the rate right after it, so a
  // change to the block's layout has to be made here too.
  struct Case {
    const char* name;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"a toggle of 2", offset(&l.enabled, l), {2}},
      {"the global flag of 0xFF", offset(&l.carriesGlobalModulation, l), {0xFF}},
      {"a number that is not one", offset(&l.noise, l), {}},
      {"a global setting that is not a number", offset(&l.globalModulation[7][23], l), {}},
      {"a rate of infinity", 3568, {}},
      {"a denominator of 0", 3560, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> damaged = good;
    if (c.bytes.empty()) {
      if (c.at == 3568) {
        const double inf = std::numeric_limits<double>::infinity();
        std::memcpy(damaged.data() + c.at, &inf, sizeof inf);
      } else {
        std::memcpy(damaged.data() + c.at, &nan, sizeof nan);
      }
    } else {
      std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + static_cast<std::ptrdiff_t>(c.at));
    }
    // A C++ bool may hold only 0 or 1, so a toggle byte of 2 or 0xFF has to be caught while it is
    // still a byte.
    EXPECT_FALSE(OrveluneToviPlugIn::readState(damaged, &read)) << c.name;
  }
  // Values out of range are brought into it, not refused.
  std::vector<std::uint8_t> wide = good;
  // Unlike NaN, a finite number has a nearest allowed value: 1e9 becomes the maximum of noise, and
  // choice 99 the last mask type.
  const float huge = 1e9f;
  std::memcpy(wide.data() + offset(&l.noise, l), &huge, sizeof huge);
  const std::int32_t choice = 99;
  std::memcpy(wide.data() + offset(&l.maskType, l), &choice, sizeof choice);
  ASSERT_TRUE(OrveluneToviPlugIn::readState(wide, &read));
  EXPECT_EQ(read.look.noise, static_cast<float>(descriptor(ParamId::noise).maximum));
  EXPECT_EQ(read.look.maskType, static_cast<std::int32_t>(descriptor(ParamId::maskType).maximum));

  // The size has to match exactly; one byte short and one byte over are both refused.
  for (std::size_t size : {std::size_t{0}, kPluginStateBytes - 1, kPluginStateBytes + 1}) {
    EXPECT_FALSE(OrveluneToviPlugIn::readState(std::vector<std::uint8_t>(size, 0), &read)) << size;
  }
}

TEST_F(FxStateTest, InputFramesFollowTheLook) {
  PluginState state;
  state.look = haldenParameters(haldenStart());
  state.look.pulldown = 1;
  state.look.scanMode = 1;
  state.look.persistence = 0.5f;  // six earlier frames
  // The exact rate sets the request times: the timescale is the numerator and each frame lasts one
  // denominator, so frame 10 is 10010/30000 of a second with no rounding. The double rate and the
  // seconds are kept in step with it.
  state.rateNumerator = 30000;
  state.rateDenominator = 1001;
  state.frameRate = 30000.0 / 1001;
  state.frameIndex = 10;
  state.seconds = 10.0 / state.frameRate;
  std::vector<ImageTileRequest> requests;
  ASSERT_TRUE(plugIn.scheduleInputs(&requests, writeState(state), {}, nullptr));
  const auto needed = static_cast<std::size_t>(gpu::historyFramesNeeded(state.look, true));
  // The current frame comes first, followed by the earlier ones, nearest first. At least two
  // earlier frames are needed for the checks on requests 1 and 2.
  ASSERT_EQ(requests.size(), needed + 1);
  ASSERT_GE(needed, 2u);
  EXPECT_EQ(requests[0].source, 1);
  EXPECT_TRUE(requests[0].includeFilters);
  EXPECT_EQ(requests[0].time.timescale, 30000);
  EXPECT_EQ(requests[0].time.value, 10 * 1001);
  // ceil(floor(41 / 5) × 1.25 − 0.0000001) = 10: the telecine's field pair.
  EXPECT_EQ(requests[1].time.value, 10 * 1001);
  EXPECT_EQ(requests[2].time.value, 9 * 1001);

  // With pulldown off, the first earlier frame is simply the one before, 9009, where the telecine
  // asked for 10010 a second time.
  state.look.pulldown = 0;
  ASSERT_TRUE(plugIn.scheduleInputs(&requests, writeState(state), {}, nullptr));
  EXPECT_EQ(requests[1].time.value, 9 * 1001);

  FxError error;
  // One byte short of a full block, so the state is refused before any request can be worked out
  // from it.
  EXPECT_FALSE(plugIn.scheduleInputs(&requests, std::vector<std::uint8_t>(3591), {}, &error));
  EXPECT_EQ(error.localizedDescription, "ORVELUNE TOVI's render state is missing.");
}

TEST_F(FxStateTest, RectanglesAndIncompleteFrames) {
  ImageTile source, destination;
  source.imagePixelBounds = {0, 0, 64, 48};
  destination.imagePixelBounds = {0, 0, 32, 32};
  PixelBounds rect;
  ASSERT_TRUE(plugIn.destinationImageRect(&rect, {source}, destination, {}, {}, nullptr));
  // The output takes the source's size, 64 wide, and falls back to the destination's own 32 when
  // there is no source.
  EXPECT_EQ(rect.right, 64);
  ASSERT_TRUE(plugIn.destinationImageRect(&rect, {}, destination, {}, {}, nullptr));
  EXPECT_EQ(rect.right, 32);
  // A tile of 10 by 10 still asks for the source up to its full height of 48, not just the rows
  // under the tile.
  ASSERT_TRUE(plugIn.sourceTileRect(&rect, 0, {source}, {10, 10, 20, 20}, destination, {}, {}, nullptr));
  EXPECT_EQ(rect.top, 48);

  // Four pixels of 16 bytes make the 64-byte row. The data pointer can stay null because these
  // renders fail before any pixel is read.
  Surface surface{fourCharacterCode("RGfA"), 4, 4, 64, nullptr};
  source.ioSurface = &surface;
  const std::vector<std::uint8_t> state = writeState(PluginState());
  FxError error;
  // Both sources carry a surface, yet the message says 1: that number tells whether a source
  // surface is there, not how many there are.
  EXPECT_FALSE(plugIn.renderDestinationImage(destination, {source, source}, state, {}, &error));
  EXPECT_EQ(error.localizedDescription,
            "Final Cut sent ORVELUNE TOVI an incomplete frame (state 3592 bytes, 2 sources, source surface 1, "
            "destination surface 0).");
  // An empty state is reported as part of the incomplete frame, together with the other missing
  // pieces, and not by the message scheduleInputs gives.
  EXPECT_FALSE(plugIn.renderDestinationImage(destination, {}, std::vector<std::uint8_t>(), {}, &error));
  EXPECT_EQ(error.localizedDescription,
            "Final Cut sent ORVELUNE TOVI an incomplete frame (state 0 bytes, 0 sources, source surface 0, "
            "destination surface 0).");

  // A GPU this machine does not have.
  destination.ioSurface = &surface;
  // The frame is complete now, so the render gets as far as looking up the GPU. From there on the
  // error also carries the tile's description.
  destination.deviceRegistryID = 7;
  destination.tilePixelBounds = destination.imagePixelBounds;
  EXPECT_FALSE(plugIn.renderDestinationImage(destination, {source}, state, {}, &error));
  EXPECT_EQ(error.localizedDescription,
            "The GPU Final Cut rendered on isn't available. (image 0,0-32,32 tile 0,0-32,32 origin 0; destination "
            "4x4 'RGfA'; source 4x4 'RGfA' bounds 0,0-64,48; 0 earlier; color space none)");
}

// The registry is given its device lookup and its engine maker, so the test can count and fail
// builds on a null device, without a real GPU.
TEST(FxDeviceEngines, OneEnginePerGpuAndFailuresAreTriedAgain) {
  gpu::DeviceInfo info;
  info.threadExecutionWidth = 32;
  info.maxThreadsPerThreadgroup = 1024;
  const std::shared_ptr<gpu::Device> device = gpu::Device::createNull(info);
  std::atomic<int> made{0};
  DeviceEngines registry([&](std::uint64_t id) { return id == 0 ? device : nullptr; },
                         [&](const std::shared_ptr<gpu::Device>& on, Status& status) {
                           // Only the first build fails. The counter is atomic because builds may
                           // be started from several threads.
                           if (made++ == 0) {
                             status = Status::failure("no engine today");
                             return std::unique_ptr<gpu::Engine>();
                           }
                           // Holds the build open long enough for the other threads to ask for the
                           // same engine while it is still being made.
                           std::this_thread::sleep_for(std::chrono::milliseconds(20));
                           return gpu::Engine::create(on, status);
                         });
  Status status;
  EXPECT_EQ(registry.get(0, status), nullptr);
  EXPECT_EQ(status.message, "no engine today");

  // Sized before the threads start, so each one writes its own element and the vector does not
  // move under them.
  std::vector<DeviceEngines::Entry*> got(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] {
      Status own;
      got[i] = registry.get(0, own);
      EXPECT_FALSE(own.failed) << own.message;
    });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_NE(got[0], nullptr);
  for (DeviceEngines::Entry* e : got) EXPECT_EQ(e, got[0]);
  EXPECT_TRUE(got[0]->queue);
  // One failed build and one good one: the failure was not remembered, and the four threads shared
  // a single build.
  EXPECT_EQ(made.load(), 2);

  EXPECT_EQ(registry.get(3, status), nullptr);
  EXPECT_EQ(status.message, "The GPU Final Cut rendered on isn't available.");
  // An unknown GPU stops at the lookup, so the count of builds stays at 2.
  EXPECT_EQ(made.load(), 2);
}

TEST(FxTileDescription, ColourSpacesPixelAspectAndFormats) {
  struct Space {
    const char* name;
    int transfer, primaries;
  } spaces[] = {
      {"kCGColorSpaceLinearSRGB", 1, 1}, {"kCGColorSpaceDisplayP3", 0, 2}, {"kCGColorSpaceITUR_709", 3, 1},
      {"kCGColorSpaceSRGB", 2, 1},       {"kCGColorSpaceITUR_2100_PQ", 0, 3}, {"kCGColorSpaceGenericGray", 0, 0},
  };
  // The low byte holds the transfer and the bits above it the primaries, so ITUR_709 is 1 × 256 +
  // 3 = 259. A name with no match gives 0, the same as no colour space at all.
  for (const Space& s : spaces) {
    const ColorEncoding e = encodingOf(std::string(s.name));
    EXPECT_EQ(e & 0xFF, s.transfer) << s.name;
    EXPECT_EQ(e >> 8, s.primaries) << s.name;
  }
  EXPECT_EQ(encodingOf(std::nullopt), 0);

  ImageTile tile;
  // Without a transform pixels count as square. A horizontal scale of 0.5 against a vertical 1
  // gives 2, and a scale of 0 goes back to 1 instead of dividing by it.
  EXPECT_EQ(pixelAspectOf(tile), 1.0f);
  tile.pixelTransform = std::array<std::array<double, 4>, 4>{{{0.5, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  EXPECT_EQ(pixelAspectOf(tile), 2.0f);
  (*tile.pixelTransform)[0][0] = 0.0;
  EXPECT_EQ(pixelAspectOf(tile), 1.0f);

  Surface a{fourCharacterCode("BGRA"), 1, 1, 4, nullptr}, b{fourCharacterCode("y420"), 1, 1, 4, nullptr};
  // Both formats are named even though BGRA is one the service reads, so the message alone does
  // not single out the one at fault.
  EXPECT_EQ(formatError(&a, &b),
            "Final Cut sent a picture format Orvelune can't read (source 'BGRA', destination 'y420').");
}

}  // namespace
}  // namespace orvelune::fxplug
