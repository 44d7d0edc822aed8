// One frame of the editor's face: the line shaped with its runs, where it
// sits, and the caret and selection rectangles; then the painting of it.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <string_view>

#include "ov_ui/text_editor/text_editor.h"

class QPainter;

namespace ov_ui::text_editor {

struct EditorFrame {
  std::unique_ptr<QTextLayout> layout;
  ShapedLine line;
  LinePlacement placement;
  bool shows_text = false;  // false: the placeholder (or nothing)
  std::optional<QRectF> caret;
  std::optional<QRectF> selection;
  QColor caret_colour;
  QColor selection_colour;
};

// The glyph positions of a laid-out line of `text`: one per grapheme
// cluster, at the x where the cluster begins.
ShapedLine shaped_line(const QTextLayout& layout, std::string_view text);

// `bounds` are the element's, `colour` the text style's.
EditorFrame prepare_frame(const TextEditor& editor, QRectF bounds, const QFont& font, QColor colour);
void paint_frame(QPainter& painter, const EditorFrame& frame, QRectF bounds, bool focused);

}  // namespace ov_ui::text_editor
