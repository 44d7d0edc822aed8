/*
 * Exercises the movie writer from creation to a finished file: which sizes and paths it refuses,
 * and whether colours survive encoding. Creation reports failure through a null writer, a status
 * and a refusal reason. Frames are appended at rising times and finish closes the movie before
 * ffmpeg decodes it.
 */
#include "prores_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "shared_device.h"

namespace orvelune::output {
namespace {

TEST(ProResWriter, RefusesSizesTheMovieCannotHave) {
  const auto folder = gpu::testing::temporaryFolder("prores-sizes");
  // The cases cover an odd side, a zero side and a side of 4098, which is even and so tests the
  // upper limit alone.
  struct Case {
    std::uint32_t width, height;
  } cases[] = {{63, 36}, {64, 35}, {0, 36}, {64, 0}, {4098, 36}, {64, 4098}};
  for (const auto& c : cases) {
    Status status;
    ProResWriter::Refusal refusal = ProResWriter::Refusal::none;
    EXPECT_FALSE(ProResWriter::create(folder / "refused.mov", c.width, c.height, status, refusal));
    EXPECT_EQ(refusal, ProResWriter::Refusal::pictureSize) << c.width << "x" << c.height;
  }
  Status status;
  ProResWriter::Refusal refusal = ProResWriter::Refusal::none;
  // The size is one the next test writes successfully, so only the missing folder can cause this
  // refusal, and it must not be reported as pictureSize.
  EXPECT_FALSE(ProResWriter::create(folder / "missing" / "a.mov", 64, 36, status, refusal));
  EXPECT_EQ(refusal, ProResWriter::Refusal::other);
  EXPECT_TRUE(status.failed);
}

TEST(ProResWriter, KeepsTheColoursOfTheBgraPicture) {
  // Left half red, right half mid grey; decoded back to full-range RGB.
  const std::uint32_t w = 64, h = 36;
  std::vector<std::uint8_t> bgra;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      if (x < w / 2) bgra.insert(bgra.end(), {0, 0, 255, 255});
      else bgra.insert(bgra.end(), {128, 128, 128, 255});
    }
  }
  const auto folder = gpu::testing::temporaryFolder("prores-colours");
  const auto movie = folder / "colours.mov";
  Status status;
  ProResWriter::Refusal refusal;
  auto writer = ProResWriter::create(movie, w, h, status, refusal);
  ASSERT_TRUE(writer) << status.message;
  ASSERT_TRUE(writer->append(bgra.data(), w * 4, 0).ok());
  ASSERT_TRUE(writer->append(bgra.data(), w * 4, 3000).ok());
  // The end time lies after the last frame's 3000. The movie must be finished before ffmpeg reads
  // it.
  ASSERT_TRUE(writer->finish(6000).ok());
  EXPECT_EQ(writer->appendedFrames(), 2);

  const auto rgb = folder / "frame.rgb";
  const std::string command = "ffmpeg -v error -y -i '" + movie.string() +
                              "' -frames:v 1 -vf scale=out_range=pc -f rawvideo -pix_fmt rgb24 '" + rgb.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream file(rgb, std::ios::binary);
  const std::vector<std::uint8_t> out{std::istreambuf_iterator<char>(file), {}};
  // One decoded frame is 64 × 36 × 3 = 6912 bytes; checking this first keeps the indexing in at()
  // within bounds.
  ASSERT_EQ(out.size(), std::size_t(w) * h * 3);
  const auto at = [&](std::uint32_t x, std::uint32_t y, int k) { return int(out[(y * w + x) * 3 + k]); };
  const int red[3] = {255, 0, 0}, grey[3] = {128, 128, 128};
  for (int k = 0; k < 3; ++k) {
    // Columns 8 and 56 lie far from the seam at 32, where lossy coding and shared chroma can mix
    // red with grey.
    EXPECT_NEAR(at(8, 18, k), red[k], 4) << k;
    EXPECT_NEAR(at(56, 18, k), grey[k], 4) << k;
  }
}

}  // namespace
}  // namespace orvelune::output
