/*
 * Tests the picture side of the reference guide: target sizes, resampling, texture measurement and
 * reading files from disk. The inputs are striped or flat pictures made in memory, so the expected
 * numbers can be worked out by hand. Tests that need a file write it to the temporary directory
 * through a fixture that removes it afterwards.
 */
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ov_views/guides/reference_picture.h"
#include "ov_views/guides/suggestions.h"

namespace ov_views::shell::guides::reference {
namespace {

// Horizontal bands that start with black: with period 2, rows 0 and 1 are black and rows 2 and 3
// take the colour. Brightness therefore changes down the picture and not across it.
QImage stripes(int width, int height, int period, QColor colour = Qt::white) {
  QImage image(width, height, QImage::Format_RGBA8888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, (y / period) % 2 ? colour : QColor(Qt::black));
  return image;
}

// A non-zero transformation is stored as orientation metadata while the pixels are written as
// given, so a reader has to apply it itself.
std::vector<std::uint8_t> encoded(const QImage& image, const char* format, int transformation = 0) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (transformation) writer.setTransformation(QImageIOHandler::Transformations(transformation));
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return {bytes.begin(), bytes.end()};
}

// write() remembers each path, and TearDown() deletes them even when a test has failed. The names
// are fixed, so using one again overwrites the earlier file.
class ReferenceReading : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    written.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const auto& path : written) std::filesystem::remove(path);
  }
  std::vector<std::filesystem::path> written;
};

TEST(ReferenceSizes, DisplayMeasurementAndPreviewSizesFollowTheAspect) {
  struct Case {
    std::uint32_t width, height;
    PixelSize display, measured, preview;
  } cases[] = {
      {1, 1, {768, 768}, {192, 192}, {384, 384}},
      {4000, 100, {768, 19}, {192, 8}, {640, 16}},
      {100, 4000, {19, 768}, {192, 192}, {9, 384}},
      {768, 768, {768, 768}, {192, 192}, {384, 384}},
      {1920, 1080, {768, 432}, {192, 108}, {640, 360}},
      {1080, 1920, {432, 768}, {192, 192}, {216, 384}},
      {640, 480, {768, 576}, {192, 144}, {512, 384}},
      {1, 100, {8, 768}, {192, 192}, {3, 384}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(display_size(c.width, c.height), c.display);
    EXPECT_EQ(measurement_size(c.width, c.height), c.measured);
    EXPECT_EQ(preview_size(c.width, c.height), c.preview);
  }
}

TEST(ReferenceResampling, FlatStaysFlatAndEmptyGivesBlack) {
  // Seven by five RGBA pixels with each byte at 200. Enlarging, shrinking and keeping the size
  // must all return exactly 200, which fails if the filter weights don't add up to one or the
  // edges are mixed with something else.
  const std::vector<std::uint8_t> flat(7 * 5 * 4, 200);
  for (const PixelSize to : {PixelSize{192, 8}, PixelSize{3, 3}, PixelSize{7, 5}}) {
    const auto out = resample_rgba(flat.data(), 7, 5, to);
    ASSERT_EQ(out.size(), std::size_t(to.width) * to.height * 4);
    for (std::uint8_t v : out) ASSERT_EQ(v, 200);
  }
  // No source pixels is a valid input: the result still has the full target size, with zero in
  // each byte, alpha included.
  const auto black = resample_rgba(nullptr, 0, 0, {192, 8});
  EXPECT_EQ(black, std::vector<std::uint8_t>(192 * 8 * 4, 0));
}

TEST(ReferenceMeasure, TransparencyMeasuresAsBlack) {
  QImage clear = stripes(64, 48, 2);
  // Fully transparent red: if the colour were measured without regard to alpha, the result would
  // differ from the black picture.
  clear.fill(QColor(255, 0, 0, 0));
  const auto transparent = measure(clear);
  QImage black(64, 48, QImage::Format_RGBA8888);
  black.fill(Qt::black);
  const auto dark = measure(black);
  ASSERT_TRUE(transparent && dark);
  EXPECT_EQ(transparent->colourfulness, dark->colourfulness);
  EXPECT_EQ(transparent->horizontal_detail, dark->horizontal_detail);

  // A half-transparent red half is half as colourful as an opaque one.
  QImage opaque(64, 48, QImage::Format_RGBA8888);
  opaque.fill(Qt::red);
  QImage veiled = opaque;
  veiled.fill(QColor(255, 0, 0, 128));
  // An alpha of 128 over black leaves about 0.502 of the red, and colourfulness must shrink by the
  // same factor. The tolerance leaves room for rounding to whole colour values.
  EXPECT_NEAR(measure(veiled)->colourfulness, measure(opaque)->colourfulness * 128 / 255, 0.01);
}

TEST(ReferenceMeasure, ScanLinesShowAsVerticalDetail) {
  const auto lines = measure(stripes(384, 288, 2));
  ASSERT_TRUE(lines);
  // The bands vary only from row to row, so nearly all of the detail has to be vertical.
  EXPECT_GT(lines->vertical_detail, 10 * lines->horizontal_detail);
  // Two separate decodes of equal bytes must agree on identity, so it can't depend on the object
  // or the moment of loading.
  EXPECT_EQ(png_image(encoded(stripes(8, 8, 2), "PNG"))->identity, png_image(encoded(stripes(8, 8, 2), "PNG"))->identity);
}

TEST_F(ReferenceReading, TheContentDecidesTheFormatAndTheOrientationIsApplied) {
  // JPEG bytes under a PNG name, stored rotated by a quarter turn.
  const auto path = write("reference-rotated.png", encoded(stripes(40, 20, 2), "JPEG", QImageIOHandler::TransformationRotate90));
  auto read = read_reference(path);
  ASSERT_TRUE(read) << read.error();
  const QImage shown = QImage::fromData(read->picture->png.data(), int(read->picture->png.size()), "PNG");
  EXPECT_EQ(shown.width(), 384);
  EXPECT_EQ(shown.height(), 768);
  // Upright, the stripes run down the picture: detail across it.
  EXPECT_GT(read->texture.horizontal_detail, read->texture.vertical_detail);
}

TEST_F(ReferenceReading, WhatIsNotAPictureFails) {
  // Bad content and a missing file both come back as a false result that the caller can test.
  EXPECT_FALSE(read_reference(write("reference-garbage.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'})));
  EXPECT_FALSE(read_reference(std::filesystem::temp_directory_path() / "reference-nowhere.png"));
}

}  // namespace
}  // namespace ov_views::shell::guides::reference
