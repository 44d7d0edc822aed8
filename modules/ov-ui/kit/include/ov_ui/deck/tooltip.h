// A help tooltip: one line of text on a small dark card, shown when the
// pointer rests on a widget (the toolkit's tooltip event) and taken down
// when it leaves or presses.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace ov_ui::deck {

// Gives `widget` the tooltip `text`; none removes it.
void set_tooltip(QWidget& widget, std::optional<QString> text);
// The card on screen now, if any (one for the application).
QWidget* shown_tooltip();

}  // namespace ov_ui::deck
