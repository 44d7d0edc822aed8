/*
 * Measures and paints a hint's card and shows it in a single reused window. sections() turns the
 * hint into styled texts for both measure_card and paintEvent, and both wrap them through
 * wrapped(), so the measured line counts match the painted ones. HintPanel::show maps the anchor
 * to the screen, works out the frame from the measured height, fills or creates the card, and then
 * passes the frame to the platform's panel.
 */
#include "ov_ui/hint/hint_panel.h"

#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QTextLine>
#include <cmath>
#include <memory>

#include "colour.h"
#include "hint_typography.h"
#include "ov_platform/services.h"
#include "ov_ui/init.h"

namespace ov_ui::hint {
namespace {

using text_editor::hsla;

constexpr float kPadding = 12;
constexpr float kBorder = 1;
constexpr float kSectionGap = 7;

struct Section {
  CardSection kind;
  QString text;
  QColor colour;
};

// The order here is the order painted, top to bottom. The title is put in capitals at this point
// so that its wider form is what gets measured; a missing detail or gesture adds no section.
std::vector<Section> sections(const Hint& hint) {
  std::vector<Section> out;
  out.push_back({CardSection::Title, QString::fromStdString(hint.title).toUpper(), hsla(210, 0.111, 0.91, 1)});
  out.push_back({CardSection::Body, QString::fromStdString(hint.body), hsla(210, 0.111, 0.91, 0.88)});
  if (hint.detail) out.push_back({CardSection::Detail, QString::fromStdString(*hint.detail), hsla(175.56, 0.871, 0.69, 1)});
  if (hint.gesture)
    out.push_back({CardSection::Gesture, QString::fromStdString(*hint.gesture), hsla(216, 0.0704, 0.645, 1)});
  return out;
}

// One hard line laid out at the wrap width, its lines `line_height` apart
// with the glyphs in the middle of each; `lines` gets their number.
std::unique_ptr<QTextLayout> wrapped(const QString& text, const QFont& font, double line_height, int& lines) {
  auto layout = std::make_unique<QTextLayout>(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  layout->beginLayout();
  lines = 0;
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine(), ++lines) {
    line.setLineWidth(kWrapWidth);
    // Centres the line in its slot: with a line height of 16 and a natural height of 14, the first
    // line sits at 1 and the second at 17.
    line.setPosition(QPointF(0, lines * line_height + (line_height - line.height()) / 2));
  }
  layout->endLayout();
  // An empty hard line still takes one line of height.
  lines = std::max(lines, 1);
  return layout;
}

// Wrapping depends on the width alone, so a line height of 0 does for counting. "a\n\nb" counts 3,
// the blank line included.
int count_lines(const QString& text, const QFont& font) {
  int count = 0;
  for (const auto& hard : text.split(QLatin1Char('\n'))) {
    int lines = 0;
    wrapped(hard, font, 0, lines);
    count += lines;
  }
  return count;
}

// The QPointer does not own the card; it turns null when the card is destroyed, and the next
// show() then builds a new one.
QPointer<HintCard>& stored_window() {
  static QPointer<HintCard> window;
  return window;
}

}  // namespace

QFont card_font(CardSection section) {
  switch (section) {
    case CardSection::Title: return deck_face(9, 650, 115);
    case CardSection::Body: return deck_face(11.5f, 400, 100);
    case CardSection::Detail: return deck_face(10, 500, 100, true);
    case CardSection::Gesture: return deck_face(9.5f, 400, 100);
  }
  return QFont();
}

float card_line_height(CardSection section) {
  switch (section) {
    case CardSection::Title: return 12;
    case CardSection::Body: return 16;
    case CardSection::Detail:
    case CardSection::Gesture: return 13;
  }
  return 13;
}

int visual_lines(std::string_view text, const QFont& font) {
  return count_lines(QString::fromUtf8(text.data(), qsizetype(text.size())), font);
}

float measure_card(const Hint& hint) {
  CardLines lines;
  for (const auto& section : sections(hint)) {
    const int count = count_lines(section.text, card_font(section.kind));
    switch (section.kind) {
      case CardSection::Title: lines.title = count; break;
      case CardSection::Body: lines.body = count; break;
      case CardSection::Detail: lines.detail = count; break;
      case CardSection::Gesture: lines.gesture = count; break;
    }
  }
  return card_height(lines);
}

HintCard::HintCard(std::optional<Hint> hint, QWidget* parent) : QWidget(parent), hint_(std::move(hint)) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void HintCard::set_hint(std::optional<Hint> hint) {
  hint_ = std::move(hint);
  update();
}

// Rounded up, so that a fractional height does not cut off the last row of pixels.
QSize HintCard::sizeHint() const {
  return hint_ ? QSize(int(kCardWidth), int(std::ceil(measure_card(*hint_)))) : QSize(0, 0);
}

void HintCard::paintEvent(QPaintEvent*) {
  if (!hint_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(hsla(0, 0, 1, 0.1), kBorder));
  painter.setBrush(hsla(229.41, 0.0688, 0.1235, 1));
  // The 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
  // widget: at width 100 the path runs from 0.5 to 99.5.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);

  const double left = kBorder + kPadding;
  double y = kBorder + kPadding;
  for (const auto& section : sections(*hint_)) {
    const QFont font = card_font(section.kind);
    const double line_height = card_line_height(section.kind);
    painter.setPen(section.colour);
    for (const auto& hard : section.text.split(QLatin1Char('\n'))) {
      int lines = 0;
      wrapped(hard, font, line_height, lines)->draw(&painter, QPointF(left, y));
      y += lines * line_height;
    }
    y += kSectionGap;
  }
}

void HintPanel::show(const Hint& hint, QRectF anchor, HintSide side, QWidget* window) {
  auto& panel = *UiPlatform::global().hint_panel;
  const auto placed = panel.anchor_on_screen(
      window, Rect{float(anchor.x()), float(anchor.y()), float(anchor.width()), float(anchor.height())});
  // Without a place on screen nothing changes: a card already up keeps its hint and position.
  if (!placed) return;
  // The whole of the top-level window, in the same coordinates.
  const QWidget* top = window->window();
  // The top-level window's corner as seen from `window`: for a child lying at (30, 20) in it, this
  // is (-30, -20).
  const QPoint corner = window->mapFrom(top, QPoint(0, 0));
  const auto whole = panel.anchor_on_screen(
      window, Rect{float(corner.x()), float(corner.y()), float(top->width()), float(top->height())});
  // If the whole window cannot be placed, the second rectangle found for the anchor stands in for
  // it.
  const Rect frame = card_frame(placed->first, side, whole ? whole->first : placed->second, placed->second,
                                kCardWidth, measure_card(hint));
  auto& stored = stored_window();
  // A card that exists only changes its hint here; its new frame reaches it through panel.show()
  // below. A new one gets its geometry before the platform configures it.
  if (stored) {
    stored->set_hint(hint);
  } else {
    auto* card = new HintCard(hint);
    card->setGeometry(QRectF(frame.x, frame.y, frame.width, frame.height).toRect());
    panel.configure(card);
    stored = card;
  }
  panel.show(frame);
}

HintCard* HintPanel::window() { return stored_window(); }

}  // namespace ov_ui::hint
