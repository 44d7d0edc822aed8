/*
 * Draws a chip of up to two text lines on smoked glass and reports a press with a point in window
 * coordinates. set() stores the props and pushes them into the child widgets, while the handlers
 * read on_press from the stored props at the time of the press. Pointer presses come through
 * mousePressEvent(), the others through the click subscription made in the constructor. When room
 * is short, the first line gives way: it reports its full width as a wish and zero as its minimum,
 * then cuts its text to the width it receives.
 */
#include "chip.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/modulation/style.h"

namespace ov_views::shell::modulation {

// One line of deck text that asks for its whole width but takes less, and
// then shows as much of the text as fits, ended by an ellipsis.
class Chip::ElidedLine final : public QWidget {
 public:
  // Has no layout, so fit() places the text by hand. Mouse events pass through to the chip, which
  // handles the press.
  explicit ElidedLine(QWidget* parent = nullptr) : QWidget(parent), shown_(new ov_ui::deck::DeckText(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Unchanged props return early and spare the measuring. Otherwise the uncut text is kept and
  // measured, so the width asked for never depends on how much is shown now, and the line can grow
  // back. fit() is called directly because new text need not bring a resize.
  void set(ov_ui::deck::DeckText::Props props) {
    if (props == whole_) return;
    whole_ = std::move(props);
    natural_ = ov_ui::deck::deck_text_width(whole_.text, whole_.font, whole_.tracking);
    updateGeometry();
    fit();
  }
  // Rounds up, so that a text 80.2 wide asks for 81 and is not cut for a fraction of a pixel.
  QSize sizeHint() const override { return {int(std::ceil(natural_)), shown_->sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {0, shown_->sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    fit();
  }

 private:
  // Starts from the whole text each time, never from what was shown before, and cuts only if the
  // measured width exceeds the room.
  void fit() {
    ov_ui::deck::DeckText::Props shown = whole_;
    const float room = float(width());
    if (natural_ > room) {
      const QString ellipsis = QStringLiteral("\u2026");
      const auto fits = [&](qsizetype n) {
        return ov_ui::deck::deck_text_width(whole_.text.left(n).trimmed() + ellipsis, whole_.font, whole_.tracking) <=
               room;
      };
      // The longest beginning that fits with the ellipsis after it.
      qsizetype low = 0;
      // Binary search over the number of characters kept, taking longer beginnings to be no
      // narrower. Rounding mid up is what ends the loop: with low 4 and high 5 it tries 5, whereas
      // rounding down would try 4 again and again. If nothing fits, low stays 0 and the ellipsis
      // stands alone.
      qsizetype high = whole_.text.size();
      while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(mid)) {
          low = mid;
        } else {
          high = mid - 1;
        }
      }
      // Characters outside the basic plane take two UTF-16 units; a cut between them would leave
      // half a character, so the first half is dropped too.
      if (low > 0 && whole_.text[low - 1].isHighSurrogate()) --low;
      shown.text = whole_.text.left(low).trimmed() + ellipsis;
    }
    shown_->set(std::move(shown));
    shown_->setGeometry(rect());
  }

  ov_ui::deck::DeckText* shown_;
  ov_ui::deck::DeckText::Props whole_;
  float natural_ = 0;
};

Chip::Chip(QWidget* parent)
    : QWidget(parent),
      glass_(new ov_ui::deck::surfaces::SmokedGlass({4, false}, this)),
      symbol_(new style::SymbolView),
      first_(new ElidedLine),
      second_(new ov_ui::deck::DeckText),
      chevron_(new ov_ui::deck::glyph::GlyphIcon({std::nullopt, 9, 700, ov_ui::deck::glyph::GlyphKind::ChevronDown})) {
  glass_->lower();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 3, 8, 3);
  row->setSpacing(6);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(0);
  first_->setFixedHeight(16);
  second_->setFixedHeight(12);
  // The column is as wide as its longer line, and no wider: the name gives
  // way before the line under it.
  second_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  lines->addWidget(first_);
  lines->addWidget(second_);
  // What the chip holds stands together in its middle.
  row->addStretch(1);
  row->addWidget(symbol_, 0, Qt::AlignVCenter);
  row->addLayout(lines);
  row->addWidget(chevron_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  // The lines take 16 and 12 and the margins 3 and 3, so 34 of these 36 pixels are spoken for; a
  // taller line needs a taller chip.
  setFixedHeight(36);
  // The Tab key can bring focus here, but a click does not.
  setFocusPolicy(Qt::TabFocus);
  new ov_ui::deck::FocusRing(*this, 4);
  setCursor(Qt::PointingHandCursor);
  keys_ = ov_ui::deck::keys::discrete_key_input(*this, false);
  click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) {
    // A click reported here brings no position, so the middle of the bottom edge stands in: (60,
    // 36) on a chip 120 wide, before mapping to the window. The handler is copied before it is
    // called, because it may lead to set(), which replaces props_ and would destroy the function
    // while it runs.
    if (auto press = props_.on_press) press(mapTo(window(), QPointF(width() / 2.0, height())));
  });
}

Chip::~Chip() = default;

// Stores the props first, since all that follows reads them. The press handlers look there too, so
// a new on_press needs no new subscription.
void Chip::set(Props props) {
  props_ = std::move(props);
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Button;
  node.label = props_.name.toStdString();
  // The desktop's accessibility bridge carries no value of a button: the
  // description says it too, so that a screen reader hears what the chip holds.
  if (!props_.value.isEmpty()) node.value = node.description = props_.value.toStdString();
  node.apply(*this, props_.id);
  setMinimumWidth(props_.min_width);
  setMaximumWidth(props_.max_width);
  symbol_->setVisible(props_.symbol.has_value());
  if (props_.symbol) symbol_->set(*props_.symbol, 12, ov_ui::deck::display_cyan());
  first_->set(props_.first_is_display
                  ? ov_ui::deck::DeckText::Props{props_.first, ov_ui::deck::DeckFont{11, 500, 100, false},
                                                 ov_ui::deck::display_cyan(), 0, 0.8f,
                                                 ov_ui::deck::TextGlow{ov_ui::deck::display_cyan(0.5), 3}}
                  : style::body(props_.first, 11, style::muted_ink(ov_ui::deck::Finish::Black)));
  // An absent second line is hidden and leaves the layout; its old text stays in the widget unseen
  // until a new one is set.
  second_->setVisible(props_.second.has_value());
  if (props_.second)
    second_->set(style::body(*props_.second, 9.5f, style::muted_ink(ov_ui::deck::Finish::Black)));
  chevron_->set({QColor::fromHslF(0, 0, 0.7), 9, 700, ov_ui::deck::glyph::GlyphKind::ChevronDown});
}

// The larger of the asked minimum and what the contents need: 90 and 70 give 90. The first line
// adds nothing to that need, as its minimum width is zero.
QSize Chip::sizeHint() const { return {std::max(props_.min_width, minimumSizeHint().width()), height()}; }

void Chip::mousePressEvent(QMouseEvent* event) {
  // Other buttons are ignored, so the event can go on to the parent. A left press acts at once,
  // without waiting for the release, and is accepted even if no handler is set.
  if (event->button() != Qt::LeftButton) return event->ignore();
  if (auto press = props_.on_press) press(mapTo(window(), event->position()));
  event->accept();
}

void Chip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The glass is not part of the row, so it has to follow the chip's size by hand.
  glass_->setGeometry(rect());
}

}  // namespace ov_views::shell::modulation
