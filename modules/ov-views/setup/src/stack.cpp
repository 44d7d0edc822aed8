/*
 * A row or column of widgets whose direction, gap and margins can be set again at any time while
 * its children stay in place.
 */
#include "ov_views/shell/setup/stack.h"

#include <QBoxLayout>

namespace ov_views::shell::setup::kit {

Stack::Stack(QWidget* parent) : Stack(Props{}, parent) {}

Stack::Stack(Props props, QWidget* parent)
    : QWidget(parent), layout_(new QBoxLayout(QBoxLayout::TopToBottom, this)), scope_(this, layout_) {
  set(props);
}

Stack::~Stack() = default;

void Stack::set(Props props) {
  props_ = props;
  layout_->setDirection(props_.row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  layout_->setSpacing(props_.gap);
  layout_->setContentsMargins(props_.margins);
}

// The child has to be in the layout already, otherwise Qt ignores both calls.
void Stack::place(QWidget& child, Qt::Alignment alignment, int stretch) {
  layout_->setAlignment(&child, alignment);
  layout_->setStretchFactor(&child, stretch);
}

void Stack::spacer(std::string_view id) {
  QWidget& room = scope_.child<QWidget>(id);
  room.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The room is an invisible widget, so clicks on it must go through to what lies beneath.
  room.setAttribute(Qt::WA_TransparentForMouseEvents);
  place(room, {}, 1);
}

}  // namespace ov_views::shell::setup::kit
