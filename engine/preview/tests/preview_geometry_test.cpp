// Fitting, zoom limits, zooming about a point, panning, the magnified
// viewport and the drawing pass's uniforms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orvelune/preview/preview_geometry.h"

namespace orvelune::preview {
namespace {

TEST(PreviewGeometry, FittedPictureKeepsEqualMarginsAndAtLeastTwoPixels) {
  struct Case {
    PixelSize texture, drawable, fitted;
  };
  // Equal margins need an even difference. A square in 1000 by 999 would be 999 wide with one
  // pixel left over, so it becomes 998. The smallest side is 2, even in a drawable of one pixel,
  // but an empty texture stays empty.
  const Case cases[] = {
      // 562.5 rounds to 563, whose parity differs from 1000's.
      {{1920, 1080}, {1000, 1000}, {1000, 562}},
      {{1080, 1920}, {1000, 1000}, {562, 1000}},
      {{200, 100}, {200, 100}, {200, 100}},
      {{1, 1}, {1, 1}, {2, 2}},
      {{1, 1}, {1000, 999}, {998, 999}},
      {{0, 0}, {100, 100}, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fittedPictureSize(c.texture, c.drawable), c.fitted)
        << c.texture.width << "x" << c.texture.height << " in " << c.drawable.width << "x" << c.drawable.height;
  }
  // Magnified, each side is limited to the drawable's.
  EXPECT_EQ(zoomedPictureSize({1000, 562}, 2, {1000, 1000}), (PixelSize{1000, 1000}));
  EXPECT_EQ(zoomedPictureSize({400, 200}, 1.5, {1000, 1000}), (PixelSize{600, 300}));
  // At zoom 1 the size is passed through without the limit, even where it is larger than the
  // drawable.
  EXPECT_EQ(zoomedPictureSize({400, 200}, 1, {100, 100}), (PixelSize{400, 200}));
}

TEST(PreviewGeometry, ZoomRequestsSettleWithinTheLimits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double zoom;
    Point center;
    ZoomState settled;
  };
  // The zoom is held between 1 and 32, and a value just above 1 or one that is not a number
  // becomes 1 with the centre in the middle. Otherwise the centre keeps half a window's distance
  // from the edges: at zoom 4 that is 0.5 / 4 = 0.125, so 0 becomes 0.125 and 1 becomes 0.875. At
  // zoom 2 the range is 0.25 to 0.75, and 0.3 and 0.6 are kept.
  const Case cases[] = {
      {40, {0.5, 0.5}, {32, {0.5, 0.5}}},
      {0.5, {0.2, 0.2}, {1, {0.5, 0.5}}},
      {1.00005, {0.2, 0.2}, {1, {0.5, 0.5}}},
      {nan, {0.2, 0.2}, {1, {0.5, 0.5}}},
      {4, {0, 1}, {4, {0.125, 0.875}}},
      {2, {0.3, 0.6}, {2, {0.3, 0.6}}},
  };
  for (const Case& c : cases) {
    const ZoomState settled = limitedZoom(c.zoom, c.center);
    EXPECT_EQ(settled, c.settled) << c.zoom << " → " << settled.zoom << " at " << settled.center.x << ", "
                                  << settled.center.y;
  }
}

TEST(PreviewGeometry, ZoomingAboutAPointAndPanningFollowThePointer) {
  const Rect fitted = fittedRect({200, 200}, {400, 200});
  // The width decides: 400 into 200 gives a scale of one half, so the picture is 100 high with 50
  // above and below.
  EXPECT_EQ(fitted, (Rect{0, 50, 200, 100}));
  EXPECT_TRUE(fittedRect({200, 200}, {0, 0}).empty());

  const ZoomState unzoomed;
  // About the middle: the centre stays.
  const ZoomState middle = zoomedAbout(unzoomed, fitted, 2, {100, 100});
  EXPECT_EQ(middle, (ZoomState{2, {0.5, 0.5}}));
  // About the right edge (dx = 0.5): 0.5 + 0.5 − 0.25, the largest centre at
  // zoom 2.
  const ZoomState edge = zoomedAbout(unzoomed, fitted, 2, {200, 100});
  EXPECT_DOUBLE_EQ(edge.center.x, 0.75);
  EXPECT_EQ(limitedZoom(edge.zoom, edge.center).center.x, 0.75);
  // Zooming out never goes below 1.
  EXPECT_EQ(zoomedAbout(unzoomed, fitted, 0.25, {0, 0}).zoom, 1);

  // At zoom 1 the whole picture is visible, so there is nowhere to pan to.
  EXPECT_EQ(pannedBy(unzoomed, fitted, {30, 30}), unzoomed);
  const ZoomState panned = pannedBy({2, {0.5, 0.5}}, fitted, {20, -10});
  // The picture follows the pointer, so the centre moves the other way. The distance is measured
  // against the magnified picture: 20 of 400 takes x from 0.5 to 0.45, and -10 of 200 takes y to
  // 0.55.
  EXPECT_DOUBLE_EQ(panned.center.x, 0.5 - 20.0 / (200 * 2));
  EXPECT_DOUBLE_EQ(panned.center.y, 0.5 + 10.0 / (100 * 2));
}

TEST(PreviewGeometry, TheViewportIsCentredOnTheZoomCentreInsideThePicture) {
  const PixelSize whole = virtualSizeFor({1000, 500}, 2);
  EXPECT_EQ(whole, (PixelSize{2000, 1000}));
  // A zoom below 1 counts as 1, so the virtual picture is not smaller than the fitted one.
  EXPECT_EQ(virtualSizeFor({1000, 500}, 0.5), (PixelSize{1000, 500}));
  struct Case {
    Point center, origin;
  };
  // The origin is the centre in virtual pixels less half the viewport: 0.5 * 2000 - 400 = 600
  // across and 0.5 * 1000 - 200 = 300 down. It is then held between 0 and the last place where the
  // viewport still fits, 1200 by 600.
  const Case cases[] = {{{0.5, 0.5}, {600, 300}}, {{0, 0}, {0, 0}}, {{1, 1}, {1200, 600}}};
  for (const Case& c : cases) {
    EXPECT_EQ(viewportOriginFor({800, 400}, whole, {2, c.center}), c.origin) << c.center.x;
  }
  // At zoom 1 the centre is ignored, though it asks for the far corner.
  EXPECT_EQ(viewportOriginFor({800, 400}, whole, {1, {1, 1}}), (Point{0, 0}));
}

TEST(PreviewGeometry, UniformsSayWhichPictureShowsWhereAndHow) {
  PresentLayout layout;
  layout.picture = {1000, 562};
  layout.drawable = {1000, 1000};
  layout.wipePosition = 0.5;

  output::PresentUniforms u = presentUniformsFor(layout);
  EXPECT_FLOAT_EQ(u.scaleX, 1.0f);
  // The share of the drawable that the picture takes up, 562 of 1000 pixels.
  EXPECT_FLOAT_EQ(u.scaleY, 0.562f);
  EXPECT_EQ(u.nearest, 1u);
  EXPECT_FLOAT_EQ(u.wipe, 0.5f);
  EXPECT_FLOAT_EQ(u.lineWidth, 0.0015f);
  // No compare picture: the source, through the window, right of the line.
  EXPECT_EQ(u.nearestB, 0u);
  EXPECT_EQ(u.windowB, 1u);
  EXPECT_EQ(u.windowA, 0u);

  layout.comparePicture = true;
  // With a compare picture, the second side shows a picture of its own at its own pixels, so it is
  // no longer read through the window.
  u = presentUniformsFor(layout);
  EXPECT_EQ(u.nearestB, 1u);
  EXPECT_EQ(u.windowB, 0u);

  // The original alone, filtered at zoom 1, nearest when magnified.
  layout.showsOriginal = true;
  u = presentUniformsFor(layout);
  // Showing the original alone overrides the wipe position of 0.5 set above; -1 means that there
  // is no dividing line.
  EXPECT_FLOAT_EQ(u.wipe, -1.0f);
  EXPECT_EQ(u.windowA, 1u);
  EXPECT_EQ(u.nearest, 0u);
  layout.zoom = {2, {0.5, 0.5}};
  layout.picture = {1000, 1000};
  layout.virtualSize = {2000, 1124};
  layout.viewportOrigin = {500, 62};
  u = presentUniformsFor(layout);
  EXPECT_EQ(u.nearest, 1u);
  // The window is given in shares of the virtual picture: it starts at 500 of 2000 across and 62
  // of 1124 down, and it covers 1000 pixels each way.
  EXPECT_FLOAT_EQ(u.uvOriginX, 0.25f);
  EXPECT_FLOAT_EQ(u.uvOriginY, 62.0f / 1124);
  EXPECT_FLOAT_EQ(u.uvScaleX, 0.5f);
  EXPECT_FLOAT_EQ(u.uvScaleY, 1000.0f / 1124);
}

TEST(PreviewGeometry, OnlyAPictureOnWholePixelsIsWrittenStraightIntoThePixels) {
  struct Case {
    const char* name;
    PixelSize picture, drawable;
    bool direct;
    std::uint32_t originX, originY;
  };
  // Writing directly needs a picture that fits and margins that halve to whole pixels. 1000 - 562
  // = 438 gives an origin of 219, while 700 - 681 = 19 and 400 - 361 = 39 can't be halved.
  const Case cases[] = {
      {"letterboxed", {1000, 562}, {1000, 1000}, true, 0, 219},
      {"filling the drawable", {640, 360}, {640, 360}, true, 0, 0},
      {"an odd margin across", {681, 360}, {700, 360}, false, 0, 0},
      {"an odd margin down", {640, 361}, {640, 400}, false, 0, 0},
      {"wider than the drawable", {800, 300}, {640, 360}, false, 0, 0},
      {"empty", {0, 0}, {640, 360}, false, 0, 0},
  };
  // Red, green, blue and alpha from 0 to 1. Times 255 they are 10.97, 8.67, 6.89 and 255, which
  // round to the 11, 9, 7 and 255 expected below; cutting off the fractions would make each colour
  // one too small.
  const std::array<double, 4> surround{0.043, 0.034, 0.027, 1.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto u = presentPixelsUniformsFor(c.picture, c.drawable, surround);
    ASSERT_EQ(u.has_value(), c.direct);
    // The refused cases have no uniforms to look at.
    if (!u) continue;
    EXPECT_EQ(u->originX, c.originX);
    EXPECT_EQ(u->originY, c.originY);
    EXPECT_EQ(u->pictureWidth, c.picture.width);
    EXPECT_EQ(u->drawableHeight, c.drawable.height);
    // Blue, green, red, alpha in memory order, as the cleared drawable holds.
    EXPECT_EQ(u->surround, 7u | 9u << 8 | 11u << 16 | 255u << 24);
  }
}

}  // namespace
}  // namespace orvelune::preview
