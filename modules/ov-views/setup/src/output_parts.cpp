/*
 * Supplies the custom widgets of the video-out page: a power key with its label and status, an
 * underlined text link, and the glass around the NDI name field. The page pushes new values in on
 * each draw, and clicks leave through the callbacks it passed. The glass only borrows its field
 * and hands it back when destroyed.
 */
#include "output_parts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/midi_ui/panel.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/output_page.h"

namespace ov_views::shell::setup::output_page {

using ov_ui::deck::DeckFont;
using ov_ui::deck::surfaces::SmokedGlass;

PowerBlock::PowerBlock(QWidget* parent)
    : QWidget(parent),
      key_(new ov_ui::deck::keys::ToggleKey),
      label_(new ov_ui::deck::DeckText),
      status_(new midi_ui::panel::StatusDisplay) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(key_, 0, Qt::AlignVCenter);
  label_->setFixedWidth(92);
  row->addWidget(label_, 0, Qt::AlignVCenter);
  row->addWidget(status_, 1);
}

// The printed label is upper-cased, while the key gets the label as written.
void PowerBlock::set(const Props& props, const OutputStatus& status) {
  ov_ui::deck::keys::ToggleKey::Props key;
  key.id = props.id;
  key.label = props.label;
  key.on = props.on;
  key.disabled = props.disabled;
  key.on_change = props.on_change;
  key.on_feedback = props.on_feedback;
  key_->set(std::move(key));
  label_->set({props.label.toUpper(), DeckFont{9, 650, 115, false}, kit::tone(kit::Tone::Title, props.dark), 1.2f, 0.7f,
               std::nullopt});
  status_->set({QString::fromStdString(status.text), status.text_lit, status.lamp_lit, 500});
}

LinkText::LinkText(QWidget* parent) : DeckText(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  new ov_ui::deck::FocusRing(*this, 2);
  click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) {
    // Runs a copy, because the callback may lead to set() replacing on_click_ while it is still
    // running.
    if (auto on_click = on_click_) on_click();
  });
}

void LinkText::set(const QString& text, bool dark, std::function<void()> on_click) {
  on_click_ = std::move(on_click);
  DeckFont font{10.5f, 500, 100, false};
  DeckText::set({text, font, kit::tone(kit::Tone::Title, dark), 0, 1, std::nullopt});
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Button;
  node.label = text.toStdString();
  // The id is the object name, so that has to be set before this call.
  node.apply(*this, objectName().toStdString());
}

void LinkText::paintEvent(QPaintEvent* event) {
  DeckText::paintEvent(event);
  QPainter painter(this);
  const QColor ink = props().color;
  // The underline stops at the text's end, or at the widget's edge if that is nearer: 60 wide text
  // in a 200 wide widget gets 60.
  const qreal width = std::min<qreal>(natural_width(), this->width());
  painter.fillRect(QRectF(0, height() - 2, width, 1), ink);
}

void LinkText::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the link, or with another button, doesn't open it.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
    return DeckText::mouseReleaseEvent(event);
  event->accept();
  if (auto on_click = on_click_) ov_ui::update([&] { on_click(); });
}

NameGlass::NameGlass(QWidget* parent) : SmokedGlass({3, false}, parent) {
  const int lip = kLipMargin;
  // The lip is added on both sides, so a lip of 3 would give 226 by 32 around a 220 by 26 glass.
  setFixedSize(220 + 2 * lip, 26 + 2 * lip);
  auto* inside = new QHBoxLayout(this);
  inside->setContentsMargins(8 + lip, lip, 8 + lip, lip);
  ov_ui::deck::deck_font(*this, DeckFont{13, 600, 70, false});
}

// A QWidget deletes its children, so the field has to leave first, unless it has already moved to
// another parent.
NameGlass::~NameGlass() {
  // The page keeps its field.
  if (field_ && field_->parentWidget() == this) {
    field_->hide();
    field_->setParent(nullptr);
  }
}

// The field must not be null. setParent() hides a widget, hence the show() at the end.
void NameGlass::hold(QWidget* field) {
  field_ = field;
  if (field->parentWidget() == this) return;
  field->setParent(this);
  layout()->addWidget(field);
  field->show();
}

}  // namespace ov_views::shell::setup::output_page
