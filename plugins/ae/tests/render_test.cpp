// Smart Render through the engine: made 8-bit, 16-bit and float layers and
// GPU buffers rendered through a look that reads past frames, each compared
// with the engine's own render of the same pictures; Premiere's render
// command; a failed render; and the registry of engines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "ae_host.h"
#include "engines.h"
#include "halden_params.h"
#include "host_layouts.h"
#include "orvelune/engine/engine.h"
#include "orvelune/host_requirements.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/testing/log_capture.h"
#include "reference_render.h"

namespace orvelune::ae {
namespace {

using testing::Host;
using testing::World;

constexpr A_long kWidth = 64;
constexpr A_long kHeight = 48;
constexpr A_long kNow = 5;

gpu::Engine& engine() {
  Status status;
  gpu::Engine* made = engines().get(nullptr, status);
  if (!made) throw std::runtime_error("no engine: " + status.message);
  return *made;
}

// Colour bars of 0 and 1 over a checkerboard, moving with `frame`: values
// every host layout holds exactly.
std::vector<float> bars(A_long frame) {
  std::vector<float> pixels(static_cast<std::size_t>(kWidth * kHeight) * 4);
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long x = 0; x < kWidth; ++x) {
      float* p = &pixels[static_cast<std::size_t>(y * kWidth + x) * 4];
      const int bar = ((x + 3 * frame) / 8) % 8;
      const bool upper = y < kHeight / 2;
      for (int c = 0; c < 3; ++c) p[c] = upper ? float((bar >> c) & 1) : float(((x / 4 + y / 4 + frame) % 2) && c != 1);
      p[3] = 1.0f;
    }
  }
  return pixels;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.setUp(), PF_Err_NONE);
    host.in.current_time = kNow;
    // A built-in look that reads past frames, so that they travel too.
    for (int i = 0; i < kHaldenLookCount && history == 0; ++i) {
      host.param(135).u.pd.value = i + 1;
      history = static_cast<int>(gpu::historyFramesNeeded(look(), true));
    }
    ASSERT_GT(history, 0);
  }
  CRTParameters look() {
    std::vector<PF_ParamDef*> list = host.paramList();
    return timelineFeedbackParameters(haldenParameters(readHaldenControls(&host.in, paramsArray(list.data()))));
  }
  // The layer at each time, in `format`, made once per time.
  void layerIn(PF_PixelFormat format) {
    host.layer = [this, format](A_long time) -> World* {
      if (time < 0) return nullptr;
      World*& w = layers[{format, time}];
      if (!w) {
        w = &host.world(kWidth, kHeight, format, format == PF_PixelFormat_ARGB32 ? 12 : 0, true);
        testing::fill(*w, bars(time));
      }
      return w;
    };
  }
  // What the engine makes of the layer: its values are the same in every
  // layout, so one render of the floats serves them all.
  std::vector<float> expected() {
    static std::vector<float> rendered;
    if (rendered.empty()) {
      std::vector<std::vector<float>> past;
      for (int k = 1; k <= history; ++k) past.push_back(bars(kNow - k));
      gpu::RenderRequest request;
      request.look = look();
      request.frameIndex = kNow;
      request.frameRate = 24.0;
      rendered = orvelune::testing::referenceRender(engine(), kWidth, kHeight, bars(kNow), past, request);
    }
    return rendered;
  }

  Host host;
  int history = 0;
  std::map<std::pair<PF_PixelFormat, A_long>, World*> layers;
};

TEST_F(RenderTest, LayersRenderAsTheEngineRendersThem) {
  struct Case {
    PF_PixelFormat format;
    HostLayout layout;
    double tolerance;  // in the layout's own steps
  } cases[] = {{PF_PixelFormat_ARGB32, HostLayout::Argb8, 1.0},
               {PF_PixelFormat_ARGB64, HostLayout::Argb16, 1.0},
               {PF_PixelFormat_ARGB128, HostLayout::Argb32f, 1e-5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    layerIn(c.format);
    World& output = host.world(kWidth, kHeight, c.format, 8);
    const Host::Frame frame = host.renderFrame(output);
    ASSERT_EQ(frame.preRender, PF_Err_NONE);
    ASSERT_EQ(frame.render, PF_Err_NONE) << host.out.return_msg;
    EXPECT_EQ(host.checkoutTimes.size(), static_cast<std::size_t>(history) + 2);

    World reference(kWidth, kHeight, c.format);
    pack(expected().data(), c.layout, reference.def);
    double largest = 0.0, change = 0.0;
    for (A_long y = 0; y < kHeight; ++y) {
      for (A_long x = 0; x < kWidth; ++x) {
        for (int k = 0; k < 4; ++k) {
          largest = std::max(largest, std::abs(output.raw(x, y, k) - reference.raw(x, y, k)));
          change = std::max(change, std::abs(output.at(x, y, k) - host.layer(kNow)->at(x, y, k)) * 1.0);
        }
      }
    }
    EXPECT_LE(largest, c.tolerance);
    EXPECT_GT(change, 0.02);  // the look did something
  }
  EXPECT_EQ(host.strayCheckins, 0);
}

TEST_F(RenderTest, AFailedRenderFailsTheCommandAndLeavesTransparency) {
  orvelune::testing::LogCapture log;
  layerIn(PF_PixelFormat_ARGB32);
  World& output = host.world(20, 10, PF_PixelFormat_ARGB32);
  output.def.origin_x = 50;  // reaches past the 64-pixel layer
  for (int attempt = 0; attempt < 2; ++attempt) {
    host.out = {};
    const Host::Frame frame = host.renderFrame(output);
    ASSERT_EQ(frame.preRender, PF_Err_NONE);
    EXPECT_EQ(frame.render, PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(host.out.return_msg,
              std::string(attempt == 0 ? "Orvelune couldn't render this frame: output reaches past the layer" : ""));
    for (A_long y = 0; y < 10; ++y) {
      for (A_long x = 0; x < 20; ++x) {
        for (int k = 0; k < 4; ++k) ASSERT_EQ(output.raw(x, y, k), 0.0);
      }
    }
  }
  EXPECT_EQ(log.count("3 ae: render failed: output reaches past the layer"), 2u);

  // No source picture at all: the output is cleared and the frame fails.
  World& lonely = host.world(kWidth, kHeight, PF_PixelFormat_ARGB32);
  host.layer = [](A_long) -> World* { return nullptr; };
  EXPECT_EQ(host.renderFrame(lonely).render, PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(lonely.raw(3, 3, 3), 0.0);

  // Without a plan nothing is checked out; a format the effect does not read
  // is refused.
  PF_SmartRenderInput input{};
  PF_SmartRenderExtra extra{&input, nullptr};
  EXPECT_EQ(host.command(PF_Cmd_SMART_RENDER, &extra), PF_Err_INTERNAL_STRUCT_DAMAGED);
  layerIn(PF_PixelFormat_BGRA128);
  World& premiereWorld = host.world(kWidth, kHeight, PF_PixelFormat_BGRA128);
  EXPECT_EQ(host.renderFrame(premiereWorld).render, PF_Err_UNRECOGNIZED_PARAM_TYPE);
}

TEST_F(RenderTest, GpuBuffersRenderOnTheHostsQueue) {
  const std::shared_ptr<gpu::CommandQueue> queue = engine().device()->newCommandQueue("host");
  host.gpuDevice = engine().device().get();
  host.gpuQueue = queue.get();

  // Device setup finds the engine of the host's device.
  PF_GPUDeviceSetupInput setupInput{PF_GPU_Framework_METAL, 0};
  PF_GPUDeviceSetupOutput setupOutput{};
  PF_GPUDeviceSetupExtra setup{&setupInput, &setupOutput};
  ASSERT_EQ(host.command(PF_Cmd_GPU_DEVICE_SETUP, &setup), PF_Err_NONE);
  EXPECT_EQ(host.out.out_flags2, PF_OutFlag2_SUPPORTS_GPU_RENDER_F32);

  const auto floats = expected();
  std::map<A_long, World*> gpuLayers;
  host.layer = [&](A_long time) -> World* {
    if (time < 0) return nullptr;
    World*& w = gpuLayers[time];
    if (!w) {
      w = &host.gpuWorld(kWidth, kHeight);
      host.putGpuPixels(*w, bars(time));
    }
    return w;
  };
  World& output = host.gpuWorld(kWidth, kHeight);
  const Host::Frame frame = host.renderFrame(output, true);
  ASSERT_EQ(frame.render, PF_Err_NONE) << host.out.return_msg;
  EXPECT_EQ(frame.output.flags & PF_RenderOutputFlag_GPU_RENDER_POSSIBLE, PF_RenderOutputFlag_GPU_RENDER_POSSIBLE);
  const auto rendered = host.gpuPixels(output);
  float largest = 0.0f;
  for (std::size_t i = 0; i < rendered.size(); ++i) largest = std::max(largest, std::abs(rendered[i] - floats[i]));
  EXPECT_LT(largest, 1e-5f);

  // Refusals before any GPU work.
  layerIn(PF_PixelFormat_ARGB128);
  EXPECT_EQ(host.renderFrame(output, true).render, PF_Err_UNRECOGNIZED_PARAM_TYPE);
  host.layer = [&](A_long time) { return gpuLayers.at(std::max(time, 0)); };
  host.missingSuites.insert(kPFGPUDeviceSuite);
  EXPECT_EQ(host.renderFrame(output, true).render, PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(RenderTest, PremiereRendersThroughTheRenderCommand) {
  orvelune::testing::LogCapture log;
  host.in.appl_id = PF_FOUR_CHARS('P', 'r', 'M', 'r');
  layerIn(PF_PixelFormat_BGRA128);
  host.param(0).u.ld = host.layer(kNow)->def;
  const auto floats = expected();
  World& output = host.world(kWidth, kHeight, PF_PixelFormat_BGRA128);
  ASSERT_EQ(host.command(PF_Cmd_RENDER, nullptr, &output.def), PF_Err_NONE) << host.out.return_msg;
  // The past frames were checked out at their times and all checked in.
  ASSERT_EQ(host.paramCheckouts.size(), static_cast<std::size_t>(history));
  EXPECT_EQ(host.paramCheckouts[0], std::make_pair(PF_ParamIndex{0}, kNow - 1));
  EXPECT_EQ(host.paramCheckins, history);
  const auto rendered = testing::pixelsOf(output);
  float largest = 0.0f;
  for (std::size_t i = 0; i < rendered.size(); ++i) largest = std::max(largest, std::abs(rendered[i] - floats[i]));
  EXPECT_LT(largest, 1e-5f);
  // The route is logged once per process.
  EXPECT_EQ(host.command(PF_Cmd_RENDER), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(log.count("2 ae: Premiere: CPU route rendering"), 1u);
}

TEST(AeEngines, OneEnginePerDeviceAndFailuresAreKept) {
  orvelune::testing::LogCapture log;
  // The host's device outlives the registry's engines, as hosts keep theirs.
  gpu::DeviceInfo info;
  info.threadExecutionWidth = 32;
  info.maxThreadsPerThreadgroup = 1024;
  const std::shared_ptr<gpu::Device> device = gpu::Device::createNull(info);
  std::atomic<int> made{0};
  Engines registry([&](const std::shared_ptr<gpu::Device>& device, Status& status) {
    ++made;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!device) {
      status = Status::failure("no Metal device");
      return std::unique_ptr<gpu::Engine>();
    }
    return gpu::Engine::create(device, status);
  });
  std::vector<gpu::Engine*> got(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] {
      Status status;
      got[i] = registry.get(device.get(), status);
      EXPECT_FALSE(status.failed) << status.message;
    });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_NE(got[0], nullptr);
  for (gpu::Engine* e : got) EXPECT_EQ(e, got[0]);
  EXPECT_EQ(made.load(), 1);

  for (int attempt = 0; attempt < 3; ++attempt) {
    Status status;
    EXPECT_EQ(registry.get(nullptr, status), nullptr);
    EXPECT_EQ(status.message, "no Metal device");
  }
  EXPECT_EQ(made.load(), 2);
  EXPECT_EQ(log.count("3 ae: engine unavailable: no Metal device"), 1u);
}

}  // namespace
}  // namespace orvelune::ae
