// The inspector's clickable, keyboard-focusable action: a body the builder
// fills, in the tab order while enabled, with a focus ring when reached by
// the keyboard; a click or Space runs it, Enter only where it asks for it.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/update.h"

class QHBoxLayout;

namespace ov_views::shell::inspector {

class InspectorAction final : public QWidget {
 public:
  struct Props {
    std::string id;
    ov_ui::a11y::A11yNode a11y;
    // Not a tab stop, no key context, and deaf to clicks and keys.
    bool disabled = false;
    bool activates_on_enter = false;
    std::function<void()> on_press;
  };

  explicit InspectorAction(QWidget* parent = nullptr);
  void set(Props props);
  // The body's children, rendered by element id between set() calls.
  ov_ui::ElementScope& content() { return content_; }
  const Props& props() const { return props_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Props props_;
  QHBoxLayout* layout_;
  ov_ui::ElementScope content_;
  ov_ui::Subscription click_;
  ov_ui::Subscription keys_;
  bool pressed_ = false;
};

}  // namespace ov_views::shell::inspector
