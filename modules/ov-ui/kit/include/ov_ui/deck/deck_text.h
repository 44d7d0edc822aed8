// Deck text: one line in the deck typeface with letter spacing, an optional
// soft glow, figures of one advance when asked, and a font that shrinks,
// down to a floor, when the box is narrower than the text. Takes no input.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"

namespace ov_ui::deck {

struct TextGlow {
  QColor color;
  float radius = 0;  // px at scale 1
  bool operator==(const TextGlow&) const = default;
};

class ShapedLine;

class DeckText : public QWidget {
 public:
  struct Props {
    QString text;
    DeckFont font;
    QColor color;
    // Extra advance after every glyph at scale 1, px.
    float tracking = 0;
    // The smallest font scale allowed when the box is too narrow; 1 never
    // shrinks.
    float min_scale = 1;
    std::optional<TextGlow> glow;
    bool operator==(const Props&) const = default;
  };

  explicit DeckText(QWidget* parent = nullptr);
  explicit DeckText(Props props, QWidget* parent = nullptr);
  ~DeckText() override;

  // The render: takes every shown value.
  void set(Props props);
  const Props& props() const { return props_; }

  // W: the shaped width at full size plus the tracking of every glyph.
  float natural_width() const;
  // The font scale the last paint used.
  float scale() const { return scale_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  std::unique_ptr<ShapedLine> line_;
  float scale_ = 1;
  paint::FaceCache face_;
};

// W of `text` in `font` with `tracking`: what a DeckText asks for, for
// elements that fit deck text themselves.
float deck_text_width(const QString& text, const DeckFont& font, float tracking);

}  // namespace ov_ui::deck
