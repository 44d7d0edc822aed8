#include "ov_views/shell/sheet/sheet_focus.h"

#include <utility>

#include "ov_ui/init.h"
#include "ov_ui/keys.h"

namespace ov_views::shell::sheet {
namespace {

bool inside(const QWidget* element, const QWidget* container) {
  return element != nullptr && container != nullptr && (element == container || container->isAncestorOf(element));
}

}  // namespace

void SheetFocus::sync(std::uint8_t sheet, QWidget* fallback, QWidget* window) {
  if (current_ == sheet) return;
  if (current_ == kNoSheet) {
    previous_ = window != nullptr ? window->focusWidget() : nullptr;
  } else if (sheet == kNoSheet) {
    current_ = kNoSheet;
    QPointer<QWidget> previous = std::exchange(previous_, nullptr);
    if (previous) {
      // Once the deck's content has settled: the element may have left it.
      ov_ui::defer([previous, fallback = QPointer<QWidget>(fallback)] {
        if (previous && inside(previous, fallback)) {
          previous->setFocus(Qt::OtherFocusReason);
        } else if (fallback) {
          fallback->setFocus(Qt::OtherFocusReason);
        }
      });
    } else if (fallback != nullptr) {
      fallback->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  // A sheet appeared, or replaced another (which keeps the first previous).
  current_ = sheet;
  // The container is built in the same render: focus it once it exists.
  ov_ui::defer([focus = focus_] {
    if (focus) focus->setFocus(Qt::OtherFocusReason);
  });
}

void cycle_focus(QWidget* sheet, bool forward, QWidget* window) {
  if (sheet == nullptr || window == nullptr) return;
  // Only the sheet's own stops take the focus on the way: a screen reader
  // hears each one that does.
  if (!ov_ui::move_focus(sheet, forward)) sheet->setFocus(Qt::TabFocusReason);
}

std::vector<ov_ui::Subscription> focus_listeners(QWidget* sheet) {
  std::vector<ov_ui::Subscription> listeners;
  const QPointer<QWidget> held(sheet);
  for (const bool forward : {true, false}) {
    listeners.push_back(ov_ui::on_action(
        sheet, forward ? ov_ui::FocusNext::kName : ov_ui::FocusPrevious::kName,
        [held, forward](const ov_ui::Action&, ov_ui::DispatchContext&) {
          if (held) cycle_focus(held, forward, held->window());
        },
        ov_ui::Phase::Bubble));
  }
  return listeners;
}

}  // namespace ov_views::shell::sheet
