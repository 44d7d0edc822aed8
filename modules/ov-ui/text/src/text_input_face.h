// The text input's face: the field, the magnifier and the clear glyph.
#pragma once

#include <QColor>
#include <QRectF>

#include "colour.h"

class QPainter;

namespace ov_ui::text_input {

using text_editor::hsla;

QColor field_ink();
void paint_field(QPainter& painter, QRectF bounds, bool focused);
// Both relative to the glyph's top-left corner: 10 × 10 and 11 × 11 px.
void paint_magnifier(QPainter& painter);
void paint_clear_glyph(QPainter& painter, QSizeF size);

}  // namespace ov_ui::text_input
