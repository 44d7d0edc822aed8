/*
 * Paints and lays out the controls that the appearance page is built from. The page passes in
 * finished values and callbacks through set(), which stores what painting and clicks need later,
 * updates the child widgets and describes the control to accessibility. The clickable pieces get
 * their presses through activated(), inherited from Clickable, and run the callback they were last
 * given. None of them reads or writes a preference itself.
 */
#include "appearance_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/paragraph.h"

namespace ov_views::shell::setup::pages {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::paint::hsla;
using kit::Tone;

namespace {

// Hue is a fraction of the colour circle: 1/3 is 120 degrees, green.
QColor lamp_green() { return hsla(1.0 / 3, 0.857, 0.65); }

}  // namespace

FinishSwatch::FinishSwatch(bool black, QWidget* parent) : QWidget(parent), black_(black) { setFixedSize(40, 40); }

void FinishSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A 1 px pen is centred on its path, so the half-pixel inset makes the outline fill whole
  // pixels. Drawn on the widget's edge, half of it would be cut off.
  const QRectF plate(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  QPainterPath outline;
  ov_ui::deck::paint::rounded_rect(outline, plate, 4);
  const QBrush face = black_ ? ov_ui::deck::paint::vertical_gradient(plate, hsla(0.667, 0.031, 0.163), hsla(0.667, 0.043, 0.117))
                             : ov_ui::deck::paint::vertical_gradient(plate, hsla(0.117, 0.056, 0.759), hsla(0.115, 0.042, 0.693));
  painter.fillPath(outline, face);
  painter.setPen(QPen(black_ ? hsla(0, 0, 1, 0.10) : hsla(0, 0, 0, 0.18), 1));
  painter.drawPath(outline);

  // A knob face with its metal cap.
  const QPointF centre = plate.center();
  painter.setPen(Qt::NoPen);
  painter.setBrush(hsla(0, 0, 0, black_ ? 0.5 : 0.25));
  // Drawn before the knob, with the same radius but 1.2 px lower, so only a thin crescent of
  // shadow shows beneath it.
  painter.drawEllipse(centre + QPointF(0, 1.2), 12, 12);
  painter.setBrush(hsla(0, 0, black_ ? 0.1 : 0.7));
  painter.drawEllipse(centre, 12, 12);
  // The highlight sits 2 px up and left of the cap's centre. The cap's far edge is about 9.3 px
  // from it (6.5 + 2.8), past the gradient's radius of 8, and is filled with the last colour.
  QRadialGradient metal(centre - QPointF(2, 2), 8);
  metal.setColorAt(0, hsla(0, 0, black_ ? 0.55 : 0.97));
  metal.setColorAt(1, hsla(0, 0, black_ ? 0.25 : 0.72));
  painter.setBrush(metal);
  painter.drawEllipse(centre, 6.5, 6.5);
}

// The children are made without a parent. They get the card as theirs when its own layout takes
// them in, directly or along with a nested row, and the card then owns them.
FinishCard::FinishCard(QWidget* parent)
    : Clickable(parent),
      silver_(new FinishSwatch(false)),
      black_(new FinishSwatch(true)),
      led_(new ov_ui::deck::lights::Led),
      title_(new DeckText),
      caption_(new DeckText) {
  // Fixed, so that the cards in a row stay the same size although only System shows a caption. Two
  // swatches need 40 + 6 + 40 = 86 px of the 124 px between the side margins.
  setFixedSize(148, 112);
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 10);
  column->setSpacing(8);
  auto* swatches = new QHBoxLayout;
  swatches->setSpacing(6);
  swatches->addWidget(silver_);
  swatches->addWidget(black_);
  swatches->addStretch(1);
  column->addLayout(swatches);
  auto* title = new QHBoxLayout;
  title->setSpacing(6);
  title->addWidget(led_, 0, Qt::AlignVCenter);
  title->addWidget(title_, 0, Qt::AlignVCenter);
  title->addStretch(1);
  column->addLayout(title);
  column->addWidget(caption_, 0, Qt::AlignLeft);
  column->addStretch(1);
}

FinishCard::~FinishCard() = default;

// Takes a complete new state; nothing carries over from the last call. `system` outweighs `black`:
// with it both swatches show, without it just the one that `black` names.
void FinishCard::set(Props props) {
  props_ = std::move(props);
  silver_->setVisible(props_.system || !props_.black);
  black_->setVisible(props_.system || props_.black);
  led_->set({lamp_green(), 1, 7, props_.selected});
  title_->set({props_.label.toUpper(), DeckFont{9, 650, 115, false}, kit::tone(Tone::Title, props_.dark), 1.2f, 1,
               std::nullopt});
  caption_->setVisible(props_.system);
  // The caption's words follow the desktop while its tone follows the finish on screen. A dark
  // desktop under a forced silver finish reads "now black" in silver's caption tone.
  caption_->set({props_.system_dark ? "now black" : "now silver", DeckFont{9.5f, 400, 100, false},
                 kit::tone(Tone::Caption, props_.dark), 0, 1, std::nullopt});
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Button;
  node.label = props_.label.toStdString();
  // The object name serves as the accessibility id and is read at this moment, so it has to be set
  // before set() is called.
  node.apply(*this, objectName().toStdString());
  ov_ui::a11y::set_selected(*this, props_.selected);
  update();
}

void FinishCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double width = props_.selected ? 2 : 1;
  const QColor border = props_.selected ? hsla(0.0947, 1, 0.56) : hsla(0, 0, 0.5, 0.35);
  ov_ui::deck::paint::stroke_border(painter, QRectF(rect()), 6, width, border);
  // The ring starts 3 px in from the edge, which leaves room for the border of up to 2 px.
  if (ov_ui::focus_visible(this)) ov_ui::deck::paint_focus_ring(painter, QRectF(rect()).adjusted(3, 3, -3, -3), 4);
}

// A copy: the click draws the page again, which replaces the props.
void FinishCard::activated(std::optional<ov_ui::ClickSource>) {
  if (auto on_click = props_.on_click) on_click();
}

// The coloured square is painted, not a child widget, so the layout leaves 40 px for it on the
// left. The square's right edge is at 31.5.
ColorSwatch::ColorSwatch(QWidget* parent) : Clickable(parent), label_(new DeckText) {
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(40, 0, 0, 0);
  row->addWidget(label_, 0, Qt::AlignVCenter);
  setFixedHeight(24);
}

ColorSwatch::~ColorSwatch() = default;

void ColorSwatch::set(QColor color, bool dark, std::function<void()> on_click) {
  color_ = color;
  on_click_ = std::move(on_click);
  label_->set({"Background color", DeckFont{10.5f, 500, 100, false}, kit::tone(Tone::Title, dark), 0, 1,
               std::nullopt});
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Button;
  node.label = "Background color";
  // Gives the colour as text, such as #336699, since the painted square alone tells a screen
  // reader nothing.
  node.value = color.name().toStdString();
  node.apply(*this, objectName().toStdString());
  update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Offset by half a pixel for the same reason as the swatch's plate; 2.5 to 21.5 centres it in
  // the height of 24.
  const QRectF square(0.5, 2.5, 31, 19);
  QPainterPath path;
  ov_ui::deck::paint::rounded_rect(path, square, 3);
  painter.fillPath(path, color_);
  painter.setPen(QPen(hsla(0, 0, 0.5, 0.6), 1));
  painter.drawPath(path);
  if (ov_ui::focus_visible(this)) ov_ui::deck::paint_focus_ring(painter, square.adjusted(-2, -2, 2, 2), 5);
}

void ColorSwatch::activated(std::optional<ov_ui::ClickSource>) {
  // Copied as in FinishCard: the callback may lead back to set(), which would replace the function
  // while it runs. An empty one is skipped.
  if (auto on_click = on_click_) on_click();
}

ToggleRow::ToggleRow(QWidget* parent)
    : QWidget(parent), key_(new ov_ui::deck::keys::ToggleKey), title_(new DeckText), help_(new kit::Paragraph) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(key_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(title_, 0, Qt::AlignLeft);
  texts->addWidget(help_);
  row->addLayout(texts, 1);
}

// The id and the callback go to the switch inside, not to the row, so the switch is what gets
// pressed.
void ToggleRow::set(Props props) {
  ov_ui::deck::keys::ToggleKey::Props key;
  key.id = props.id;
  key.label = props.title;
  key.on = props.on;
  // Only the switch is disabled. Title and help keep their tones, so the help line can still
  // explain why, as it does for a missing tray.
  key.disabled = props.disabled;
  key.lamp_color = lamp_green();
  key.on_change = std::move(props.on_change);
  key_->set(std::move(key));
  title_->set({props.title, DeckFont{9, 650, 115, false}, kit::tone(Tone::Title, props.dark), 1.2f, 1, std::nullopt});
  help_->set({props.help, DeckFont{10.5f, 400, 100, false}, kit::tone(Tone::Caption, props.dark), std::nullopt, 420,
              {}});
}

}  // namespace ov_views::shell::setup::pages
