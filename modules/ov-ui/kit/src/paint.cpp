/*
 * Paints the deck's surfaces with QPainter: faceplates, borders, soft shadows and cached widget
 * faces. Shapes are worked out on plain Rect values by the geometry helpers and turned back into
 * Qt rectangles for drawing. Textures go from raster to image on first use and then stay for the
 * life of the program. Shadows sit in a map shared by all callers without a lock, so calls to
 * soft_shadow must stay on one thread. The functions that change clip or hints save and restore
 * the painter around it.
 */
#include "ov_ui/deck/paint.h"

#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "ov_ui/deck/paint_geometry.h"

namespace ov_ui::deck::paint {
namespace {

Rect geometry_rect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QRectF painter_rect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// The 8-bit image in the form QPainter draws fastest.
QImage texture_image(Raster raster) {
  // into_image only works on an rvalue, hence the move; the raster is spent afterwards.
  return std::move(raster).into_image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QImage Raster::into_image() && {
  const std::vector<std::uint8_t> bytes = to_bytes();
  QImage image(int(width), int(height), QImage::Format_RGBA8888);
  // Rows are packed at four bytes a pixel, so in an image 10 wide row 2 starts at byte 80.
  for (std::size_t row = 0; row < height; ++row)
    std::memcpy(image.scanLine(int(row)), bytes.data() + row * width * 4, width * 4);
  pixels = {};
  return image;
}

QColor rgba(double red, double green, double blue, double alpha) {
  return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

QColor hsla(double hue, double saturation, double lightness, double alpha) {
  return QColor::fromHslF(float(hue), float(saturation), float(lightness), float(alpha));
}

const QImage& matte_tile() {
  static const QImage image = texture_image(matte_tile_raster());
  return image;
}
const QImage& black_sheen() {
  static const QImage image = texture_image(black_sheen_raster());
  return image;
}
const QImage& brushed_tile() {
  static const QImage image = texture_image(brushed_tile_raster());
  return image;
}
const QImage& sheen() {
  static const QImage image = texture_image(sheen_raster());
  return image;
}
const QImage& led_highlight(bool lit) {
  // Both states are built on the first call, whichever is asked for, so a later switch costs
  // nothing.
  static const QImage on = texture_image(led_highlight_raster(true));
  static const QImage off = texture_image(led_highlight_raster(false));
  return lit ? on : off;
}

// Appends one closed outline to the path and leaves what it already holds. With bounds 100 by 40
// at the origin and r = 3 it starts at (3, 0), runs to (97, 0), then arcs inside the square (94,
// 0, 6, 6) to (100, 3).
void rounded_rect(QPainterPath& path, const QRectF& bounds, double radius) {
  const double r = corner_radius(geometry_rect(bounds), radius);
  const double left = bounds.left(), top = bounds.top(), right = bounds.right(), bottom = bounds.bottom();
  // Qt's angles run counter-clockwise from three o'clock; each corner turns
  // clockwise on screen by a quarter.
  auto corner = [&](double cx, double cy, double start, double x, double y) {
    if (r > 0)
      path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), start, -90);
    else
      path.lineTo(x, y);
  };
  path.moveTo(left + r, top);
  path.lineTo(right - r, top);
  corner(right - r, top + r, 90, right, top);
  path.lineTo(right, bottom - r);
  corner(right - r, bottom - r, 0, right, bottom);
  path.lineTo(left + r, bottom);
  corner(left + r, bottom - r, 270, left, bottom);
  path.lineTo(left, top + r);
  corner(left + r, top + r, 180, left, top);
  path.closeSubpath();
}

QBrush vertical_gradient(const QRectF& bounds, const QColor& top, const QColor& bottom) {
  QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  return QBrush(gradient);
}

void stroke_border(QPainter& painter, const QRectF& bounds, double radius, double width, const QBrush& paint) {
  const auto border = border_path(geometry_rect(bounds), radius, width);
  // No border path means there is nothing to stroke, and the painter stays untouched.
  if (!border) return;
  QPainterPath path;
  rounded_rect(path, painter_rect(border->rect), border->radius);
  // A pen lies half to each side of its path, which is why the rectangle from border_path is
  // stroked and not the bounds.
  QPen pen(paint, width);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setMiterLimit(4);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.strokePath(path, pen);
  painter.restore();
}

void paint_tiled(QPainter& painter, const QRectF& bounds, const QImage& image) {
  const auto origins = tile_origins(geometry_rect(bounds), image.width(), image.height());
  if (origins.empty()) return;
  painter.save();
  // Tiles are drawn whole, so the clip cuts those that cross the edge. Intersecting keeps a clip
  // the caller has set, which faceplate_background_around relies on.
  painter.setClipRect(bounds, Qt::IntersectClip);
  for (const Point& origin : origins)
    painter.drawImage(QRectF(origin.x, origin.y, image.width(), image.height()), image);
  painter.restore();
}

void paint_faceplate(QPainter& painter, const QRectF& bounds, bool dark) {
  painter.save();
  painter.fillRect(bounds, dark ? vertical_gradient(bounds, rgba(0.135, 0.135, 0.142), rgba(0.115, 0.115, 0.122))
                                : vertical_gradient(bounds, rgba(0.772, 0.764, 0.745), rgba(0.706, 0.698, 0.680)));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (dark) {
    paint_tiled(painter, bounds, matte_tile());
    // The glow keeps its size and hangs from the top centre, whatever the
    // faceplate's size.
    painter.setClipRect(bounds, Qt::IntersectClip);
    // With bounds 400 wide from x = 0 the glow runs from -700 to 1100; the clip above keeps it on
    // the plate.
    painter.drawImage(QRectF(bounds.center().x() - 900, bounds.top(), 1800, 900), black_sheen());
  } else {
    paint_tiled(painter, bounds, brushed_tile());
    // Unlike the glow, this image is stretched to the bounds.
    painter.drawImage(bounds, sheen());
  }
  painter.restore();
}

void faceplate_background_around(QPainter& painter, const QRectF& bounds, bool dark,
                                 const std::optional<QRectF>& hole) {
  const auto bands = faceplate_bands(geometry_rect(bounds), hole ? std::optional<Rect>(geometry_rect(*hole)) : std::nullopt);
  for (const Rect& band : bands) {
    painter.save();
    painter.setClipRect(painter_rect(band), Qt::IntersectClip);
    // The whole faceplate is painted for each band and clipped to it, so gradient and tiles line
    // up across the bands.
    paint_faceplate(painter, bounds, dark);
    painter.restore();
  }
}

namespace {

// Three box blurs, one after the other, come within a few percent of a
// gaussian of deviation `sigma`.
void blur_alpha(std::vector<float>& alpha, int width, int height, double sigma) {
  const int passes = 3;
  // A sigma of 4 gives sqrt(65), rounded to 8, and a reach of 4. The window is then 2 * 4 + 1 = 9
  // samples, as an even box widens by one.
  const int box = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / passes + 1))));
  const int reach = box / 2;
  std::vector<float> line;
  // Blurs `lines` lines of `count` samples in place: `stride` separates neighbours in a line,
  // `line_stride` the starts of two lines. The same code thus serves rows and columns.
  const auto run = [&](int count, int stride, int lines, int line_stride) {
    line.resize(std::size_t(count));
    for (int l = 0; l < lines; ++l) {
      float* start = alpha.data() + std::size_t(l) * std::size_t(line_stride);
      for (int pass = 0; pass < passes; ++pass) {
        // The pass reads from this copy, since writing in place would feed blurred samples back
        // into the sum.
        for (int i = 0; i < count; ++i) line[std::size_t(i)] = start[std::size_t(i) * std::size_t(stride)];
        double sum = 0;
        for (int i = -reach; i <= reach; ++i) sum += (i >= 0 && i < count) ? line[std::size_t(i)] : 0;
        for (int i = 0; i < count; ++i) {
          // The divisor stays the full window at the ends too, where samples outside count as
          // zero, so alpha fades out there.
          start[std::size_t(i) * std::size_t(stride)] = float(sum / (2 * reach + 1));
          // The sum slides instead of being added up anew: with a reach of 4, going from i = 10 to
          // 11 drops sample 6 and takes in 15.
          const int out = i - reach, in = i + reach + 1;
          if (out >= 0) sum -= line[std::size_t(out)];
          if (in < count) sum += line[std::size_t(in)];
        }
      }
    }
  };
  run(width, 1, height, width);
  run(height, width, width, 1);
}

}  // namespace

// The returned reference points into the cache and dies when the cache is cleared, so use it
// before asking for another shadow.
const SoftShadow& soft_shadow(QSizeF size, double radius, double blur, const QColor& color, double pixel_ratio) {
  using Key = std::tuple<double, double, double, double, QRgb, double>;
  static std::map<Key, SoftShadow> cache;
  const Key key{size.width(), size.height(), radius, blur, color.rgba(), pixel_ratio};
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  if (cache.size() > 256) cache.clear();

  // The blur's sigma is blur / 2, so this leaves three sigmas of room plus one: a blur of 24 gives
  // 37 on each side.
  const double pad = std::ceil(blur * 1.5) + 1;
  const QSize pixels = (QSizeF(size.width() + 2 * pad, size.height() + 2 * pad) * pixel_ratio).toSize();
  QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    // The painter must end with this block, before the pixels are read below.
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    // The image has no pixel ratio yet, so the painter is scaled by hand.
    painter.scale(pixel_ratio, pixel_ratio);
    QPainterPath path;
    rounded_rect(path, QRectF(QPointF(pad, pad), size), radius);
    painter.fillPath(path, Qt::black);
  }
  std::vector<float> alpha(std::size_t(pixels.width()) * std::size_t(pixels.height()));
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) alpha[std::size_t(y * pixels.width() + x)] = float(qAlpha(row[x])) / 255;
  }
  // The blur works in device pixels: a blur of 24 at ratio 2 is a sigma of 24.
  if (blur > 0) blur_alpha(alpha, pixels.width(), pixels.height(), blur / 2 * pixel_ratio);
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < pixels.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      // Only the shape's alpha is used; the colour comes in here, and the clamp catches rounding
      // drift from the sliding sum.
      const double a = std::clamp(double(alpha[std::size_t(y * pixels.width() + x)]) * color.alphaF(), 0.0, 1.0);
      row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), int(std::lround(a * 255))));
    }
  }
  image.setDevicePixelRatio(pixel_ratio);
  // The offset leads from the shape's top left corner to the image's.
  return cache.emplace(key, SoftShadow{std::move(image), QPointF(-pad, -pad)}).first->second;
}

// Calls `paint` only when the cache is invalid or the size or ratio has changed. Any other change
// in the look needs valid_ cleared first.
void FaceCache::draw(QPainter& painter, const QWidget& widget, const std::function<void(QPainter&)>& paint) {
  const qreal ratio = widget.devicePixelRatioF();
  const QSize pixels = widget.size() * ratio;
  if (pixels.isEmpty()) return;
  if (!valid_ || pixmap_.size() != pixels || pixmap_.devicePixelRatio() != ratio) {
    pixmap_ = QPixmap(pixels);
    // Set before painting, so that `paint` works in the widget's logical coordinates.
    pixmap_.setDevicePixelRatio(ratio);
    pixmap_.fill(Qt::transparent);
    QPainter face(&pixmap_);
    face.setRenderHint(QPainter::Antialiasing);
    paint(face);
    valid_ = true;
  }
  painter.drawPixmap(QPointF(0, 0), pixmap_);
}

}  // namespace ov_ui::deck::paint
