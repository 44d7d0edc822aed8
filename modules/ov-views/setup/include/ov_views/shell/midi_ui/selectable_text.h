// Read-only text the user can select with the mouse or the keyboard and
// copy, as the agents page shows its setup prompt. Render it under its
// identifier: the selection lives as long as the text is drawn there, and
// starts over (a caret at the end) when the text changes. It shares the
// text editor's key context, so the editor's movement and selection keys
// and Copy reach it; editing keys travel on as if it were not there.
#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "ov_ui/text_editor/edit_buffer.h"
#include "ov_ui/update.h"
#include "ov_views/shell/setup/paragraph.h"

namespace ov_views::shell::midi_ui::selectable_text {

class SelectableText final : public QWidget {
 public:
  explicit SelectableText(QWidget* parent = nullptr);
  ~SelectableText() override;

  // The render: the text in the surrounding font and colour.
  void set(const std::string& text);
  const ov_ui::text_editor::EditBuffer& buffer() const { return buffer_; }
  bool dragging() const { return dragging_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The text takes the surrounding font.
  void changeEvent(QEvent* event) override;

 private:
  void press(QMouseEvent* event);
  std::size_t offset_at(QPointF at);
  void install_actions();
  // Runs a move and redraws.
  template <class Move>
  void act(Move move);
  void copy() const;

  ov_ui::text_editor::EditBuffer buffer_;
  bool dragging_ = false;
  // Byte offset of every UTF-16 index of the shown text, and one past it.
  std::vector<std::size_t> bytes_;
  mutable setup::kit::TextBlock block_;
  std::vector<ov_ui::Subscription> actions_;
  int clicks_ = 0;
  qint64 last_press_ms_ = -1;
  QPointF last_press_at_;
};

}  // namespace ov_views::shell::midi_ui::selectable_text
