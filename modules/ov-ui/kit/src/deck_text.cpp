/*
 * Shapes a line of text once into glyphs measured in ems, then draws it at whatever scale the
 * widget's width calls for. New props reshape the line only when the text or the font changed,
 * while painting works out the scale again from the current width and applies it to the stored
 * glyphs. Measuring and painting both dereference the shaped line, which the constructor creates
 * through its first call to set. The natural width and the free width function use the same sum:
 * em width times font size, plus tracking once per glyph.
 */
#include "ov_ui/deck/deck_text.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ov_ui/deck/text_fit.h"

namespace ov_ui::deck {
namespace {

// Lines are shaped once at this pixel size, unhinted, and scaled to the
// drawn size: glyph positions then scale exactly with the font.
constexpr int kShapingSize = 100;

// Eight directions 45 degrees apart; 0.707 is about the square root of one half, so the diagonal
// copies of the glow reach as far as the others.
constexpr QPointF kGlowDirections[] = {{1, 0},  {0.707, 0.707},   {0, 1},  {-0.707, 0.707},
                                       {-1, 0}, {-0.707, -0.707}, {0, -1}, {0.707, -0.707}};

bool is_emoji_face(const QRawFont& font) { return font.familyName().contains("Emoji", Qt::CaseInsensitive); }

}  // namespace

// A line shaped at the shaping size, measured in ems so that it can be drawn
// at any size.
class ShapedLine {
 public:
  ShapedLine(const QString& text, const DeckFont& font);

  double width_em() const { return width_em_; }
  int glyph_count() const { return int(glyphs_.size()); }
  double ascent_em() const { return ascent_em_; }
  double descent_em() const { return descent_em_; }

  // Draws every glyph (skipping emoji when asked) at `pixels` px with its
  // baseline origin at `origin`, glyph i moved right by i × `step`.
  void draw(QPainter& painter, QPointF origin, double pixels, double step, const QColor& color, bool skip_emoji) const;

 private:
  struct Run {
    QRawFont font;
    bool emoji = false;
  };
  // The run is an index into runs_, so a glyph still finds its font after the glyphs are sorted.
  struct Glyph {
    std::size_t run;
    quint32 index;
    QPointF position_em;
  };

  std::vector<Run> runs_;
  std::vector<Glyph> glyphs_;  // left to right
  double width_em_ = 0;
  double ascent_em_ = 0;
  double descent_em_ = 0;
};

// Positions stay in shaping pixels until the end, when they are divided into ems. If the layout
// yields no line, the metrics stay zero and there are no glyphs, so draw paints nothing.
ShapedLine::ShapedLine(const QString& text, const DeckFont& font) {
  QFont shaping_font = font.font();
  shaping_font.setPixelSize(kShapingSize);
  QTextLayout layout(text, shaping_font);
  QTextOption option;
  option.setUseDesignMetrics(true);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return;
  ascent_em_ = line.ascent() / kShapingSize;
  descent_em_ = line.descent() / kShapingSize;
  double width = line.naturalTextWidth();

  // Only runs in the deck font's own family get tabular digits. A run in another family gets an
  // empty advance table, so its digits keep their shaped widths.
  const QString deck_family = QString::fromUtf8(font.instance().name.data(), qsizetype(font.instance().name.size()));
  struct Advances {
    std::vector<quint32> digits;
    std::vector<double> advances;
    double widest = 0;
  };
  std::vector<Advances> digit_advances;
  for (const QGlyphRun& run : line.glyphRuns()) {
    const QRawFont raw = run.rawFont();
    Advances advances;
    if (font.tabular && raw.familyName() == deck_family) {
      const auto digits = raw.glyphIndexesForString(QStringLiteral("0123456789"));
      const auto widths = raw.advancesForGlyphIndexes(digits, QRawFont::UseDesignMetrics);
      for (qsizetype i = 0; i < digits.size(); ++i) {
        advances.digits.push_back(digits[i]);
        advances.advances.push_back(widths[i].x());
        advances.widest = std::max(advances.widest, widths[i].x());
      }
    }
    const auto indexes = run.glyphIndexes();
    const auto positions = run.positions();
    // Qt places the glyphs on the line's baseline; keep only their own offsets.
    for (qsizetype i = 0; i < indexes.size(); ++i)
      glyphs_.push_back({runs_.size(), indexes[i], positions[i] - QPointF(0, line.ascent())});
    // The glyphs above took runs_.size() as their run before this push, so it is the index of this
    // entry. digit_advances grows in step, which lets one index serve both.
    runs_.push_back({raw, is_emoji_face(raw)});
    digit_advances.push_back(std::move(advances));
  }
  // Runs need not arrive in visual order. The tabular pass takes the gap to the next glyph as an
  // advance, and draw multiplies the step by the glyph's index, so both need left to right order.
  std::stable_sort(glyphs_.begin(), glyphs_.end(),
                   [](const Glyph& a, const Glyph& b) { return a.position_em.x() < b.position_em.x(); });

  // Tabular figures: every digit takes the widest digit's advance, its own
  // glyph centred in it, and loses its kerning; other glyphs keep the
  // advance the shaper gave them.
  if (font.tabular) {
    double cursor = 0;
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
      Glyph& glyph = glyphs_[i];
      // Glyph i + 1 has not been moved yet, so the gap is still the shaped one: glyphs at 0, 60
      // and 100 in a width of 130 have advances of 60, 40 and 30.
      const double shaped = (i + 1 < glyphs_.size() ? glyphs_[i + 1].position_em.x() : width) - glyph.position_em.x();
      const Advances& advances = digit_advances[glyph.run];
      const auto digit = std::find(advances.digits.begin(), advances.digits.end(), glyph.index);
      if (digit == advances.digits.end()) {
        glyph.position_em.setX(cursor);
        cursor += shaped;
      } else {
        const double own = advances.advances[std::size_t(digit - advances.digits.begin())];
        // With the cursor at 100, a widest digit of 60 and an own advance of 40, the glyph goes to
        // 110 and the cursor to 160.
        glyph.position_em.setX(cursor + (advances.widest - own) / 2);
        cursor += advances.widest;
      }
    }
    width = cursor;
  }
  for (Glyph& glyph : glyphs_) glyph.position_em /= kShapingSize;
  width_em_ = width / kShapingSize;
}

// Glyphs are gathered run by run because a QGlyphRun carries one raw font. The index i counts
// across the whole line, skipped emoji included, so the glow stays aligned with the text above it.
void ShapedLine::draw(QPainter& painter, QPointF origin, double pixels, double step, const QColor& color,
                      bool skip_emoji) const {
  if (pixels <= 0) return;
  painter.setPen(color);
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    if (skip_emoji && runs_[r].emoji) continue;
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
      if (glyphs_[i].run != r) continue;
      indexes.push_back(glyphs_[i].index);
      positions.push_back(glyphs_[i].position_em * pixels + QPointF(double(i) * step, 0));
    }
    if (indexes.isEmpty()) continue;
    QRawFont font = runs_[r].font;
    font.setPixelSize(pixels);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(origin, run);
  }
}

DeckText::DeckText(QWidget* parent) : DeckText(Props{}, parent) {}

DeckText::DeckText(Props props, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  set(std::move(props));
}

DeckText::~DeckText() = default;

// The first call always gets through, since there is no line yet. The comparisons must come before
// props is moved into props_; a change of colour or glow alone repaints without reshaping or a new
// layout.
void DeckText::set(Props props) {
  if (line_ && props == props_) return;
  const bool reshape = !line_ || props.text != props_.text || props.font != props_.font;
  const bool resize = reshape || props.tracking != props_.tracking || props.min_scale != props_.min_scale;
  props_ = std::move(props);
  if (reshape) line_ = std::make_unique<ShapedLine>(props_.text, props_.font);
  if (resize) updateGeometry();
  face_.invalidate();
  update();
}

// Tracking also follows the last glyph: 2 em at 20 px with 5 glyphs and a tracking of 1 gives 45.
float DeckText::natural_width() const {
  return float(line_->width_em() * props_.font.size) + props_.tracking * float(line_->glyph_count());
}

QSize DeckText::sizeHint() const {
  return {int(std::ceil(natural_width())), int(std::ceil(deck_line_height(props_.font.size)))};
}

QSize DeckText::minimumSizeHint() const {
  return {int(std::ceil(measure_width(natural_width(), props_.min_scale, MinContent{}))),
          int(std::ceil(deck_line_height(props_.font.size)))};
}

void DeckText::paintEvent(QPaintEvent*) {
  // Set before the face is drawn, because the lambda reads it. It scales glyphs, tracking and glow
  // together: at 0.5, a 24 px font with a tracking of 2 draws at 12 px with a step of 1.
  scale_ = fit_scale(natural_width(), float(width()), props_.min_scale);
  QPainter painter(this);
  face_.draw(painter, *this, [this](QPainter& face) {
    const double pixels = double(props_.font.size) * scale_;
    const double ascent = line_->ascent_em() * pixels;
    const double descent = line_->descent_em() * pixels;
    const double baseline = centred_baseline(0, float(height()), float(ascent), float(descent));
    const double step = double(props_.tracking) * scale_;
    face.setClipRect(rect());
    if (props_.glow) {
      QColor glow = props_.glow->color;
      // Eight faint copies overlap, so each takes a tenth of the glow's alpha: 0.5 becomes 0.05. A
      // radius of 10 at full scale offsets them by 6 px.
      glow.setAlphaF(glow.alphaF() * 0.1f);
      const double reach = double(props_.glow->radius) * scale_ * 0.6;
      for (const QPointF direction : kGlowDirections)
        line_->draw(face, QPointF(0, baseline) + direction * reach, pixels, step, glow, true);
    }
    line_->draw(face, QPointF(0, baseline), pixels, step, props_.color, false);
  });
}

float deck_text_width(const QString& text, const DeckFont& font, float tracking) {
  const ShapedLine line(text, font);
  return float(line.width_em() * font.size) + tracking * float(line.glyph_count());
}

}  // namespace ov_ui::deck
