// The monitor channel caption across the interface.
#include <gtest/gtest.h>

#include <string>

#include "boundary.h"
#include "orvelune/ov_capi.h"

namespace orvelune {
namespace {

TEST(ChannelRaster, RefusesWithoutWritableOutputsOrUtf8) {
  const char* refusal = "channel raster requires writable outputs and UTF-8 name";
  // The odd starting values 11, 12 and 99 serve as markers: finding them unchanged proves that a
  // refused call wrote nothing.
  std::uint32_t width = 11, height = 12;
  const ov_string untouched{sizeof(ov_string), 0, nullptr, 99};
  ov_string raster = untouched;
  ov_string small = untouched;
  // One byte less than the 24 of a whole ov_string, so the output counts as too small.
  small.size = 23;
  // A null name is refused here because its length is 3. "CA\xC3" breaks off inside a two-byte
  // sequence, and the last name encodes a surrogate, which UTF-8 forbids.
  const struct {
    const char* name;
    std::uint64_t length;
    std::uint32_t* width;
    std::uint32_t* height;
    ov_string* out;
    const char* message;
  } cases[] = {
      {"CAM", 3, nullptr, &height, &raster, refusal},
      {"CAM", 3, &width, nullptr, &raster, refusal},
      {"CAM", 3, &width, &height, nullptr, refusal},
      {"CAM", 3, &width, &height, &small, refusal},
      {nullptr, 3, &width, &height, &raster, refusal},
      {"CA\xC3", 3, &width, &height, &raster, "channel name must be UTF-8"},
      {"\xED\xA0\x80", 3, &width, &height, &raster, "channel name must be UTF-8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ov_monitor_channel_raster(7, c.name, c.length, c.width, c.height, c.out), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(capi::lastError(), c.message);
    EXPECT_EQ(width, 11u);
    EXPECT_EQ(height, 12u);
    EXPECT_EQ(raster.length, 99u);
  }
}

TEST(ChannelRaster, ReturnsRgbaOfTheReportedSize) {
  // A null name with length 0 is valid and still gives a picture.
  for (const auto& [name, length] : {std::pair<const char*, std::uint64_t>{"Studio", 6}, {nullptr, 0}}) {
    std::uint32_t width = 0, height = 0;
    ov_string raster{sizeof(ov_string), 0, nullptr, 0};
    ASSERT_EQ(ov_monitor_channel_raster(123, name, length, &width, &height, &raster), OV_STATUS_OK);
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);
    ASSERT_NE(raster.data, nullptr);
    EXPECT_EQ(raster.size, sizeof(ov_string));
    // Four bytes per pixel with no padding between rows: 100 by 20 would be 8000 bytes. Widening
    // first keeps the product out of 32-bit arithmetic.
    EXPECT_EQ(raster.length, std::uint64_t(width) * height * 4);
    ov_string_free(raster);
  }
}

}  // namespace
}  // namespace orvelune
