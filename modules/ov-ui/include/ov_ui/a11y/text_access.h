// What a text widget tells assistive technology about its text, in UTF-16
// offsets: the runtime's accessible object serves Qt's text interface from it.
#pragma once

#include <QRect>
#include <QString>
#include <utility>

class QWidget;

namespace ov_ui::a11y {

class TextAccess {
 public:
  virtual ~TextAccess() = default;
  virtual QString text() const = 0;
  virtual int cursor() const = 0;
  // Start and end, equal when nothing is selected.
  virtual std::pair<int, int> selection() const = 0;
  virtual void set_selection(int start, int end) = 0;
  // In the widget's coordinates; empty when the offset is not laid out.
  virtual QRect character_rect(int offset) const = 0;
  // -1 when the point is on no character.
  virtual int offset_at(QPoint point) const = 0;

  // Editing by assistive technology: the whole text replaced, or the
  // selection. A text that takes no edits keeps the defaults.
  virtual bool editable() const { return false; }
  virtual void set_text(const QString&) {}
  virtual void replace_selection(const QString&) {}
};

// `access` must outlive its registration; null removes it.
void set_text_access(QWidget& element, TextAccess* access);

}  // namespace ov_ui::a11y
