// The deck window as the other windows' forwarding sees it: the element that
// carries the deck's command listeners, and the one test and dispatch that
// the secondary windows and the detached panel window share.
#pragma once

#include <QPointer>
#include <cstdint>
#include <string_view>

#include "ov_ui/window.h"

namespace ov_ui {
class Action;
}

namespace ov_views::shell::secondary_menus {

// What forwarding reads of a window's deck view.
struct DeckView {
  // The element that tracks the deck's focus handle: the deck view's root,
  // which holds its command listeners. Null while it is not drawn.
  QPointer<QWidget> focus;
  // The deck shows a sheet (the shortcut sheet, the export review).
  bool presented_sheet = false;
};

enum class DeckAnswer : std::uint8_t { WindowGone, Unavailable, Available };

// Whether an element on the path from the deck window's root to `focus`
// listens for `name`; the path is the root alone when `focus` is not drawn in
// that window. A text field focused inside the deck window changes nothing:
// the path ends at the deck view's root. The application's listeners do not
// count.
DeckAnswer deck_takes(const ov_ui::WindowHandle<>& window, const QPointer<QWidget>& focus, std::string_view name);

// The same test; when the deck takes the command and `focus` is drawn, the
// command is dispatched on `focus`, as if it had been given in the deck
// window with the deck view focused.
DeckAnswer send_to_deck(const ov_ui::WindowHandle<>& window, const QPointer<QWidget>& focus,
                        const ov_ui::Action& command);

}  // namespace ov_views::shell::secondary_menus
