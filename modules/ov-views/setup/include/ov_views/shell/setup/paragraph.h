// Wrapping text in the deck typeface: a block laid out to a width, with a
// fixed line height when asked, runs in another weight, and the lookup from
// a point to the nearest character. The Setup pages' blurbs, notes and
// selectable texts are drawn with it.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QVector>
#include <QWidget>
#include <memory>
#include <optional>

#include "ov_ui/deck/font.h"

namespace ov_views::shell::setup::kit {

// A run of a paragraph in another weight of its face.
struct Run {
  int start = 0;  // UTF-16 index
  int length = 0;
  std::uint16_t weight = 400;
  bool operator==(const Run&) const = default;
};

class TextBlock {
 public:
  // Line breaks in `text` start new lines.
  void set(const QString& text, const QFont& font, std::optional<float> line_height,
           QVector<QTextLayout::FormatRange> runs = {});
  // Lays the text out at `width` (once per width) and returns its height.
  qreal layout(qreal width);
  // The widest line when nothing wraps.
  qreal natural_width();
  // The UTF-16 index nearest to `at` (block coordinates), never outside
  // the text.
  int index_at(QPointF at);
  // Paints the laid-out text at `origin` with `highlights` behind it.
  void draw(QPainter& painter, QPointF origin, const QColor& color,
            const QVector<QTextLayout::FormatRange>& highlights = {});
  const QString& text() const { return text_; }

 private:
  void relayout(qreal width);

  QString text_;
  QFont font_;
  std::optional<float> line_height_;
  QVector<QTextLayout::FormatRange> runs_;
  std::unique_ptr<QTextLayout> layout_;
  std::optional<qreal> width_;
  qreal height_ = 0;
  std::optional<qreal> natural_;
};

// A paragraph of text that wraps at the width it is given, up to an
// optional greatest width.
class Paragraph : public QWidget {
 public:
  struct Props {
    QString text;
    ov_ui::deck::DeckFont font;
    QColor color;
    std::optional<float> line_height;
    std::optional<int> max_width;
    QVector<Run> runs;
  };

  explicit Paragraph(QWidget* parent = nullptr);
  explicit Paragraph(Props props, QWidget* parent = nullptr);
  void set(Props props);
  const Props& props() const { return props_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  mutable TextBlock block_;
};

}  // namespace ov_views::shell::setup::kit
