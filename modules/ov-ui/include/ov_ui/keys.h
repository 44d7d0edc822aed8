// Keys on widgets: key contexts, action and key listeners, the keyboard
// click, tab order and focus-visible. A widget's dispatch path runs from its
// window's root down to it (through the opener for an overlay, see
// set_dispatch_parent). Key events of adopted windows (adopt_window) go
// through the application's key router; Qt's own tab chain is not used there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_ui/keys/key_router.h"

class QPointF;
class QWidget;

namespace ov_ui {

// Puts `context` ("OvDeckKey") on the context stack while `widget` is on the
// focus path. A text that is not a key context stops the program.
void set_key_context(QWidget* widget, std::string_view context);
void clear_key_context(QWidget* widget);
// The identifiers on the context stack of `widget`'s dispatch path, root first.
std::vector<std::string> key_contexts(QWidget* widget);

Subscription on_action(QWidget* widget, std::string_view name, ActionListener listener, Phase phase = Phase::Bubble);
template <class A>
Subscription on_action(QWidget* widget, std::function<void(const A&, DispatchContext&)> listener,
                       Phase phase = Phase::Bubble) {
  return on_action(
      widget, A::kName,
      [listener = std::move(listener)](const Action& action, DispatchContext& context) {
        listener(static_cast<const A&>(action), context);
      },
      phase);
}
Subscription on_key_down(QWidget* widget, KeyListener listener, Phase phase = Phase::Bubble);

// The keyboard click: Enter or Space released on the focused widget after
// being pressed on it (no modifiers), or the accessibility press action.
enum class ClickSource : std::uint8_t { Enter, Space, Accessibility };
Subscription on_click(QWidget* widget, std::function<void(ClickSource)> handler);
bool has_click_handler(QWidget* widget);
// Runs the widget's click handlers; false when it has none.
bool click(QWidget* widget, ClickSource source);

// Whether an action listener for `name` is on `widget`'s dispatch path or in
// the application, and the dispatch of `action` on that path.
bool is_action_available(QWidget* widget, std::string_view name);
// Whether an element on `widget`'s dispatch path listens for `name`; the
// application's listeners do not count.
bool is_handled_on_path(QWidget* widget, std::string_view name);
bool dispatch_action(QWidget* widget, const Action& action);

// Keystroke interception: an interceptor sees each key press of an
// application window before its bindings and listeners do, with the window
// it belongs to, and stops the key by returning true. The latest one is asked
// first.
using KeyInterceptor = std::function<bool(QWidget* window, const KeyDown& key)>;
Subscription intercept_keys(KeyInterceptor interceptor);

// For an overlay: its dispatch path continues at `opener` instead of at its
// parent in the widget tree.
void set_dispatch_parent(QWidget* widget, QWidget* opener);

// Tab order: focusable, visible, enabled widgets below `root` that are tab
// stops, by tab index (0 when unset), then in reading order: the children of
// each widget by where they stand, rows from the top and each row from the
// left, each child's own stops before the next child's. A widget is a tab
// stop when its focus policy takes Tab focus, unless set_tab_stop says
// otherwise.
void set_tab_index(QWidget* widget, int index);
void set_tab_stop(QWidget* widget, bool stop);
std::vector<QWidget*> tab_order(QWidget* root);
// Moves focus to the next (or previous) widget of `root`'s tab order, round
// the end; from outside the order to its first (last). False when the order
// is empty. With `reveal`, the panels around the widget scroll to show it;
// a walk that only passes over widgets on its way to another leaves it off.
bool move_focus(QWidget* root, bool forward, bool reveal = true);
// Scrolls every panel around `widget`, innermost first, so that it shows.
void reveal(QWidget* widget);
// For the page keys, "pageup", "pagedown", "home" and "end": scrolls the
// panel of `root` the keyboard is in by a page, or to its top or bottom.
// That is the innermost one around the focused widget that can scroll,
// else the largest of `root` that can. False when none can, or for another
// key.
bool scroll_page(QWidget* root, std::string_view key);

// The last input of `widget`'s window came from the keyboard, not from a
// pointer press.
bool keyboard_input_last(const QWidget* widget);
// Focused, and the window's last input came from the keyboard.
bool focus_visible(const QWidget* widget);
// Where a menu or question that `key` opens stands, in its window: at the
// pointer that pressed it, or under the key when the keyboard did, since
// the pointer may then be anywhere.
QPointF press_point(const QWidget& key);
// The focus of `window` shows as after keyboard input until the pointer is
// next pressed there: for a focus put where Return answers, as on a question.
void show_focus(QWidget* window);
// The focus of `window` shows as after a pointer press, until the next key.
void hide_focus(QWidget* window);

}  // namespace ov_ui
