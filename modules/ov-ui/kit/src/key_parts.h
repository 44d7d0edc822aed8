// Pieces the keys' renders share.
#pragma once

#include <QBoxLayout>
#include <QColor>
#include <QString>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/font.h"

namespace ov_ui::deck::keys::parts {

// A row layout on `body` with padding and a gap, items centred vertically.
inline QHBoxLayout* body_row(QWidget& body, QMargins padding, int gap) {
  auto* row = new QHBoxLayout(&body);
  row->setContentsMargins(padding);
  row->setSpacing(gap);
  row->setAlignment(Qt::AlignVCenter);
  return row;
}

// Printed key text: one line that never shrinks, without a glow.
inline DeckText::Props legend(QString text, float size, std::uint16_t weight, std::uint16_t width, float tracking,
                              QColor color) {
  return {std::move(text), DeckFont{size, weight, width, false}, std::move(color), tracking, 1, std::nullopt};
}

}  // namespace ov_ui::deck::keys::parts
