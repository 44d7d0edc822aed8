// The texts a view shows cut: outside it (above or below it only when not
// scrolled there) or past the side of a parent, a
// wrapped sentence shorter than it needs, a one-line text or a value field's
// readout narrower than it is (unless it ends with an ellipsis); and the
// keyboard stops it shows cut at its side. For tests that link the control
// kit.
#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/numeric_entry/numeric_entry.h"

namespace ov_ui_testing {

// A parent narrower than what it holds cuts it at its edge, though the text
// lies inside the root. Only sideways: what a scroll area holds below its
// view is scrolled away, not cut.
inline bool clipped_sideways(const QWidget& child, const QWidget& root) {
  const QRect own(child.mapTo(&root, QPoint(0, 0)), child.size());
  for (const QWidget* parent = child.parentWidget(); parent != nullptr && parent != &root;
       parent = parent->parentWidget()) {
    const QRect box(parent->mapTo(&root, QPoint(0, 0)), parent->size());
    if (own.left() < box.left() || own.right() > box.right()) return true;
  }
  return false;
}

// Held by a scroll area inside the view, where standing above or below the
// view is only being scrolled away.
inline bool scrolls(const QWidget& child, const QWidget& root) {
  for (const QWidget* parent = child.parentWidget(); parent != nullptr && parent != &root;
       parent = parent->parentWidget())
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        area != nullptr && area->viewport() == parent)
      return true;
  return false;
}

inline std::vector<std::string> cut_texts(QWidget& root) {
  const QString ellipsis = QString::fromUtf8("\u2026");
  std::vector<std::string> cut;
  for (QWidget* child : root.findChildren<QWidget*>()) {
    if (!child->isVisibleTo(&root)) continue;
    auto* label = qobject_cast<QLabel*>(child);
    auto* deck_text = dynamic_cast<ov_ui::deck::DeckText*>(child);
    auto* entry = dynamic_cast<ov_ui::numeric_entry::NumericEntry*>(child);
    if (!label && !deck_text && !entry) continue;
    if (entry && entry->editing()) continue;
    const QString text = label     ? label->text()
                         : entry   ? entry->closed_text()
                                   : deck_text->props().text;
    if (text.trimmed().isEmpty()) continue;
    const QRect own(child->mapTo(&root, QPoint(0, 0)), child->size());
    const bool beside = own.left() >= 0 && own.right() <= root.rect().right();
    if (!root.rect().contains(own) && !(beside && scrolls(*child, root))) {
      cut.push_back("outside: " + text.toStdString());
    } else if (clipped_sideways(*child, root)) {
      cut.push_back("clipped: " + text.toStdString());
    } else if (label) {
      const bool whole = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height() + 1
                                           : label->sizeHint().width() <= label->width() + 1;
      if (!whole) cut.push_back(text.toStdString());
    } else if (entry) {
      if (entry->natural_width() > entry->width() + 0.5f) cut.push_back(text.toStdString());
    } else if (deck_text->natural_width() > deck_text->width() + 0.5f && !text.endsWith(ellipsis)) {
      cut.push_back(text.toStdString());
    }
  }
  return cut;
}

// The named keyboard stops (keys, chips, sliders, fields) that stand past the
// side of the view or of a parent; what a scroll area holds below its view
// is scrolled away, not cut.
inline std::vector<std::string> cut_stops(QWidget& root) {
  std::vector<std::string> cut;
  for (QWidget* child : root.findChildren<QWidget*>()) {
    if (!child->isVisibleTo(&root) || child->focusPolicy() == Qt::NoFocus || child->objectName().isEmpty()) continue;
    const QRect own(child->mapTo(&root, QPoint(0, 0)), child->size());
    if (own.left() < 0 || own.right() > root.rect().right() || clipped_sideways(*child, root))
      cut.push_back(child->objectName().toStdString());
  }
  return cut;
}

}  // namespace ov_ui_testing
