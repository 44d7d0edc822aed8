// The deck's sheets take the keyboard focus while shown, keep Tab inside
// themselves and give the focus back when they go away.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "ov_ui/update.h"

namespace ov_views::shell::sheet {

// The deck's sheet identifiers are bytes; this one means no sheet.
inline constexpr std::uint8_t kNoSheet = 255;

class SheetFocus {
 public:
  // `focus`: the element a presented sheet tracks, the sheet container.
  explicit SheetFocus(QWidget* focus) : focus_(focus) {}

  // In every render of the deck, with the sheet it presents: a sheet that
  // appears remembers the focused element of `window` and takes the focus at
  // the end of the update; when the sheet goes the element gets the focus
  // back, if it still lies inside `fallback`, else `fallback` takes it.
  void sync(std::uint8_t sheet, QWidget* fallback, QWidget* window);

  std::uint8_t current() const { return current_; }
  QWidget* focus() const { return focus_; }

 private:
  QPointer<QWidget> previous_;
  QPointer<QWidget> focus_;
  std::uint8_t current_ = kNoSheet;
};

// One step of Tab (or Shift-Tab) inside the sheet `sheet` of `window`: the
// next focusable element in tab order, skipping what lies outside the sheet;
// the sheet itself when nothing inside it takes the focus.
void cycle_focus(QWidget* sheet, bool forward, QWidget* window);

// The sheet container's two focus listeners (FocusNext, FocusPrevious).
std::vector<ov_ui::Subscription> focus_listeners(QWidget* sheet);

}  // namespace ov_views::shell::sheet
