#pragma once

#include <QColor>

namespace ov_ui::text_editor {

// Hue in degrees, the rest as fractions.
inline QColor hsla(double hue, double saturation, double lightness, double alpha) {
  return QColor::fromHslF(float(hue / 360.0), float(saturation), float(lightness), float(alpha));
}

}  // namespace ov_ui::text_editor
