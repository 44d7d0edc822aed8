/*
 * Measures how far one colour stands out from another as a ratio of their luminances. Each channel
 * is made linear and weighted into one luminance, then the lighter is set against the darker.
 * most_contrast applies this to every pixel of an area and keeps the highest ratio.
 */
#include "ov_ui_testing/ink.h"

#include <algorithm>
#include <cmath>

namespace ov_ui_testing {
namespace {

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

}  // namespace

double contrast(const QColor& ink, const QColor& ground) {
  const double alpha = ink.alphaF();
  // A translucent ink is blended first: at alpha 0.5, a channel of 0 over 1 counts as 0.5.
  const auto over = [&](double i, double g) { return float(i * alpha + g * (1 - alpha)); };
  const QColor drawn = QColor::fromRgbF(over(ink.redF(), ground.redF()), over(ink.greenF(), ground.greenF()),
                                        over(ink.blueF(), ground.blueF()));
  const double la = luminance(drawn), lb = luminance(ground);
  // The lighter goes on top, so the ratio is at least 1; black on white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double most_contrast(const QImage& image, const QRect& area, const QColor& ground) {
  // Also the result when the area lies wholly outside the image.
  double most = 1;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      most = std::max(most, contrast(image.pixelColor(x, y), ground));
  return most;
}

}  // namespace ov_ui_testing
