/*
 * Lays out, measures and draws wrapped text, and wraps that in a widget whose height follows its
 * width. TextBlock caches one QTextLayout together with the width it was last broken at; layout()
 * must come before draw() or index_at(), which use whatever lines are there. Paragraph turns its
 * props into a block, answers Qt's size questions from it and paints it.
 */
#include "ov_views/shell/setup/paragraph.h"

#include <QPainter>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ov_views::shell::setup::kit {

using ov_ui::deck::DeckFont;

void TextBlock::set(const QString& text, const QFont& font, std::optional<float> line_height,
                    QVector<QTextLayout::FormatRange> runs) {
  if (layout_ && text == text_ && font == font_ && line_height == line_height_ && runs == runs_) return;
  text_ = text;
  // The layout breaks lines at line separators only.
  text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
  font_ = font;
  line_height_ = line_height;
  runs_ = std::move(runs);
  // All three caches go together: relayout() builds a new QTextLayout only when none is held, so a
  // kept one would go on showing the old text.
  layout_.reset();
  width_.reset();
  natural_.reset();
}

// Breaks the text anew at the given width and stacks the lines from y = 0, keeping the layout
// object and its formats between calls.
void TextBlock::relayout(qreal width) {
  if (!layout_) {
    layout_ = std::make_unique<QTextLayout>(text_, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setFormats(runs_);
  }
  layout_->beginLayout();
  qreal y = 0;
  for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
    line.setLineWidth(width);
    // With a fixed height of 20 and glyphs 14 high, the line starts 3 below y and the next line's
    // slot starts at y + 20.
    const qreal height = line_height_ ? qreal(*line_height_) : line.height();
    // A fixed line height centres the glyphs' own height in it.
    line.setPosition(QPointF(0, y + (height - line.height()) / 2));
    y += height;
  }
  layout_->endLayout();
  width_ = width;
  height_ = std::ceil(y);
}

qreal TextBlock::layout(qreal width) {
  if (!layout_ || width_ != width) relayout(width);
  return height_;
}

// Lays the text out at a width so large that only line separators break it, then takes the widest
// line rounded up: lines of 80.2 and 121.3 give 122.
qreal TextBlock::natural_width() {
  if (!natural_) {
    const qreal kept = width_.value_or(-1);
    relayout(std::numeric_limits<int>::max() / 4.0);
    qreal widest = 0;
    for (int i = 0; i < layout_->lineCount(); ++i) widest = std::max(widest, layout_->lineAt(i).naturalTextWidth());
    natural_ = std::ceil(widest);
    // Puts the previous width back, since drawing and hit testing use the current lines. A kept
    // value of -1 means there was no earlier layout to restore.
    if (kept >= 0) relayout(kept);
  }
  return *natural_;
}

// The point is relative to the block's own top left corner. Only line bottoms are tested, so a
// point above the text picks the first line and one below it the last.
int TextBlock::index_at(QPointF at) {
  if (!layout_ || layout_->lineCount() == 0) return 0;
  const int count = layout_->lineCount();
  int chosen = count - 1;
  for (int i = 0; i < count; ++i) {
    const QTextLine line = layout_->lineAt(i);
    if (at.y() < line.rect().bottom()) {
      chosen = i;
      break;
    }
  }
  const QTextLine line = layout_->lineAt(chosen);
  const int index = line.xToCursor(at.x(), QTextLine::CursorBetweenCharacters);
  return std::clamp(index, 0, int(text_.size()));
}

void TextBlock::draw(QPainter& painter, QPointF origin, const QColor& color,
                     const QVector<QTextLayout::FormatRange>& highlights) {
  if (!layout_) return;
  painter.save();
  painter.setPen(color);
  layout_->draw(&painter, origin, highlights);
  painter.restore();
}

Paragraph::Paragraph(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag layouts would not ask heightForWidth(), and wrapped text would not get the
  // height it needs.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

Paragraph::Paragraph(Props props, QWidget* parent) : Paragraph(parent) { set(std::move(props)); }

void Paragraph::set(Props props) {
  props_ = std::move(props);
  QVector<QTextLayout::FormatRange> runs;
  for (const Run& run : props_.runs) {
    // Each run keeps the paragraph's font and changes only its weight.
    DeckFont weighted = props_.font;
    weighted.weight = run.weight;
    QTextLayout::FormatRange range;
    range.start = run.start;
    range.length = run.length;
    range.format.setFont(weighted.font());
    runs.push_back(range);
  }
  block_.set(props_.text, props_.font.font(), props_.line_height, runs);
  // Falls back to Qt's own maximum, so a limit from earlier props does not linger.
  setMaximumWidth(props_.max_width.value_or(QWIDGETSIZE_MAX));
  updateGeometry();
  update();
}

// Measuring rebreaks the shared block at the width asked about, which may not be the widget's own.
int Paragraph::heightForWidth(int width) const { return int(block_.layout(width)); }

QSize Paragraph::sizeHint() const {
  int width = int(block_.natural_width());
  if (props_.max_width) width = std::min(width, *props_.max_width);
  return {width, heightForWidth(width)};
}

// A minimum width of 0 lets the paragraph shrink and wrap; the height is measured at 1 pixel or
// more, as the widget may still have no width.
QSize Paragraph::minimumSizeHint() const { return {0, heightForWidth(std::max(1, width()))}; }

void Paragraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Size queries may have left the lines broken for another width, so they are set to the real one
  // before drawing.
  block_.layout(width());
  block_.draw(painter, QPointF(0, 0), props_.color);
}

}  // namespace ov_views::shell::setup::kit
