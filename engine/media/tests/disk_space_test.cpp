/*
 * Checks how byte counts are worded and how free space is looked up for paths that may not exist
 * yet.
 */
#include "orvelune/media/disk_space.h"

#include <gtest/gtest.h>

#include <limits>

#include "clips.h"

namespace orvelune::media {
namespace {

// Bytes are cut to whole numbers but larger units are rounded, and rounding may move up a unit:
// 999,500 would read 1000 KB, so it becomes 1 MB.
TEST(ByteCount, DecimalUnitsForDisplay) {
  const struct {
    double bytes;
    const char* text;
  } cases[] = {
      {-5, "0 bytes"},
      {std::numeric_limits<double>::quiet_NaN(), "0 bytes"},
      {0, "0 bytes"},
      {1, "1 byte"},
      {1.9, "1 byte"},
      {999, "999 bytes"},
      {1000, "1 KB"},
      {1499, "1 KB"},
      {1500, "2 KB"},
      {999'499, "999 KB"},
      {999'500, "1 MB"},
      {1'500'000, "1.5 MB"},
      {12'340'000, "12.3 MB"},
      {1'000'000'000, "1 GB"},
      {2'345'678'901, "2.35 GB"},
      {3.2e12, "3.2 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(OVLByteCount(c.bytes), c.text) << c.bytes;
}

// A missing file falls back to its folder; a missing folder gives -1.
TEST(AvailableBytes, ReadsTheVolumeOfAFolderOrOfAFilesFolder) {
  const auto folder = test::scratchFolder();
  EXPECT_GT(OVLAvailableBytes(folder), 0);
  EXPECT_GT(OVLAvailableBytes(folder / "not-yet-written.mov"), 0);
  EXPECT_EQ(OVLAvailableBytes(folder / "missing-folder" / "out.mov"), -1);
}

}  // namespace
}  // namespace orvelune::media
