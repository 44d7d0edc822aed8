/*
 * A clickable row that is announced as a button and, when its props give an expanded state, as a
 * disclosure. set() stores the props and publishes them to accessibility; clicks and the
 * accessibility action meet in activate(), which runs the owner's callback.
 */
#include "ov_views/shell/midi_ui/service_row.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/setup/stack.h"

namespace ov_views::shell::midi_ui::service_row {

namespace a11y = ov_ui::a11y;

ServiceRow::ServiceRow(QWidget* parent) : Clickable(parent), content_(new setup::kit::Stack) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
}

ServiceRow::~ServiceRow() = default;

void ServiceRow::set(Props props) {
  props_ = std::move(props);
  a11y::render_anew(*this);
  a11y::A11yNode node;
  node.role = a11y::Role::Button;
  node.label = props_.label;
  node.expanded = props_.expanded;
  node.apply(*this, objectName().toStdString());
  // The earlier action is dropped first, since the one on offer is the opposite of the present
  // state: an open row offers Collapse, a closed one Expand. A row without an expanded state
  // offers neither.
  actions_.clear();
  if (props_.expanded) {
    const auto offered = *props_.expanded ? a11y::A11yAction::Collapse : a11y::A11yAction::Expand;
    actions_.push_back(a11y::on_action(*this, offered, [this] { activate(); }));
  }
  update();
}

void ServiceRow::activated(std::optional<ov_ui::ClickSource> source) {
  // Enter would flip a disclosure row while the user means to submit.
  if (source == ov_ui::ClickSource::Enter && props_.expanded) return;
  activate();
}

// A copy: the callback may draw the owner again, which replaces the props.
void ServiceRow::activate() {
  if (auto on_activate = props_.on_activate) on_activate();
}

void ServiceRow::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.fillRect(rect(), ov_ui::deck::display_cyan(0.12));
  // The tint shows with any focus, the ring only when focus is to be visible.
  if (ov_ui::focus_visible(this)) ov_ui::deck::paint_focus_ring(painter, QRectF(rect()), 3);
}

}  // namespace ov_views::shell::midi_ui::service_row
