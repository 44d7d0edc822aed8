// The accessible object of a widget that carries an accessibility
// description: role, name, value, description and states from it, the value
// interface from its range, actions from its handlers, the text interface
// from its TextAccess.
#pragma once

#include <QAccessibleWidget>

namespace ov_ui {

struct A11yData;

namespace a11y {
class TextAccess;
}

// The action interface is not among the bases listed here because QAccessibleWidget already brings
// it; the value, text and editable text interfaces are added by this class.
class ElementAccessible final : public QAccessibleWidget,
                                public QAccessibleValueInterface,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
 public:
  explicit ElementAccessible(QWidget* widget);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text kind) const override;
  void setText(QAccessible::Text kind, const QString& text) override;
  QAccessible::State state() const override;
  // Qt reaches the added interfaces through this call: valueInterface(), which the dump uses,
  // returns what it gives for ValueInterface. An interface that is inherited but not answered here
  // stays invisible to Qt.
  void* interface_cast(QAccessible::InterfaceType type) override;

  // These names are what doAction() and keyBindingsForAction() receive back, and what the dump
  // lists under "actions".
  QStringList actionNames() const override;
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString& name) const override;

  // The dump reads its range through these four getters, and an invalid QVariant from this one
  // makes it write a null range.
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

  void selection(int index, int* start, int* end) const override;
  int selectionCount() const override;
  void addSelection(int start, int end) override;
  void removeSelection(int index) override;
  void setSelection(int index, int start, int end) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int start, int end) const override;
  int characterCount() const override;
  // By Qt's convention this rectangle is in screen coordinates, as is the point given to
  // offsetAtPoint().
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int start, int end) override;
  QString attributes(int offset, int* start, int* end) const override;

  void deleteText(int start, int end) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int start, int end, const QString& text) override;

 private:
  const A11yData* description() const;
  a11y::TextAccess* text_access() const;
  a11y::TextAccess* editable_text() const;
};

}  // namespace ov_ui
