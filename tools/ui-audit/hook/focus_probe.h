// What the focus crawl reads between two key presses, without the widget
// walk or the whole screen: where the keyboard is, what a screen reader
// hears there (the accessible object the platform bridge announces, with its
// AT-SPI role), where the stop lies and what of it its window and panels
// show, the windows and overlays open, and small crops of the screen round
// the stops asked for, to tell a ring from what it replaced.
#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <string>

class QAccessibleInterface;
class QWidget;

namespace ui_audit {

// `request`: lines after the probe's first, each "grab NAME HANDLE" (a crop
// round the widget of that handle, or round the focus for "focus", written
// as NAME.png in `folder`; "grab NAME HANDLE bare" with the focus ring taken
// off while it is read) or "place HANDLE" (the keyboard put on that
// widget first, as Tab would put it; "place id:ELEMENT" the stop of that
// element id in the active window, for a crawl going on after a restart).
nlohmann::ordered_json focus_probe(const QString& folder, const QStringList& request);

// Every window's named elements, each with what it shows (its accessible
// name, value and states, and the texts inside it), the overlays open, the
// elements that put a key context of their own over the window (its sheets,
// popovers and menus), the stops in Tab's order, and where the keys are:
// what a key's press may have changed.
nlohmann::ordered_json state_probe();

// The keys (not their modifiers) the program has taken from the X server,
// each counted once as its window or a shortcut gets it. Every probe tells
// the count: the crawl reads what a key did once the program has handled
// it, however long a busy machine takes to hand it over.
void count_key();
long keys_taken();

// AT-SPI's name of the role the platform bridge gives `role`.
std::string atspi_role(int role);

// The accessible object a screen reader follows in `w`: the innermost
// focused child of its interface, else its own.
QAccessibleInterface* heard_focus(QWidget& w);

// The widget's number in the probes, the same while it lives.
int handle_of(QWidget& w);

}  // namespace ui_audit
