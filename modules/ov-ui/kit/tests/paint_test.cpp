/*
 * Draws small shapes and textures into off-screen images, then reads back single pixels or the
 * bounds of the ink. draw() hands a painter to a lambda and returns the image, so results can be
 * checked against coordinates worked out by hand. Tests that create a widget run on the KitTest
 * fixture, the others are plain cases. Faceplate holes are tested twice, as a rectangle given to
 * the painting function and through the widget that takes window coordinates.
 */
#include "ov_ui/deck/paint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QWidget>
#include <optional>

#include "kit_testing.h"
#include "ov_ui/deck/surfaces.h"

namespace ov_ui::deck::paint {
namespace {

using PaintTest = testing::KitTest;
using testing::draw;
using testing::ink_bounds;
using testing::render;

TEST(IntoImage, KeepsTheChannelOrderWithAlphaFourth) {
  Raster raster = Raster::blank(2, 1);
  raster.at(0, 0) = {-0.2, 1.7, 0.5, 1};
  raster.at(1, 0) = {0.25, 0.5, 0.75, 0.5};
  const QImage image = std::move(raster).into_image();
  ASSERT_EQ(image.size(), QSize(2, 1));
  const uchar* bytes = image.constScanLine(0);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 8), (std::vector<int>{0, 255, 128, 255, 64, 128, 191, 128}));
}

TEST(TextureImages, BuiltOnceAtTheirSizes) {
  EXPECT_EQ(matte_tile().size(), QSize(256, 256));
  EXPECT_EQ(black_sheen().size(), QSize(256, 128));
  EXPECT_EQ(brushed_tile().size(), QSize(512, 256));
  EXPECT_EQ(sheen().size(), QSize(64, 64));
  EXPECT_EQ(led_highlight(true).size(), QSize(32, 32));
  // Comparing addresses shows that a repeated call returns the same image, and that the lit and
  // unlit highlights are separate ones.
  EXPECT_EQ(&matte_tile(), &matte_tile());
  EXPECT_NE(&led_highlight(true), &led_highlight(false));
  // The lit spot is the brighter one.
  EXPECT_GT(qAlpha(led_highlight(true).pixel(11, 10)), qAlpha(led_highlight(false).pixel(11, 10)));
}

TEST(RoundedRect, RadiusWithinHalfTheShorterSide) {
  QPainterPath capsule;
  capsule.moveTo(0, 0);
  capsule.lineTo(5, 5);  // an open subpath, ended by the rectangle
  rounded_rect(capsule, QRectF(10, 0, 40, 10), 30);
  // Elements 0 and 1 are the open subpath, so 2 is the rectangle's start. The radius of 30 is cut
  // to 5, half the height of 10, which puts x at 10 + 5.
  EXPECT_EQ(capsule.elementAt(2).x, 15);  // starts at left + r on the top edge
  EXPECT_EQ(capsule.elementAt(2).y, 0);
  EXPECT_TRUE(capsule.contains(QPointF(15, 5)));       // centre of the left half-disc
  // The point is 4.4 from the centre (15, 5) on both axes, about 6.2 in all and beyond the radius
  // of 5.
  EXPECT_FALSE(capsule.contains(QPointF(10.6, 0.6)));  // outside its arc
  EXPECT_TRUE(capsule.contains(QPointF(30, 0.2)));

  for (const double radius : {0.0, -4.0}) {
    QPainterPath square;
    rounded_rect(square, QRectF(0, 0, 40, 10), radius);
    EXPECT_TRUE(square.contains(QPointF(0.2, 0.2))) << radius;
    EXPECT_EQ(square.boundingRect(), QRectF(0, 0, 40, 10));
  }
}

TEST(StrokeBorder, NeedsRoomAndStaysInside) {
  const auto border = [](QSize size) {
    // Two spare pixels on every side would show ink that strays outside the rectangle.
    return draw(size + QSize(4, 4),
                [&](QPainter& p) { stroke_border(p, QRectF(QPointF(2, 2), QSizeF(size)), 4, 1, QColor(Qt::black)); });
  };
  // Two sides of 1 pixel need a width of 2, so at width 1 nothing is drawn.
  EXPECT_TRUE(ink_bounds(border({1, 10})).isEmpty());
  EXPECT_EQ(ink_bounds(border({2, 10})), QRect(2, 2, 2, 10));
  const QImage ring = border({20, 10});
  EXPECT_EQ(ink_bounds(ring), QRect(2, 2, 20, 10));
  EXPECT_EQ(qAlpha(ring.pixel(12, 7)), 0) << "a border, not a fill";
  // The gradient form, as the rims use it.
  const QImage rim = draw({20, 20}, [](QPainter& p) {
    stroke_border(p, QRectF(0, 0, 20, 20), 5, 1, vertical_gradient(QRectF(0, 0, 20, 20), Qt::black, Qt::white));
  });
  EXPECT_LT(qRed(rim.pixel(10, 0)), 40);
  EXPECT_GT(qRed(rim.pixel(10, 19)), 215);
}

TEST(PaintTiled, ClippedToItsBounds) {
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::red);
  const QImage small = draw({30, 30}, [&](QPainter& p) { paint_tiled(p, QRectF(5, 5, 5, 3), tile); });
  EXPECT_EQ(ink_bounds(small), QRect(5, 5, 5, 3));
  const QImage none = draw({30, 30}, [&](QPainter& p) { paint_tiled(p, QRectF(5, 5, 0, 20), tile); });
  EXPECT_TRUE(ink_bounds(none).isEmpty());
  // 20 is two and a half tiles, so the last row and column of tiles must be cut.
  const QImage many = draw({30, 30}, [&](QPainter& p) { paint_tiled(p, QRectF(1, 1, 20, 20), tile); });
  EXPECT_EQ(ink_bounds(many), QRect(1, 1, 20, 20));
}

TEST(Faceplate, PaintsAroundTheHole) {
  const QRectF bounds(0, 0, 100, 80);
  const auto plate = [&](std::optional<QRectF> hole) {
    return draw({100, 80}, [&](QPainter& p) { faceplate_background_around(p, bounds, false, hole); });
  };
  EXPECT_TRUE(ink_bounds(plate(QRectF(-5, -5, 200, 200))).isEmpty()) << "a hole over everything";
  const QImage outside = plate(QRectF(150, 10, 20, 20));
  const QImage whole = plate(std::nullopt);
  EXPECT_EQ(outside, whole);
  for (const QPoint p : {QPoint(0, 0), QPoint(99, 79), QPoint(50, 40)}) EXPECT_EQ(qAlpha(whole.pixel(p)), 255);

  // The hole covers x 0 to 49 and y 10 to 49. The pixels compared below lie just right of, above
  // and below it; matching the whole plate means the texture does not restart beside the hole.
  const QImage left = plate(QRectF(0, 10, 50, 40));
  EXPECT_EQ(qAlpha(left.pixel(0, 30)), 0) << "no band left of a hole on the left edge";
  EXPECT_EQ(qAlpha(left.pixel(49, 49)), 0);
  EXPECT_EQ(left.pixel(50, 30), whole.pixel(50, 30)) << "the texture runs on beside the hole";
  EXPECT_EQ(left.pixel(10, 9), whole.pixel(10, 9));
  EXPECT_EQ(left.pixel(10, 50), whole.pixel(10, 50));
}

TEST(Faceplate, FinishesDifferInBrightness) {
  const auto mean_lightness = [](bool dark) {
    const QImage image = draw({64, 64}, [&](QPainter& p) { paint_faceplate(p, QRectF(0, 0, 64, 64), dark); });
    double sum = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) sum += QColor(image.pixel(x, y)).lightnessF();
    }
    return sum / (64 * 64);
  };
  EXPECT_NEAR(mean_lightness(false), 0.74, 0.04);
  EXPECT_NEAR(mean_lightness(true), 0.13, 0.03);
}

TEST_F(PaintTest, FaceplateWidgetTakesItsHoleInWindowCoordinates) {
  QWidget window;
  window.resize(120, 100);
  auto* plate = new surfaces::Faceplate(&window);
  plate->setGeometry(10, 20, 100, 60);
  plate->set([] { return std::optional<QRectF>(QRectF(30, 40, 20, 10)); });
  window.show();
  const QImage image = render(*plate);
  // The plate sits at (10, 20), so the window hole at (30, 40) starts at (20, 20) in the plate's
  // own image.
  EXPECT_EQ(qAlpha(image.pixel(20 + 5, 20 + 5)), 0) << "window (35, 45) is in the hole";
  EXPECT_EQ(qAlpha(image.pixel(5, 5)), 255);
  EXPECT_EQ(qAlpha(image.pixel(45, 25)), 255) << "right of the hole";
  plate->set();
  EXPECT_EQ(qAlpha(render(*plate).pixel(25, 25)), 255) << "no hole any more";
}

TEST_F(PaintTest, FaceCachePaintsAgainOnlyWhenNeeded) {
  QWidget widget;
  widget.resize(10, 10);
  FaceCache cache;
  int painted = 0;
  const auto paint_once = [&] {
    draw({10, 10}, [&](QPainter& p) { cache.draw(p, widget, [&](QPainter&) { ++painted; }); });
  };
  paint_once();
  paint_once();
  EXPECT_EQ(painted, 1);
  cache.invalidate();
  paint_once();
  EXPECT_EQ(painted, 2);
  // A new widget size makes the cached face stale without a call to invalidate().
  widget.resize(12, 10);
  paint_once();
  EXPECT_EQ(painted, 3);
}

}  // namespace
}  // namespace ov_ui::deck::paint
