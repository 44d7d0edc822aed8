// A thin scroll bar that suits both finishes, for the lists of the palette
// and the shortcut sheet.
#pragma once

#include <QScrollArea>

namespace ov_views::shell {

inline void thin_scroll_bar(QScrollArea& area) {
  area.setStyleSheet(
      "QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }"
      "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 128); border-radius: 4px; min-height: 24px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
}

}  // namespace ov_views::shell
