/*
 * Draws dark lines at a known spacing and checks that the measured period and line count match,
 * first from pixel buffers and then from a picture file. Input that cannot be measured must give
 * an empty result: another pixel format, a null buffer, a missing file or a folder.
 */
#include "orvelune/media/measure_lines.h"

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "clips.h"

namespace orvelune::media {
namespace {

// Dark one-row lines every 4.5 rows on a bright 1080-row picture.
bool darkRow(int y) {
  // Lines fall on rows 0, 4, 9, 13, 18 and so on, with gaps of 4 and 5 in turn, so only a
  // measurement finer than a row finds 4.5. The loop ends because the line positions keep growing
  // past y.
  for (int k = 0;; ++k) {
    const int line = static_cast<int>(std::floor(4.5 * k));
    if (line == y) return true;
    if (line > y) return false;
  }
}

TEST(MeasureLines, ReadsBGRAWholeAndX420OnItsLumaPlane) {
  const int width = 64, height = 1080;
  auto bgra = PixelBuffer::create(PixelFormat::BGRA8, width, height);
  auto x420 = PixelBuffer::create(PixelFormat::YCbCr420Video10, width, height);
  ASSERT_TRUE(bgra && x420);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t level = darkRow(y) ? 51 : 204;
    std::memset(bgra->row(0, y), level, std::size_t(width) * 4);
    auto* luma = reinterpret_cast<std::uint16_t*>(x420->row(0, y));
    // Maps 0 to 255 onto the 10-bit video range 64 to 940 and shifts it into the upper bits of the
    // 16-bit sample: 51 becomes 239 and 204 becomes 764 before the shift.
    const std::uint16_t code = static_cast<std::uint16_t>((64 + level * 876 / 255) << 6);
    for (int x = 0; x < width; ++x) luma[x] = code;
  }
  for (const PixelBuffer* buffer : {bgra.get(), x420.get()}) {
    const auto found = OVLMeasureLines(buffer);
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->period, 4.5f, 1e-3);
    // 1080 / 4.5 = 240; the last line, k = 239, lies on row 1075.
    EXPECT_EQ(found->lines, 240);
  }

  auto half = PixelBuffer::create(PixelFormat::RGBA16Float, width, height);
  EXPECT_FALSE(OVLMeasureLines(half.get()));
  EXPECT_FALSE(OVLMeasureLines(nullptr));
}

TEST(MeasureLines, ReadsPictureFiles) {
  // The process id keeps test runs at the same time from writing to or removing each other's
  // folder.
  const auto folder = test::scratchFolder() / ("measure-lines-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "lines.png").string();
  const int width = 64, height = 1080;
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    std::memset(&rgb[std::size_t(y) * width * 3], darkRow(y) ? 51 : 204, std::size_t(width) * 3);
  }
  auto out = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->open(path, OIIO::ImageSpec(width, height, 3, OIIO::TypeDesc::UINT8)));
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, rgb.data()));
  // The file has to be finished before it is read back below.
  out->close();

  const auto found = OVLMeasureLinesInImage(path);
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->period, 4.5f, 1e-3);
  EXPECT_EQ(found->lines, 240);

  EXPECT_FALSE(OVLMeasureLinesInImage((folder / "missing.png").string()));
  EXPECT_FALSE(OVLMeasureLinesInImage(folder.string()));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orvelune::media
