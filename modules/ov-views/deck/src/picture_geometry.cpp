/*
 * Fits the picture into the preview area and turns pointer and wheel input into wipe positions and
 * zoom or pan steps. The functions keep no state, and wipe_position_at builds on fitted_picture,
 * so the divider is measured against the same rectangle the picture is placed in. The rest makes
 * the wipe and zoom labels.
 */
#include "ov_views/shell/monitor/picture_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ov_views::shell::monitor {

// A 1920 by 1080 picture in a 960 by 640 area takes the smaller ratio, 0.5, giving 960 by 540 with
// 50 px above and below.
FittedPicture fitted_picture(std::optional<QSizeF> area, std::optional<QSizeF> picture) {
  const float area_width = area ? float(area->width()) : kUnpaintedWidth;
  const float area_height = area ? float(area->height()) : kUnpaintedHeight;
  float width = picture ? float(picture->width()) : 0;
  float height = picture ? float(picture->height()) : 0;
  // Written as a negation so that NaN fails it too; the divisions below need both sides above
  // zero.
  if (!(width > 0) || !(height > 0)) {
    width = 16;
    height = 9;
  }
  const float scale = std::min(area_width / width, area_height / height);
  FittedPicture fitted;
  fitted.width = width * scale;
  fitted.height = height * scale;
  fitted.left = (area_width - fitted.width) * 0.5f;
  fitted.top = (area_height - fitted.height) * 0.5f;
  return fitted;
}

std::optional<double> wipe_position_at(float pointer_x, const std::optional<QRectF>& area,
                                       std::optional<QSizeF> picture) {
  if (!area || !picture) return std::nullopt;
  const FittedPicture fitted = fitted_picture(area->size(), picture);
  const float area_width = float(area->width());
  // In a 1000 px area with an 800 px picture, a pointer 300 px from the area's left gives (300 -
  // 100) / 800 = 0.25.
  const float position =
      ((pointer_x - float(area->x())) + (area_width - fitted.width) * -0.5f) / std::max(fitted.width, 1.0f);
  return std::clamp(double(position), 0.0, 1.0);
}

ScrollEffect scroll_effect(const Scroll& scroll, double zoom) {
  // Four lines double the zoom and minus four halve it; with Ctrl, 40 units do the same.
  if (scroll.in_lines) return ZoomStep{std::pow(2.0, scroll.dy * 0.25)};
  if (scroll.ctrl) return ZoomStep{std::pow(2.0, scroll.dy / 40)};
  if (zoomed_in(zoom)) return PanStep{scroll.dx, scroll.dy};
  return std::monostate{};
}

QString percent(double fraction) {
  // Digits without the locale, which the application takes from the
  // environment.
  char digits[400];  // room for the largest double written out in full
  const auto written = std::to_chars(digits, digits + sizeof digits, fraction * 100, std::chars_format::fixed, 0);
  return QString::fromLatin1(digits, int(written.ptr - digits)) + QLatin1Char('%');
}

QString tag_a(const QString& look_name) { return QStringLiteral("A · ") + look_name.toUpper(); }

QString tag_b(const std::optional<QString>& compare_name) {
  return QStringLiteral("B · ") + (compare_name ? compare_name->toUpper() : QStringLiteral("ORIGINAL"));
}

}  // namespace ov_views::shell::monitor
