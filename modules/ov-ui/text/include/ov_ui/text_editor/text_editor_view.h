// The text editor's widget: it applies the editor's settings (focus, key
// context "OvTextEditor", accessibility, the action listeners, the edit
// menu), draws the line with its selection, marked text and caret, and
// routes mouse, keys and the input method to the editor.
#pragma once

#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/text_editor/text_editor.h"
#include "ov_ui/update.h"

namespace ov_ui::text_editor {

class EditorTextAccess;

class TextEditorView final : public QWidget {
 public:
  explicit TextEditorView(std::string initial = {}, QWidget* parent = nullptr);
  ~TextEditorView() override;

  TextEditor& editor() { return *editor_; }
  const std::shared_ptr<TextEditor>& editor_handle() const { return editor_; }

  // Applies the editor's settings. Runs after every change the editor
  // makes; an owner that changes a setting itself calls it.
  void refresh();

  // Focus entering the editor itself, and leaving it; reported after the
  // update. A window losing activation keeps its focused widget: that is no
  // focus change.
  Subscription on_focus_in(std::function<void()> listener) { return focus_in_.subscribe(std::move(listener)); }
  Subscription on_focus_out(std::function<void()> listener) { return focus_out_.subscribe(std::move(listener)); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void install_listeners();
  void present_menu();
  int click_count(QMouseEvent* event, bool double_click);
  QRectF window_bounds() const;

  std::shared_ptr<TextEditor> editor_;
  RenderRequest render_request_;
  std::optional<std::pair<bool, bool>> listener_flags_;  // disabled, mouse_enabled
  std::vector<Subscription> listeners_;
  bool menu_presented_ = false;
  QWidget* text_run_ = nullptr;
  std::unique_ptr<EditorTextAccess> text_access_;
  std::unique_ptr<EditorTextAccess> text_run_access_;
  EventEmitter<> focus_in_;
  EventEmitter<> focus_out_;
  int clicks_ = 0;
  std::chrono::steady_clock::time_point last_press_;
  QPointF last_press_at_;
};

}  // namespace ov_ui::text_editor
