// The idle card handed to the preview: the record's checks and the picture
// the renderer then shows.
#include "host.h"
#include "host_fixture.h"
#include "orvelune/idle/idle_card.h"

namespace orvelune::capi::testing {
namespace {

// Checks ov_host_show_idle_card from both sides: records it refuses, and the picture a whole
// record puts into the renderer. The accepted case reads the source frame's texture back from the
// device and compares it byte for byte with what idle::idleScreen draws for the same state.
TEST_F(HostTest, AnIdleCardStateMustBeWhole) {
  const ov_idle_card_state whole{sizeof(ov_idle_card_state), 1, {}, OV_IDLE_FOCUS_OPEN_FILE, 0, 0, {}, 0};
  ov_idle_card_state truncated = whole;
  // Only the stated size shrinks; the memory behind the pointer is still a whole record.
  truncated.size = 19;
  struct Case {
    ov_host_handle* host;
    const ov_idle_card_state* state;
    const char* message;
  } cases[] = {
      {nullptr, &whole, "host or idle card state is NULL"},
      {host, nullptr, "host or idle card state is NULL"},
      {host, &truncated, "idle card state is truncated"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ov_host_show_idle_card(c.host, c.state), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), c.message);
  }
  EXPECT_FALSE(host->renderer->sourceFrame());
  EXPECT_FALSE(host->renderer->showsIdleImage());
}

TEST_F(HostTest, TheIdleCardBecomesThePreviewsPicture) {
  // An odd tear frame, counted as the last one.
  const ov_idle_card_state state{sizeof(ov_idle_card_state), 1, {}, OV_IDLE_FOCUS_LIVE_INPUT, 1, 0, {}, 9};
  ASSERT_EQ(ov_host_show_idle_card(host, &state), OV_STATUS_OK) << lastError();
  ASSERT_TRUE(host->renderer->showsIdleImage());
  ASSERT_TRUE(host->renderer->sourceFrame());
  ASSERT_EQ(host->renderer->imageSize(), (preview::PixelSize{1920, 1080}));

  // The record ends in 9, yet the picture expected is the one for 4, since a frame past the end is
  // held to the last.
  const auto screen = idle::idleScreen({true, OV_IDLE_FOCUS_LIVE_INPUT, true, false, 4});
  ASSERT_TRUE(screen);
  // Four bytes per pixel in rows without padding: 1920 * 4 = 7680 bytes a row, the same stride
  // getBytes is given below.
  std::vector<std::uint8_t> rgba(std::size_t(1920) * 1080 * 4);
  ASSERT_TRUE(host->renderer->device()->getBytes(host->renderer->sourceFrame()->texture(), rgba.data(), 1920 * 4).ok());
  EXPECT_TRUE(rgba == screen->pixels);
  EXPECT_EQ(host->renderer->device()->label(host->renderer->sourceFrame()->texture()), "Orvelune idle screen");
}

}  // namespace
}  // namespace orvelune::capi::testing
