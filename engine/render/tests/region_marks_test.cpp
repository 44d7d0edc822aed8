// Blob tracking: the seven kernels in the chain's order and grids, read back
// through the marks they choose and the picture they draw.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel_harness.h"
#include "test_pictures.h"

namespace orvelune::gpu::testing {
namespace {

constexpr std::uint32_t kCells = 128 * 72;

struct Tracked {
  RegionMarksResult result{};
  Picture picture;
  Picture labelTexts;  // a texel a mark: glyphs four bits each in x and y, the count in z
};

// A label's text as the glyph indices of its characters (10 a comma, 11 a
// percent sign).
std::vector<std::uint32_t> labelText(const Picture& texts, std::uint32_t k) {
  const float* t = texts.at(k, 0);
  std::vector<std::uint32_t> glyphs;
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(t[2]); ++i) {
    glyphs.push_back((static_cast<std::uint32_t>(t[i < 4 ? 0 : 1]) >> (4 * (i % 4))) & 15u);
  }
  return glyphs;
}

class RegionMarks : public KernelTest {
 protected:
  // The blob-tracking record of a look with boxes, fitted to a picture of
  // this size.
  static RegionMarksUniforms marksFor(std::uint32_t width, std::uint32_t height) {
    CRTParameters look;
    look.regionStyle = 1;
    look.regionMix = 1.0f;
    RegionMarksUniforms u = plannedRecord(look, &FramePlan::regionMarksOn, &FramePlan::regionMarks);
    u.pixelAspect = u.pictureAspect * height / width;
    u.lineWidth = 16.0f;  // two lines of these small pictures: full ink on the edge
    return u;
  }

  Tracked track(const Picture& picture, const RegionMarksUniforms& u) {
    const BufferHandle mask = buffer(kCells * 4), parents = buffer(kCells * 4);
    const BufferHandle result = buffer(sizeof(RegionMarksResult)), statistics = buffer(kCells * 32);
    const TextureHandle in = upload(picture), out = blank(picture.width, picture.height);
    Bindings b;
    b.buffer(8, mask).buffer(9, parents).buffer(10, result).buffer(11, statistics);
    b.texture(0, in).texture(1, out).record(0, u);
    EXPECT_TRUE(run("regionMarksMask", b, 128, 72));
    for (const char* kernel : {"regionMarksParents", "regionMarksJoin", "regionMarksClear", "regionMarksAccumulate"}) {
      EXPECT_TRUE(run(kernel, b, kCells, 1)) << kernel;
    }
    EXPECT_TRUE(run("regionMarksSelect", b, 1, 1));
    const TextureHandle texts = blank(16, 1);
    Bindings labels = b;
    labels.texture(1, texts);
    EXPECT_TRUE(run("regionMarksLabels", labels, 16, 1));
    b.texture(5, texts);
    EXPECT_TRUE(run("regionMarksOverlay", b, picture.width, picture.height));
    Tracked t;
    std::memcpy(&t.result, device->contents(result), sizeof(RegionMarksResult));
    t.picture = download(out);
    t.labelTexts = download(texts);
    return t;
  }
};

TEST_F(RegionMarks, AWhiteRectangleOnBlackIsOneRegionWithItsBox) {
  // 256 × 144 samples: two by two for each cell; the rectangle covers cells
  // 32 … 63 across and 18 … 35 down.
  const Picture picture = rectanglePicture(256, 144, 64, 36, 128, 72);
  RegionMarksUniforms u = marksFor(256, 144);
  u.centers = 0;
  const Tracked t = track(picture, u);
  ASSERT_EQ(t.result.count, 1u);
  const RegionMark& m = t.result.regions[0];
  EXPECT_EQ(m.left, 32u);
  EXPECT_EQ(m.top, 18u);
  EXPECT_EQ(m.right, 63u);
  EXPECT_EQ(m.bottom, 35u);
  EXPECT_EQ(m.area, 32u * 18u);
  EXPECT_EQ(m.firstPixel, 18u * 128u + 32u);
  EXPECT_EQ(m.sumX, (32u + 63u) * 16u * 18u);
  EXPECT_EQ(m.sumY, (18u + 35u) * 9u * 32u);
  EXPECT_EQ(t.result.labels[0].visible, 1u);
  EXPECT_EQ(t.result.regions[1].area, 0u);

  // The box is drawn in the ink on the rectangle's outline, nothing else.
  const float* edge = t.picture.at(96, 36);
  EXPECT_NEAR(edge[0], u.red, 1e-5f);
  EXPECT_NEAR(edge[1], u.green, 1e-5f);
  EXPECT_NEAR(edge[2], u.blue, 1e-5f);
  EXPECT_EQ(t.picture.at(80, 60)[0], 1.0f);
  EXPECT_EQ(t.picture.at(200, 120)[0], 0.0f);
}

TEST_F(RegionMarks, LabelsSpellTheMarksNumberCentroidOrArea) {
  // Cells 10 … 29 across and 10 … 19 down: the centroid 16 % across and
  // 21 % down (cell centres 20 and 15), the area 2 % of the picture.
  const Picture picture = rectanglePicture(256, 144, 20, 20, 60, 40);
  const struct {
    const char* name;
    std::uint32_t labels;
    std::vector<std::uint32_t> text;
  } cases[] = {{"number", 1, {1}}, {"centroid", 2, {1, 6, 10, 2, 1}}, {"area", 3, {2, 11}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegionMarksUniforms u = marksFor(256, 144);
    u.labels = c.labels;
    const Tracked t = track(picture, u);
    ASSERT_EQ(t.result.count, 1u);
    EXPECT_EQ(labelText(t.labelTexts, 0), c.text);
  }
}

TEST_F(RegionMarks, ChoosesTheLargestMarksAboveTheMinimumArea) {
  // A large rectangle, a small one, and a pair that touch only at a corner.
  Picture picture = rectanglePicture(256, 144, 10, 10, 90, 70);
  for (std::uint32_t y = 100; y < 110; ++y) {
    for (std::uint32_t x = 200; x < 210; ++x) picture.set(x, y, {1, 1, 1, 1});
  }
  for (std::uint32_t y = 100; y < 120; ++y) {
    for (std::uint32_t x = 20; x < 40; ++x) {
      if ((x < 30) == (y < 110)) picture.set(x, y, {1, 1, 1, 1});
    }
  }
  const struct {
    const char* name;
    std::uint32_t limit;
    float minimumArea;
    std::vector<std::uint32_t> areas;
  } cases[] = {
      {"all, largest first", 16, 0.0f, {40 * 30, 2 * 5 * 5, 5 * 5}},
      {"limited to one", 1, 0.0f, {40 * 30}},
      {"small ones below the minimum", 16, 40.0f / kCells, {40 * 30, 2 * 5 * 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegionMarksUniforms u = marksFor(256, 144);
    u.limit = c.limit;
    u.minimumArea = c.minimumArea;
    const Tracked t = track(picture, u);
    ASSERT_EQ(t.result.count, c.areas.size());
    for (std::size_t k = 0; k < c.areas.size(); ++k) EXPECT_EQ(t.result.regions[k].area, c.areas[k]) << k;
  }
}

TEST_F(RegionMarks, FindsDarkRegionsAndCountsRowsFromThePictureTop) {
  const Picture bright = rectanglePicture(256, 144, 64, 36, 128, 72);
  const Picture dark = rectanglePicture(256, 144, 64, 36, 128, 72, 0.0f, 1.0f);
  Picture flipped(256, 144);
  for (std::uint32_t y = 0; y < 144; ++y) std::memcpy(flipped.at(0, y), bright.at(0, 143 - y), 256 * 16);

  RegionMarksUniforms u = marksFor(256, 144);
  const RegionMark expected = track(bright, u).result.regions[0];
  u.dark = 1;
  const Tracked fromDark = track(dark, u);
  u.dark = 0;
  u.rowZeroIsBottom = 1;
  const Tracked fromFlipped = track(flipped, u);
  for (const Tracked* t : {&fromDark, &fromFlipped}) {
    ASSERT_EQ(t->result.count, 1u);
    EXPECT_EQ(std::memcmp(&t->result.regions[0], &expected, sizeof expected), 0);
  }
  // Drawn where the picture's top edge of the box is, in memory rows from the bottom.
  EXPECT_NEAR(fromFlipped.picture.at(96, 143 - 36)[1], u.green, 1e-5f);
}

}  // namespace
}  // namespace orvelune::gpu::testing
