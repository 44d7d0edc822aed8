/*
 * Draws one selectable row of the setup rail: a small key cap, a lamp, a title over a subtitle,
 * and a marker on the current row. The constructor arranges fixed children, and set() fills them
 * from the props, keeps those props for the click handler and describes the row to accessibility
 * as a tab. Clicks arrive through Clickable and end in activated().
 */
#include "rail_item.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/paragraph.h"

namespace ov_views::shell::setup {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using kit::Tone;

RailItem::RailItem(QWidget* parent)
    : Clickable(parent),
      cap_(new ov_ui::deck::keys::KeyCap),
      led_(new ov_ui::deck::lights::Led),
      title_(new DeckText),
      subtitle_(new kit::Paragraph),
      marker_(new DeckText) {
  setFixedHeight(42);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);

  // The cap sits in a body that casts its shadow, which is what shows it
  // latched down: a pressed cap's shadow is short.
  auto* body = new QWidget;
  body->setFixedSize(14, 14);
  // Lets clicks on the cap fall through to the row, which handles them as a whole.
  body->setAttribute(Qt::WA_TransparentForMouseEvents);
  cap_->setParent(body);
  cap_->setGeometry(0, 0, 14, 14);
  auto* effect = new ov_ui::deck::keys::KeyBodyEffect(body);
  body->setGraphicsEffect(effect);
  effect->set_cap(cap_);
  // The cap never shows a ring of its own; paintEvent() draws one around the whole row instead.
  effect->set_ring(3, [] { return false; });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(10);
  row->addWidget(body, 0, Qt::AlignVCenter);
  row->addWidget(led_, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // The stretches above and below keep the two texts centred as a pair, whether the subtitle takes
  // one line or two.
  texts->addStretch(1);
  texts->addWidget(title_, 0, Qt::AlignLeft);
  texts->addWidget(subtitle_);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  row->addWidget(marker_, 0, Qt::AlignVCenter);
}

RailItem::~RailItem() = default;

// The object name must be set beforehand, as it becomes the accessibility id.
void RailItem::set(Props props) {
  props_ = std::move(props);
  const bool dark = props_.dark;
  // The last value latches the cap down for the current row. The lamp below has its own flag and
  // may be lit on any row.
  cap_->set({std::nullopt, 3, 0, props_.current});
  led_->set({ov_ui::deck::paint::hsla(1.0 / 3, 0.8571, 0.65), 1, 7, props_.lamp});
  title_->set({props_.title.toUpper(), DeckFont{8.5f, 650, 115, false}, kit::tone(Tone::Title, dark), 0, 1,
               std::nullopt});
  // A long subtitle wraps onto a second line.
  subtitle_->set({props_.subtitle, DeckFont{9.5f, 400, 100, false}, kit::tone(Tone::Caption, dark), std::nullopt,
                  std::nullopt, {}});
  marker_->set({QStringLiteral("\u25b6"), DeckFont{6, 400, 100, false}, kit::tone(Tone::Muted, dark), 0, 1,
                std::nullopt});
  // A hidden marker takes no room in the layout, so other rows have that width for their texts.
  marker_->setVisible(props_.current);

  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Tab;
  node.label = props_.title.toStdString();
  node.apply(*this, objectName().toStdString());
  ov_ui::a11y::set_selected(*this, props_.current);
  // The children repaint through their own setters; this one is for the row's focus ring.
  update();
}

// A copy: selecting draws the rail again, which replaces the props.
void RailItem::activated(std::optional<ov_ui::ClickSource>) {
  if (auto on_select = props_.on_select) on_select();
}

void RailItem::paintEvent(QPaintEvent*) {
  // The ring is shown only when focus should be visible. Qt paints a parent before its children,
  // so it lies beneath them.
  if (!ov_ui::focus_visible(this)) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  ov_ui::deck::paint_focus_ring(painter, QRectF(rect()), 5);
}

}  // namespace ov_views::shell::setup
