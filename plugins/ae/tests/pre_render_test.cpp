// Smart pre-render without pixels: which layer checkouts a look asks for and
// when, the frame clock and cache key it leaves, the output rectangle, and
// the host failures that end it; and how slot values become controls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ae_host.h"
#include "halden_params.h"
#include "orvelune/host_requirements.h"
#include "orvelune/plan/look_predicates.h"
#include "pre_render.h"

namespace orvelune::ae {
namespace {

using testing::Host;
using testing::World;

constexpr A_long kWidth = 64;
constexpr A_long kHeight = 48;

// Gives each test a host with the effect set up and one float layer. Tests set the host's clock
// and parameters, run a pre-render, then read the checkouts and the cache key that host recorded.
class PreRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.setUp(), PF_Err_NONE);
    source = &host.world(kWidth, kHeight, PF_PixelFormat_ARGB128);
    // The clip starts at time 0.
    host.layer = [this](A_long time) { return time < 0 ? nullptr : source; };
  }
  // The look the effect renders for built-in look `index`.
  void chooseLook(int index) { host.param(135).u.pd.value = index + 1; }
  // Reads the host's parameters anew at each call, so it follows chooseLook and direct edits. The
  // list is a named local because paramsArray is given its bare data pointer.
  CRTParameters look() {
    std::vector<PF_ParamDef*> list = host.paramList();
    return timelineFeedbackParameters(haldenParameters(readHaldenControls(&host.in, paramsArray(list.data()))));
  }
  // A built-in look that needs at least `least` past frames, or none.
  int lookNeeding(std::uint64_t least) {
    // The search works by choosing: on success the host is left on the look found, which callers
    // rely on, and on failure it is left on the last one.
    for (int i = 0; i < kHaldenLookCount; ++i) {
      chooseLook(i);
      if (gpu::historyFramesNeeded(look(), true) >= least) return i;
    }
    return -1;
  }
  std::vector<A_long> checkoutIds() {
    std::vector<A_long> ids;
    for (const auto& c : host.layerCheckouts) ids.push_back(c.id);
    return ids;
  }
  // The pre-render of the whole output, its plan released.
  Host::Frame preRender() {
    Host::Frame frame = host.preRender({0, 0, kWidth, kHeight});
    host.release(frame);
    return frame;
  }

  Host host;
  World* source = nullptr;
};

TEST_F(PreRenderTest, PastFramesAreCheckedOutUntilTheClipBegins) {
  const int moving = lookNeeding(2);
  ASSERT_GE(moving, 0) << "no built-in look reads two past frames";
  const auto needed = static_cast<A_long>(gpu::historyFramesNeeded(look(), true));
  host.in.current_time = 1;
  EXPECT_EQ(preRender().preRender, PF_Err_NONE);
  // Checkout ids in the order asked: 200 is the probe, 0 the source, and k the frame k steps back.
  // The empty answer for id 2 ends the walk, even when the look reads further back.
  std::vector<A_long> expected{200, 0, 1, 2};
  EXPECT_EQ(checkoutIds(), expected);  // frame 2 back lies before the clip
  EXPECT_EQ(host.layerCheckouts[2].time, 0);
  EXPECT_EQ(host.layerCheckouts[3].time, -1);
  EXPECT_GE(needed, 2);

  // Later in the clip every past frame the look reads comes back.
  host.in.current_time = 40;
  preRender();
  expected = {200, 0};
  for (A_long k = 1; k <= needed; ++k) expected.push_back(k);
  EXPECT_EQ(checkoutIds(), expected);
  // Past frame k is at position k + 1, behind the probe and the source.
  for (A_long k = 1; k <= needed; ++k) EXPECT_EQ(host.layerCheckouts[static_cast<std::size_t>(k) + 1].time, 40 - k);
  // Every checkout asks for the whole source.
  for (const auto& c : host.layerCheckouts) EXPECT_EQ(c.rect.right, kWidth);
}

TEST_F(PreRenderTest, FrameClockAndTimes) {
  struct Case {
    // The size of time_step is the frame length, whatever its sign: step -25 puts time 100 at
    // frame 4. When time_step is 0, local_time_step stands in: 100 / 25 is again frame 4, and 600
    // / 25 is the rate of 24.
    A_long time, step, localStep;
    A_u_long scale;
    std::int64_t frame;
    // 24 is also the fallback: with no time scale, or with both steps 0, the clock gives frame 0
    // at rate 24.
    double rate;
  } cases[] = {
      {36, 1, 1, 24, 36, 24.0},        {3003, 1001, 1001, 30000, 3, 30000.0 / 1001},
      {100, 0, 25, 600, 4, 24.0},      {100, -25, 5, 600, 4, 24.0},
      {100, 25, 25, 0, 0, 24.0},       {100, 0, 0, 600, 0, 24.0},
  };
  for (const Case& c : cases) {
    host.in.current_time = c.time;
    host.in.time_step = c.step;
    host.in.local_time_step = c.localStep;
    host.in.time_scale = c.scale;
    const gpu::FrameClock clock = frameClockOf(host.in);
    EXPECT_EQ(clock.frame, c.frame) << c.time << "/" << c.scale;
    EXPECT_DOUBLE_EQ(clock.rate, c.rate) << c.time << "/" << c.scale;
  }

  // Without a time scale every checkout keeps the host's time, and past
  // frames step back by the time step.
  FramePlan plan;
  plan.look = look();
  host.in.current_time = 100;
  host.in.time_step = 25;
  host.in.time_scale = 0;
  EXPECT_EQ(sourceTimeOf(host.in, plan), 100);
  EXPECT_EQ(pastFrameTimeOf(host.in, plan, 2), 50);
}

TEST_F(PreRenderTest, PulldownAsksForTheCadencesFrames) {
  FramePlan plan;
  plan.look.pulldown = 1;
  plan.look.scanMode = 1;
  plan.clock.rate = 30000.0 / 1001;
  host.in.time_scale = 30000;
  host.in.time_step = 1001;
  // The frame wanted as past frame 1 when the clock is at frame n. It is not simply n - 1: at n =
  // 1 it is frame 2, later than the current one. The cadence spans five frames, so n = 5 and 6
  // repeat n = 0 and 1 with 5 added.
  const A_long expected[] = {0, 2, 2, 3, 4, 5, 7};
  for (A_long n = 0; n < 7; ++n) {
    host.in.current_time = n * 1001;
    EXPECT_EQ(pastFrameTimeOf(host.in, plan, 1), expected[n] * 1001) << n;
  }
}

TEST_F(PreRenderTest, PixelAspect) {
  struct Case {
    PF_RationalScale x, y, par;
    // The pixel aspect ratio times the y scale over the x scale: halving x alone gives 1 / (1/2) =
    // 2. Scales with denominator 0 are passed over, so 3/2 stays 1.5, while an x scale of zero or
    // a negative ratio gives 1.
    float aspect;
  } cases[] = {
      {{1, 1}, {1, 1}, {1, 1}, 1.0f},    {{1, 2}, {1, 1}, {1, 1}, 2.0f}, {{1, 1}, {1, 1}, {2, 1}, 2.0f},
      {{1, 0}, {1, 0}, {3, 2}, 1.5f},    {{0, 1}, {1, 1}, {1, 1}, 1.0f}, {{1, 1}, {1, 1}, {-1, 1}, 1.0f},
  };
  for (const Case& c : cases) {
    host.in.downsample_x = c.x;
    host.in.downsample_y = c.y;
    host.in.pixel_aspect_ratio = c.par;
    EXPECT_FLOAT_EQ(pixelAspectOf(host.in), c.aspect) << c.x.num << "/" << c.x.den << " " << c.par.num;
  }
}

TEST_F(PreRenderTest, CacheKeysFollowTime) {
  host.in.current_time = 9;
  ASSERT_TRUE(gpu::isTimeVarying(look()));
  preRender();
  ASSERT_EQ(host.guid.size(), 16u);
  std::int64_t frame = 0;
  std::memcpy(&frame, host.guid.data(), 8);
  EXPECT_EQ(frame, 9);
  EXPECT_EQ(std::vector<std::uint8_t>(host.guid.begin() + 8, host.guid.end()), std::vector<std::uint8_t>(8, 0));

  host.param(89).u.fs_d.value = 0.0;  // Mix at 0: the picture stands still
  preRender();
  // The time is still 9, but the key no longer holds it, so a still picture has the same key at
  // different times.
  EXPECT_EQ(host.guid, std::vector<std::uint8_t>(16, 0));
}

TEST_F(PreRenderTest, OutputRectanglesAndTheGpuFlag) {
  struct Case {
    PF_LRect requested;
    PF_GPU_Framework framework;
    // The request cut to the layer: (-10, -10, 5, 5) becomes (0, 0, 5, 5). A request wholly
    // outside gives an empty rectangle at its own top left corner, not an error.
    PF_LRect result;
    // The host's 0x4 must survive in every case; among these frameworks only Metal adds 0x2.
    A_short flags;
  } cases[] = {
      {{0, 0, kWidth, kHeight}, PF_GPU_Framework_METAL, {0, 0, kWidth, kHeight}, 0x6},
      {{10, 5, 20, 15}, PF_GPU_Framework_CUDA, {10, 5, 20, 15}, 0x4},
      {{70, 60, 90, 80}, PF_GPU_Framework_NONE, {70, 60, 70, 60}, 0x4},
      {{-10, -10, 5, 5}, PF_GPU_Framework_OPENCL, {0, 0, 5, 5}, 0x4},
  };
  for (const Case& c : cases) {
    Host::Frame frame = host.preRender(c.requested, c.framework, 0x4);  // 0x4: a flag of the host's own
    ASSERT_EQ(frame.preRender, PF_Err_NONE);
    const PF_PreRenderOutput& out = frame.output;
    EXPECT_EQ(out.result_rect.left, c.result.left);
    EXPECT_EQ(out.result_rect.top, c.result.top);
    EXPECT_EQ(out.result_rect.right, c.result.right);
    EXPECT_EQ(out.result_rect.bottom, c.result.bottom);
    EXPECT_EQ(out.max_result_rect.right, kWidth);
    EXPECT_FALSE(out.solid);
    EXPECT_EQ(out.flags, c.flags);
    EXPECT_NE(out.pre_render_data, nullptr);
    host.release(frame);
  }
}

TEST_F(PreRenderTest, HostFailuresEndThePreRender) {
  // The count for a pre-render that succeeds, taken before any refusal is set. The last check
  // compares against it to show that a refused parameter stops the reading early.
  const int paramCheckoutsForAllSlots = [&] {
    preRender();
    return static_cast<int>(host.paramCheckouts.size());
  }();
  struct Case {
    const char* name;
    std::function<void()> refuse;
    PF_Err err;
    // The refused checkout counts too. Parameters are read before any layer, so a refused one
    // leaves 0; then come the probe, the source and the past frames.
    std::size_t layerCheckouts;
  } cases[] = {
      {"a parameter", [&] { host.failCheckoutAt = 20; }, PF_Err_BAD_CALLBACK_PARAM, 0},
      {"the probe", [&] { host.failLayerCheckoutId = 200; }, PF_Err_INTERNAL_STRUCT_DAMAGED, 1},
      {"the source", [&] { host.failLayerCheckoutId = 0; }, PF_Err_INTERNAL_STRUCT_DAMAGED, 2},
      {"a past frame", [&] { host.failLayerCheckoutId = 1; }, PF_Err_INTERNAL_STRUCT_DAMAGED, 3},
  };
  // Also leaves the host on a look that reads a past frame; otherwise id 1 would not be asked for
  // and the last case could not fail.
  ASSERT_GE(lookNeeding(1), 0);
  host.in.current_time = 30;
  for (const Case& c : cases) {
    host.paramCheckouts.clear();
    host.paramCheckins = 0;
    host.failCheckoutAt = -1;
    host.failLayerCheckoutId = -1;
    c.refuse();
    Host::Frame frame = host.preRender({0, 0, kWidth, kHeight});
    EXPECT_EQ(frame.preRender, c.err) << c.name;
    EXPECT_EQ(frame.output.pre_render_data, nullptr) << c.name;
    host.release(frame);
    EXPECT_EQ(host.layerCheckouts.size(), c.layerCheckouts) << c.name;
    // The list holds the refused parameter as well, so that one must be checked in like the
    // others.
    EXPECT_EQ(host.paramCheckins, static_cast<int>(host.paramCheckouts.size())) << c.name;
  }
  // The failed parameter was the last one asked for.
  host.failCheckoutAt = 20;
  host.failLayerCheckoutId = -1;
  host.paramCheckouts.clear();
  preRender();
  EXPECT_EQ(host.paramCheckouts.back().first, 20);
  EXPECT_LT(static_cast<int>(host.paramCheckouts.size()), paramCheckoutsForAllSlots);
}

TEST(HaldenControlsFromSlots, SlotValuesBecomeControls) {
  const auto slots = haldenSlots();
  const auto slotAt = [&](int index) -> const HaldenSlot& { return slots[static_cast<std::size_t>(index - 1)]; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int index;
    // Variation drops the fraction and stays within 0 to 99: 99.7 and 1e12 both give 99, nan gives
    // 0. Knobs are percentages, so 25 becomes 0.25. Popups count from 1 and controls from 0: for
    // Bend, 3 becomes 2, and 7 is held at 4.
    double value;  // slider value, or checkbox / popup value
    std::function<bool(const HaldenControls&)> holds;
  } cases[] = {
      {2, 99.7, [](const HaldenControls& c) { return c.variation == 99; }},
      {2, -3.0, [](const HaldenControls& c) { return c.variation == 0; }},
      {2, nan, [](const HaldenControls& c) { return c.variation == 0; }},
      {2, 1e12, [](const HaldenControls& c) { return c.variation == 99; }},
      {3, nan, [](const HaldenControls& c) { return c.amount == 0.0; }},
      {6, 25.0, [](const HaldenControls& c) { return c.knobs[1] == 0.25f; }},
      {6, nan, [](const HaldenControls& c) { return c.knobs[1] == 0.0f; }},
      {13, 7, [](const HaldenControls& c) { return c.bend == 4; }},
      {13, -2, [](const HaldenControls& c) { return c.bend == 0; }},
      {13, 3, [](const HaldenControls& c) { return c.bend == 2; }},
      {36, 0.4, [](const HaldenControls& c) { return !c.groups[0]; }},  // Screen is not custom
      {35, 1, [](const HaldenControls& c) { return c.groups[0] && c.groups[0]->size() == 6; }},
      {75, 2, [](const HaldenControls& c) { return c.feedback[1] == 1.0; }},
      {135, 11, [](const HaldenControls& c) { return c.lookIndex == 10; }},
  };
  for (const Case& c : cases) {
    HaldenControls controls = blankControls();
    PF_ParamDef param{};
    param.u.fs_d.value = c.value;
    if (slotAt(c.index).kind != HaldenSlotKind::Variation && slotAt(c.index).kind != HaldenSlotKind::Amount &&
        slotAt(c.index).kind != HaldenSlotKind::Knob && slotAt(c.index).kind != HaldenSlotKind::Setting) {
      // The value is a union, so it is cleared to leave no bytes of the double behind. The nan and
      // 1e12 rows are slider slots and must not get here, as casting them to an integer is
      // undefined.
      param = {};
      param.u.pd.value = static_cast<A_long>(c.value);
    }
    setHaldenControl(controls, slotAt(c.index), param);
    EXPECT_TRUE(c.holds(controls)) << c.index << " " << c.value;
  }
}

}  // namespace
}  // namespace orvelune::ae
