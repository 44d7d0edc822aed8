// What the kit's view tests share: the deck faces, and pictures of what a
// widget or a painting function puts on a transparent canvas.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <ostream>

#include "ov_ui/deck/typography.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace ov_ui::deck::testing {

inline void require_fonts() {
  const auto registered = register_fonts();
  ASSERT_TRUE(registered.ok()) << registered.error();
}

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { require_fonts(); }
};

// `widget` and its children painted on transparent pixels (no background).
inline QImage render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// What `paint` draws on a transparent canvas of `size`.
inline QImage draw(QSize size, const std::function<void(QPainter&)>& paint) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter);
  return image;
}

// Straight (not premultiplied) colour.
inline QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// The smallest rectangle holding every pixel that is not transparent.
inline QRect ink_bounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

}  // namespace ov_ui::deck::testing
