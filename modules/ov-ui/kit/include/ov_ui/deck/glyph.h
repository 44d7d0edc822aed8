// The deck's icons: line art drawn from the glyph recipes, in the legend ink
// of the finish unless the caller gives a colour.
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "ov_ui/deck/font.h"
#include "ov_ui/deck/glyph_recipe.h"
#include "ov_ui/deck/paint.h"

class QPainter;
class QRectF;

namespace ov_ui::deck::glyph {

// Draws `kind` in the top-left square of `bounds` (its shorter side) with
// the line width of `weight`.
void paint_glyph(QPainter& painter, const QRectF& bounds, GlyphKind kind, float weight, const QColor& ink);

class GlyphIcon : public QWidget {
 public:
  struct Props {
    std::optional<QColor> color;  // else the finish's legend ink
    float size = 16;              // edge of the square, px
    float weight = 500;           // 500, 700 or 800 at the callers
    GlyphKind kind = GlyphKind::Plus;
    bool operator==(const Props&) const = default;
  };

  explicit GlyphIcon(Props props, QWidget* parent = nullptr);
  void set(Props props);
  QColor ink() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  Finish finish_ = Finish::Silver;
  paint::FaceCache face_;
};

}  // namespace ov_ui::deck::glyph
