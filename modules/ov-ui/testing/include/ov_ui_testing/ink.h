// How far apart two colours read, as the contrast ratio of their relative
// luminances (1 for the same colour, 21 for black on white).
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace ov_ui_testing {

// A translucent `ink` is laid over `ground` first, as it is drawn.
double contrast(const QColor& ink, const QColor& ground);

// The highest contrast any pixel of `area` in `image` has with `ground`.
double most_contrast(const QImage& image, const QRect& area, const QColor& ground);

}  // namespace ov_ui_testing
