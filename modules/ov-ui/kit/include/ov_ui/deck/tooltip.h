// A help tooltip: text on a small dark card at most 300 px wide, in a
// window of its own, shown when the pointer rests on a widget (the toolkit's
// tooltip event) and taken down when it leaves or presses.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace ov_ui::deck {

// Gives `widget` the tooltip `text`; none removes it.
void set_tooltip(QWidget& widget, std::optional<QString> text);
// The tooltip `widget` was given, if any.
std::optional<QString> tooltip_of(const QWidget& widget);
// The card on screen now, if any (one for the application).
QWidget* shown_tooltip();

// Where a tip `size` big goes for the pointer at `pointer`: below it and to
// its right, moved in to stay within `window` (the frame of the pointer's
// window) when it fits there, else within `screen`, and above the pointer
// when there is no room below. Global coordinates.
QPoint tip_position(QPoint pointer, QSize size, QRect window, QRect screen);
// The same for the pointer over `widget`.
QPoint tip_position(const QWidget& widget, QPoint pointer, QSize size);

}  // namespace ov_ui::deck
