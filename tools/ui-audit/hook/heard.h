// Whether a screen reader hears text the deck paints: what the accessible
// names, descriptions and values around it say.
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace ui_audit {

// Its own accessible name, or the name, description or value of a view
// around it or of a neighbour, carries it. A legend of figures and signs
// alone ("½×", "2×") is a glyph: the control it lies on names it in words.
inline bool heard(const QWidget& w, const QString& text) {
  // Words only: a mark or a symbol beside them ("INPUT ▾", "…") is not
  // spoken, and a symbol alone is a graphic its control names.
  const auto words = [](const QString& from) {
    QString out;
    for (const QChar c : from) out += c.isLetterOrNumber() ? c.toLower() : QChar(' ');
    return out.simplified();
  };
  const QString wanted = words(text);
  if (wanted.isEmpty()) return true;
  const bool glyph = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
  const auto says = [&](const QWidget& at) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&at));
    return a && (words(a->text(QAccessible::Name)).contains(wanted) ||
                 words(a->text(QAccessible::Description)).contains(wanted) ||
                 words(a->text(QAccessible::Value)).contains(wanted));
  };
  const auto names_glyph = [&](const QWidget& at) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&at));
    return a && a->role() == QAccessible::Button && !words(a->text(QAccessible::Name)).isEmpty();
  };
  for (const QWidget* at = &w; at; at = at->parentWidget()) {
    if (says(*at) || (glyph && names_glyph(*at))) return true;
    if (at != &w)
      for (const QObject* child : at->children())
        if (auto* near = qobject_cast<const QWidget*>(child); near && near != &w && says(*near)) return true;
    if (at->isWindow()) break;
  }
  return false;
}

}  // namespace ui_audit
