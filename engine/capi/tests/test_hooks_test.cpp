// The preview's measuring hooks across the interface, for hosts that ask for
// them in builds that have them.
#include <nlohmann/json.hpp>

#include "fake_toolkit.h"
#include "host.h"
#include "host_fixture.h"
#include "orvelune/media/png_data.h"

namespace orvelune::capi::testing {
namespace {

using namespace std::chrono_literals;

#ifdef ORVELUNE_QA_HOOKS

// Follows one host from its first refusals to a captured preview frame. The first-drawable
// listener and the statistics are started before the views are attached, so the first frame falls
// within both. The idle card gives the preview something to draw, and the main queue is pumped
// until a capture succeeds. The captured PNG and the statistics must then agree on the 64 by 36
// size. The test exists only in builds that define ORVELUNE_QA_HOOKS.
TEST(HostTestHooks, StatisticsAndCapturesOfWhatThePreviewPresented) {
  useTestPipelineCache();
  const ov_host_config config{sizeof(ov_host_config), 0, {sizeof(ov_gpu_device), OV_GPU_BACKEND_DEFAULT, nullptr}, 1,
                              {}};
  ov_host_handle* host = nullptr;
  ASSERT_EQ(ov_host_create(&config, &host), OV_STATUS_OK) << lastError();

  // The caller sets the record's size. A successful capture puts a text in it that has to be freed
  // with ov_string_free.
  ov_string capture{sizeof(ov_string), 0, nullptr, 0};
  EXPECT_EQ(ov_host_capture_presented_frame(host, &capture), OV_STATUS_NOT_FOUND);
  EXPECT_EQ(lastError(), "No completed, presented preview frame is available.");
  EXPECT_EQ(ov_host_capture_presented_frame(host, nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(ov_host_stats_start(host, nullptr), OV_STATUS_INVALID_ARGUMENT);

  // The listener writes to this local through its context pointer, so it is cancelled before the
  // test ends.
  int firstDrawables = 0;
  ov_listener* first = ov_host_on_first_drawable(
      host, [](void* ctx, const void*) { ++*static_cast<int*>(ctx); }, &firstDrawables);
  ASSERT_NE(first, nullptr) << lastError();
  std::uint64_t started = 0;
  ASSERT_EQ(ov_host_stats_start(host, &started), OV_STATUS_OK);
  EXPECT_GT(started, 0u);

  FakeWindow window;
  FakeView top, sibling;
  top.window = &window;
  top.frame = {0, 0, 64, 36};
  sibling.parent = &top;
  sibling.frame = {0, 0, 64, 36};
  FakeRecord topRecord{top}, siblingRecord{sibling};
  ASSERT_EQ(ov_host_attach(host, topRecord.native(), siblingRecord.native()), OV_STATUS_OK) << lastError();
  ASSERT_EQ(ov_host_set_preview_frame(host, 0, 0, 64, 36, 1), OV_STATUS_OK);
  const ov_idle_card_state card{sizeof(ov_idle_card_state), 0, {}, 0, 0, 1, {}, 0};
  ASSERT_EQ(ov_host_show_idle_card(host, &card), OV_STATUS_OK) << lastError();
  // The capture is refused until a frame has been presented, so the call itself is the condition.
  // The first success ends the loop, which leaves one string to free.
  ASSERT_TRUE(mainQueue().pumpUntil(
      [&] { return ov_host_capture_presented_frame(host, &capture) == OV_STATUS_OK; }, 60s))
      << lastError();
  const media::PixelBufferRef png = media::decodePng(reinterpret_cast<const std::uint8_t*>(capture.data), capture.length);
  // Freed as soon as it is decoded and before the ASSERT, which would leave the test on a failure
  // and skip the release.
  ov_string_free(capture);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 64);
  EXPECT_EQ(png->height(), 36);
  // Further frames may have been presented during the wait, but the listener must have been told
  // once.
  EXPECT_EQ(firstDrawables, 1);

  const ov_string stats = ov_host_stats_json(host);
  ASSERT_NE(stats.data, nullptr) << lastError();
  const auto document = nlohmann::json::parse(std::string(stats.data, stats.length));
  ov_string_free(stats);
  EXPECT_GE(document.at("frames").size(), 1u);
  EXPECT_EQ(document.at("preview").at("drawable_size"), nlohmann::json::array({64, 36}));

  ov_listener_cancel(first);
  ov_host_destroy(host);
  // Runs what is still queued after the host is gone, while the fake views are still alive.
  pump();
}

#endif

}  // namespace
}  // namespace orvelune::capi::testing
