#include "ov_ui/deck/paint.h"

#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QWidget>
#include <cstring>

#include "ov_ui/deck/paint_geometry.h"

namespace ov_ui::deck::paint {
namespace {

Rect geometry_rect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QRectF painter_rect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// The 8-bit image in the form QPainter draws fastest.
QImage texture_image(Raster raster) {
  return std::move(raster).into_image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QImage Raster::into_image() && {
  const std::vector<std::uint8_t> bytes = to_bytes();
  QImage image(int(width), int(height), QImage::Format_RGBA8888);
  for (std::size_t row = 0; row < height; ++row)
    std::memcpy(image.scanLine(int(row)), bytes.data() + row * width * 4, width * 4);
  pixels = {};
  return image;
}

QColor rgba(double red, double green, double blue, double alpha) {
  return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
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
  static const QImage on = texture_image(led_highlight_raster(true));
  static const QImage off = texture_image(led_highlight_raster(false));
  return lit ? on : off;
}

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
  if (!border) return;
  QPainterPath path;
  rounded_rect(path, painter_rect(border->rect), border->radius);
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
    painter.drawImage(QRectF(bounds.center().x() - 900, bounds.top(), 1800, 900), black_sheen());
  } else {
    paint_tiled(painter, bounds, brushed_tile());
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
    paint_faceplate(painter, bounds, dark);
    painter.restore();
  }
}

void FaceCache::draw(QPainter& painter, const QWidget& widget, const std::function<void(QPainter&)>& paint) {
  const qreal ratio = widget.devicePixelRatioF();
  const QSize pixels = widget.size() * ratio;
  if (pixels.isEmpty()) return;
  if (!valid_ || pixmap_.size() != pixels || pixmap_.devicePixelRatio() != ratio) {
    pixmap_ = QPixmap(pixels);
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
