// The one container of the sheets the deck presents (the shortcut sheet, the
// export review): a dim backdrop over the whole window holding the sheet,
// centred at the top. In it Escape closes the visible sheet (DismissSheet in
// the key context "OvSheet") and Tab and Shift+Tab keep the focus inside.
#pragma once

#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "ov_ui/update.h"

namespace ov_views::shell::sheet {

class SheetContainer final : public QWidget {
 public:
  // The FocusNext and FocusPrevious listeners that keep the focus inside a
  // sheet; the shell's focus cycling gives them.
  using FocusListeners = std::function<std::vector<ov_ui::Subscription>(QWidget* sheet)>;

  SheetContainer(QWidget* window, FocusListeners keep_focus_inside);
  ~SheetContainer() override;

  // The render: covers the window, makes `content` its only child, `top` px
  // below the window's top edge, and runs `dismiss` for DismissSheet. The
  // container itself is the element that takes the focus.
  void render(std::string_view id, QWidget* content, int top, std::function<void()> dismiss);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QWidget* content_ = nullptr;
  int top_ = 0;
  std::function<void()> dismiss_;
  ov_ui::Subscription dismiss_listener_;
  std::vector<ov_ui::Subscription> focus_listeners_;
};

}  // namespace ov_views::shell::sheet
