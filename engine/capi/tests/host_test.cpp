// Creating hosts and the checks of every host function's arguments.
#include <cmath>
#include <limits>
#include <vector>

#include "host.h"
#include "host_fixture.h"

namespace orvelune::capi::testing {
namespace {

// Checks how the host functions treat their arguments: creation, the test hooks, the parameter
// banks, and the wipe, zoom, pan and clock calls. Refusals are compared by status and mostly by
// the text in lastError(), and several tests then read the renderer to see that the earlier value
// stands. The creation tests make their own hosts, while the others use the fixture's or pass
// none. ORVELUNE_QA_HOOKS decides at build time which of the hook tests exist, and
// ORVELUNE_TEST_NO_DEVICE decides at run time whether the test without a GPU runs.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(HostCreation, RefusesWhatItCannotMake) {
  // Without the fixture, the cache folder has to be set by hand before the first ov_host_create.
  useTestPipelineCache();
  const ov_host_config good{sizeof(ov_host_config), 0, {sizeof(ov_gpu_device), OV_GPU_BACKEND_DEFAULT, nullptr}, 0, {}};
  // Used for its address alone: as a device object that the default backend has to refuse, and as
  // the handle's value before a failing call.
  int device = 0;
  struct Case {
    const char* name;
    ov_host_config config;
    ov_status status;
    const char* message;
  };
  std::vector<Case> cases;
  // Each case changes one field of a copy of the good config, so a refusal can be put down to that
  // field.
  const auto add = [&](const char* name, auto change, ov_status status, const char* message) {
    ov_host_config config = good;
    change(config);
    cases.push_back({name, config, status, message});
  };
  // The two size checks share this text; on a failure the case's name tells which record was
  // short.
  const char* tooSmall = "ov_host_config/ov_gpu_device size is smaller than this version's";
  add("config of 24 bytes", [](ov_host_config& c) { c.size = 24; }, OV_STATUS_INVALID_ARGUMENT, tooSmall);
  add("device record of 15", [](ov_host_config& c) { c.gpu.size = 15; }, OV_STATUS_INVALID_ARGUMENT, tooSmall);
  add("backend 1", [](ov_host_config& c) { c.gpu.backend = 1; }, OV_STATUS_UNSUPPORTED,
      "only the default GPU backend exists on Linux");
  add("backend 2", [](ov_host_config& c) { c.gpu.backend = 2; }, OV_STATUS_UNSUPPORTED,
      "only the default GPU backend exists on Linux");
  add("a device for the default backend", [&](ov_host_config& c) { c.gpu.device = &device; },
      OV_STATUS_INVALID_ARGUMENT, "the default backend takes no device object");
#ifndef ORVELUNE_QA_HOOKS
  add("test hooks", [](ov_host_config& c) { c.enable_test_hooks = 1; }, OV_STATUS_UNSUPPORTED,
      "QA test hooks are not available in this build");
#endif
  for (const Case& c : cases) {
    // Starts out non-null, so the check below shows that a failed creation sets the handle to NULL
    // rather than leaving it alone.
    ov_host_handle* host = reinterpret_cast<ov_host_handle*>(&device);
    EXPECT_EQ(ov_host_create(&c.config, &host), c.status) << c.name;
    EXPECT_EQ(lastError(), c.message) << c.name;
    EXPECT_EQ(host, nullptr) << c.name;
  }
  EXPECT_EQ(ov_host_create(&good, nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "out_host is NULL");
  // Destroying NULL has to do nothing; the check is simply that the call returns.
  ov_host_destroy(nullptr);
}

#ifdef ORVELUNE_QA_HOOKS
// Builds with the test hooks offer the preview size and the frozen clock to
// hosts that ask for them.
TEST(HostCreation, TestHooksForHostsThatAskForThem) {
  useTestPipelineCache();
  // The 1 after the device record asks for the test hooks. Being compiled in is not enough: a host
  // that does not ask is refused them.
  ov_host_config config{sizeof(ov_host_config), 0, {sizeof(ov_gpu_device), OV_GPU_BACKEND_DEFAULT, nullptr}, 1, {}};
  ov_host_handle* host = nullptr;
  ASSERT_EQ(ov_host_create(&config, &host), OV_STATUS_OK) << lastError();
  EXPECT_EQ(ov_host_set_freezes_clock(host, true), OV_STATUS_OK);
  EXPECT_TRUE(host->renderer->freezesClock());
  EXPECT_EQ(ov_host_set_preview_size(host, 64, 48), OV_STATUS_OK);
  EXPECT_EQ(host->renderer->fixedDrawableSize(), (preview::PixelSize{64, 48}));
  // NaN needs its own case: it compares false with everything, so a test for "less than 0" alone
  // would accept it.
  EXPECT_EQ(ov_host_set_preview_size(host, -1, 48), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(ov_host_set_preview_size(host, kNaN, 48), OV_STATUS_INVALID_ARGUMENT);
  // This host is not the fixture's, so the test has to destroy it.
  ov_host_destroy(host);
}
#endif

TEST_F(HostTest, TestHooksAnswerThatTheyAreNotHere) {
  // The fixture creates its host without a config, so it never asked for the hooks. This test is
  // also compiled into builds that have them, and expects the same text there.
  const std::string hooks = "QA test hooks are not available in this build";
  EXPECT_EQ(ov_host_set_preview_size(host, 64, 48), OV_STATUS_UNSUPPORTED);
  EXPECT_EQ(lastError(), hooks);
  EXPECT_EQ(ov_host_set_freezes_clock(host, true), OV_STATUS_UNSUPPORTED);
  // Filled with recognisable values, so that a refused call writing to the caller's record would
  // show. The number 42 below does the same for the stats call.
  ov_string untouched{7, 7, "x", 1};
  EXPECT_EQ(ov_host_capture_presented_frame(host, &untouched), OV_STATUS_UNSUPPORTED);
  EXPECT_EQ(untouched.size, 7u);
  EXPECT_EQ(untouched.length, 1u);
  std::uint64_t number = 42;
  EXPECT_EQ(ov_host_stats_start(host, &number), OV_STATUS_UNSUPPORTED);
  EXPECT_EQ(number, 42u);
  // A function that returns a record has no status to give. It fails with a NULL data pointer, the
  // record's size still filled in and the reason in lastError(); a registration fails by returning
  // NULL.
  const ov_string stats = ov_host_stats_json(host);
  EXPECT_EQ(stats.data, nullptr);
  EXPECT_EQ(stats.size, sizeof(ov_string));
  EXPECT_EQ(lastError(), hooks);
  EXPECT_EQ(ov_host_on_first_drawable(host, [](void*, const void*) {}, nullptr), nullptr);
  EXPECT_EQ(lastError(), hooks);
}

TEST(HostFunctions, ANullHostIsRefused) {
  // The right count of finite values, so the null host is all the bank setters have to object to.
  const std::vector<double> values(OV_PARAM_COUNT, 0.0);
  double seconds = 0;
  std::uint64_t made = 0;
  std::uint64_t building = 0;
  ov_zoom_state zoom{sizeof(ov_zoom_state), 0, 0, 0, 0};
  const ov_native_view view{sizeof(ov_native_view), OV_NATIVE_VIEW_TOOLKIT, nullptr};
  // The calls in a braced list run from first to last, all before the loop below. lastError()
  // therefore holds only the final call's text by then, and the statuses are what cover the
  // others.
  const std::vector<ov_status> statuses = {
      ov_host_attach(nullptr, view, view),
      ov_host_move_to_window(nullptr, view, view),
      ov_host_detach(nullptr),
      ov_host_set_preview_frame(nullptr, 0, 0, 1, 1, 1),
      ov_host_set_preview_visible(nullptr, true),
      ov_host_set_surround_color(nullptr, 0, 0, 0),
      ov_host_begin_layout_drag(nullptr),
      ov_host_end_layout_drag(nullptr),
      ov_host_set_preview_size(nullptr, 1, 1),
      ov_host_set_freezes_clock(nullptr, true),
      ov_host_capture_presented_frame(nullptr, nullptr),
      ov_host_set_evaluator(nullptr, nullptr),
      ov_host_set_parameter_values(nullptr, values.data(), values.size()),
      ov_host_set_program_parameter_values(nullptr, values.data(), values.size()),
      ov_host_set_compare_parameter_values(nullptr, nullptr, 0),
      ov_host_set_global_modulation_values(nullptr, values.data(), values.size()),
      ov_host_set_wipe_position(nullptr, 0.5),
      ov_host_reset_feedback(nullptr),
      ov_host_clock_seconds(nullptr, &seconds),
      ov_host_kernel_builds(nullptr, &made, &building),
      ov_host_set_zoom(nullptr, 2, 0.5, 0.5),
      ov_host_zoom_by(nullptr, 2, 0, 0),
      ov_host_pan_by(nullptr, 1, 1),
      ov_host_zoom_state(nullptr, &zoom),
      ov_host_invalidate_preview(nullptr),
      ov_host_stats_start(nullptr, nullptr),
  };
  // The index printed on a failure is the call's place in the list above, counted from 0.
  for (std::size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(statuses[i], OV_STATUS_INVALID_ARGUMENT) << i;
  // This is the text of ov_host_stats_start, which also got a NULL output. The host is thus
  // checked before the output, and before the answer about missing hooks.
  EXPECT_EQ(lastError(), "host is NULL");
  EXPECT_EQ(ov_host_stats_json(nullptr).data, nullptr);
  EXPECT_EQ(lastError(), "host is NULL");
  EXPECT_EQ(ov_host_on_eval_event(nullptr, [](void*, const void*) {}, nullptr), nullptr);
  EXPECT_EQ(lastError(), "host is NULL");
}

TEST_F(HostTest, BanksTakeExactlyTheTablesFiniteValues) {
  const std::vector<double> good(OV_PARAM_COUNT, 0.5);
  std::vector<double> nan = good;
  // The NaN sits in the last value and the infinity below in the first, so the check has to reach
  // both ends of the bank.
  nan.back() = kNaN;
  std::vector<double> infinite = good;
  infinite.front() = std::numeric_limits<double>::infinity();
  using Setter = ov_status (*)(ov_host_handle*, const double*, uint64_t);
  // The four setters share one signature, so a single loop holds each bank to the same rules.
  const Setter setters[] = {ov_host_set_parameter_values, ov_host_set_program_parameter_values,
                            ov_host_set_compare_parameter_values, ov_host_set_global_modulation_values};
  const std::string countMessage = "values must be ov_param_count() doubles";
  for (const Setter set : setters) {
    // NULL with the full count is answered with the same text as a wrong count.
    EXPECT_EQ(set(host, nullptr, OV_PARAM_COUNT), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), countMessage);
    EXPECT_EQ(set(host, good.data(), OV_PARAM_COUNT - 1), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), countMessage);
    EXPECT_EQ(set(host, nan.data(), OV_PARAM_COUNT), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), "values must be finite");
    EXPECT_EQ(set(host, infinite.data(), OV_PARAM_COUNT), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(set(host, good.data(), OV_PARAM_COUNT), OV_STATUS_OK);
  }
  // NULL with count 0 clears the compare look; only there.
  EXPECT_EQ(ov_host_set_compare_parameter_values(host, nullptr, 0), OV_STATUS_OK);
  EXPECT_EQ(ov_host_set_parameter_values(host, nullptr, 0), OV_STATUS_INVALID_ARGUMENT);

  // A refused call keeps the bank.
  const std::uint64_t revision = host->renderer->previewSnapshot().revision;
  // The values are refused before they reach the preview, so its revision does not move.
  EXPECT_EQ(ov_host_set_parameter_values(host, nan.data(), OV_PARAM_COUNT), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(host->renderer->previewSnapshot().revision, revision);
}

TEST_F(HostTest, WipeZoomPanAndClockCheckTheirNumbers) {
  struct Wipe {
    double position;
    ov_status status;
  };
  // -1 is a special value beside the range, not its lower end, which is why -0.5 is refused
  // although it lies between two accepted positions.
  for (const Wipe w : {Wipe{-1, OV_STATUS_OK}, Wipe{0, OV_STATUS_OK}, Wipe{1, OV_STATUS_OK}, Wipe{0.25, OV_STATUS_OK},
                       Wipe{-0.5, OV_STATUS_INVALID_ARGUMENT}, Wipe{1.0001, OV_STATUS_INVALID_ARGUMENT},
                       Wipe{kNaN, OV_STATUS_INVALID_ARGUMENT}}) {
    EXPECT_EQ(ov_host_set_wipe_position(host, w.position), w.status) << w.position;
    if (w.status != OV_STATUS_OK) {
      EXPECT_EQ(lastError(), "wipe must be -1 or in [0,1]");
    }
  }
  // 0.25 was the last accepted position; the three refusals after it changed nothing.
  EXPECT_EQ(host->renderer->wipePosition(), 0.25);

  EXPECT_EQ(ov_host_set_zoom(host, kNaN, 0.5, 0.5), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "zoom and centre must be finite");
  EXPECT_EQ(ov_host_set_zoom(host, 2, 0.5, INFINITY), OV_STATUS_INVALID_ARGUMENT);
  // One text covers both faults: a factor of 0, and a good factor with a NaN in the point.
  const std::string factor = "zoom factor must be finite and > 0, the point finite";
  EXPECT_EQ(ov_host_zoom_by(host, 0, 1, 1), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), factor);
  EXPECT_EQ(ov_host_zoom_by(host, 2, kNaN, 1), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), factor);
  EXPECT_EQ(ov_host_pan_by(host, 1, kNaN), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "pan delta must be finite");

  // One byte short of the record is enough for a refusal.
  ov_zoom_state state{sizeof(ov_zoom_state) - 1, 0, 0, 0, 0};
  EXPECT_EQ(ov_host_zoom_state(host, &state), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "out must be an ov_zoom_state");
  EXPECT_EQ(ov_host_zoom_state(host, nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(ov_host_set_zoom(host, 4, 0, 1), OV_STATUS_OK);
  // A caller may state a size other than this version's, as long as it is not smaller. The call
  // writes back the size it filled in.
  state.size = 64;
  EXPECT_EQ(ov_host_zoom_state(host, &state), OV_STATUS_OK);
  EXPECT_EQ(state.size, sizeof(ov_zoom_state));
  EXPECT_EQ(state.zoom, 4.0);
  // At zoom 4 the view shows a quarter of the picture, so its centre must stay half of that,
  // 0.125, away from each edge. The requested 0 becomes 0.125, and the requested 1 becomes 1 -
  // 0.125 = 0.875.
  EXPECT_EQ(state.center_x, 0.125);
  EXPECT_EQ(state.center_y, 0.875);

  EXPECT_EQ(ov_host_clock_seconds(host, nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "out_seconds is NULL");
  // Starts at -1, so the 0 expected below must come from the call.
  double seconds = -1;
  EXPECT_EQ(ov_host_clock_seconds(host, &seconds), OV_STATUS_OK);
  EXPECT_EQ(seconds, 0.0);
  EXPECT_EQ(ov_host_reset_feedback(host), OV_STATUS_OK);

  std::uint64_t made = 0;
  // 7 builds under way with 0 made would fail the last check, so the call has to write the numbers
  // for it to pass.
  std::uint64_t building = 7;
  EXPECT_EQ(ov_host_kernel_builds(host, &made, nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "out is NULL");
  EXPECT_EQ(ov_host_kernel_builds(host, &made, &building), OV_STATUS_OK);
  EXPECT_LE(building, made);
}

}  // namespace
}  // namespace orvelune::capi::testing

namespace orvelune::capi::testing {
namespace {

TEST(HostWithoutAGpu, CreationFailsWithTheRenderersText) {
  // The variable has to be set by whoever runs the tests on a machine without drivers; elsewhere
  // creation would succeed and the checks below would fail.
  if (std::getenv("ORVELUNE_TEST_NO_DEVICE") == nullptr) GTEST_SKIP() << "needs a machine without Vulkan drivers";
  ov_host_handle* host = nullptr;
  EXPECT_EQ(ov_host_create(nullptr, &host), OV_STATUS_NATIVE_FAILURE);
  EXPECT_EQ(lastError(), "No Metal device available.");
  EXPECT_EQ(host, nullptr);
}

}  // namespace
}  // namespace orvelune::capi::testing
