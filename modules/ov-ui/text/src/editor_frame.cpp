/*
 * Lays out the editor's single line and paints it, in two steps that share an EditorFrame.
 * prepare_frame picks the text or the placeholder, shapes it, has place_line settle where it sits,
 * and derives the caret and selection rectangles from the glyph positions; it leaves the editor
 * unchanged. paint_frame then draws from the frame, so it needs the same bounds the frame was
 * prepared with.
 */
#include "editor_frame.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>

namespace ov_ui::text_editor {
namespace {

QString qt_string(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The placeholder is fainter than the text, yet still reads at 4.5:1 where
// the text reads at 7:1 or more; at 0.45 a light ink on a dark field fell
// to under 4:1.
constexpr float kPlaceholderAlpha = 0.6f;

QColor with_alpha(QColor colour, float alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

}  // namespace

// Glyph indexes are UTF-8 byte offsets, while QTextLine counts UTF-16 units, so each start is
// converted before its x is looked up. In "éa" the second cluster starts at byte 2 but at UTF-16
// position 1.
ShapedLine shaped_line(const QTextLayout& layout, std::string_view text) {
  ShapedLine shaped;
  shaped.length = text.size();
  if (layout.lineCount() == 0) return shaped;
  const QTextLine line = layout.lineAt(0);
  shaped.width = float(line.naturalTextWidth());
  const EditBuffer positions{std::string(text)};
  for (const auto start : grapheme_starts(text)) {
    const auto utf16 = positions.range_to_utf16({start, start}).start;
    shaped.glyphs.push_back({float(line.cursorToX(int(utf16))), start});
  }
  return shaped;
}

EditorFrame prepare_frame(const TextEditor& editor, QRectF bounds, const QFont& font, QColor colour) {
  if (editor.text_color) colour = *editor.text_color;
  const auto& buffer = editor.buffer;
  const float alpha = float(colour.alphaF());
  EditorFrame frame;
  frame.shows_text = !buffer.text.empty();
  // A placeholder too long for the field ends in an ellipsis rather than
  // stop mid-word at its edge; typed text scrolls instead.
  const QString placeholder =
      frame.shows_text ? QString()
                       : QFontMetricsF(font).elidedText(qt_string(editor.placeholder), Qt::ElideRight, bounds.width());
  // Needs a name of its own: `shown` is only a view into it and is read until the line is shaped.
  const std::string placeholder_utf8 = placeholder.toStdString();
  const std::string_view shown = frame.shows_text ? std::string_view(buffer.text) : std::string_view(placeholder_utf8);

  frame.layout = std::make_unique<QTextLayout>(qt_string(shown), font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  frame.layout->setTextOption(option);
  QTextCharFormat base;
  // The factor scales the colour's own alpha: a colour at 0.5 gives a placeholder at 0.3.
  base.setForeground(frame.shows_text ? colour : with_alpha(colour, kPlaceholderAlpha * alpha));
  QList<QTextLayout::FormatRange> runs{{0, int(frame.layout->text().size()), base}};
  if (buffer.marked && frame.shows_text) {
    // The composition underlined, 1 px and straight, in the text's colour.
    const auto marked = buffer.range_to_utf16(*buffer.marked);
    QTextCharFormat composing = base;
    composing.setFontUnderline(true);
    composing.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    composing.setUnderlineColor(colour);
    runs.push_back({int(marked.start), int(marked.end - marked.start), composing});
  }
  frame.layout->setFormats(runs);
  frame.layout->beginLayout();
  frame.layout->createLine();
  frame.layout->endLayout();
  frame.line = shaped_line(*frame.layout, shown);

  const auto caret_offset = buffer.head();
  // Under a placeholder the glyph positions are the placeholder's, not the buffer's, so the caret
  // stays at the line's start.
  const float caret_x = frame.shows_text ? frame.line.x_for_index(caret_offset) : 0;
  frame.placement = place_line(frame.line.width, caret_x, float(bounds.width()), editor.scroll_x, editor.align);
  const double origin = bounds.left() + frame.placement.text_x;

  // A frame gets a selection or a caret, not both; a read-only editor with nothing selected gets
  // neither.
  if (!buffer.selection.empty()) {
    const double left = origin + frame.line.x_for_index(buffer.selection.start);
    const double right = origin + frame.line.x_for_index(buffer.selection.end);
    frame.selection = QRectF(left, bounds.top(), right - left, bounds.height());
  } else if (!editor.read_only) {
    frame.caret = QRectF(origin + caret_x, bounds.top(), kCaretWidth, bounds.height());
  }
  frame.caret_colour = colour;
  // Here the alpha is replaced, not scaled: 0.3 whatever the colour's own.
  frame.selection_colour = with_alpha(colour, 0.3f);
  return frame;
}

void paint_frame(QPainter& painter, const EditorFrame& frame, QRectF bounds, bool focused) {
  painter.save();
  painter.setClipRect(bounds, Qt::IntersectClip);
  // The selection goes under the text. The caret goes last and only with focus, as the frame holds
  // it either way.
  if (frame.selection) painter.fillRect(*frame.selection, frame.selection_colour);
  if (frame.layout->lineCount() > 0) {
    const double line_height = frame.layout->lineAt(0).height();
    frame.layout->draw(&painter,
                       QPointF(bounds.left() + frame.placement.text_x, bounds.top() + (bounds.height() - line_height) / 2));
  }
  if (frame.caret && focused) painter.fillRect(*frame.caret, frame.caret_colour);
  painter.restore();
}

}  // namespace ov_ui::text_editor
