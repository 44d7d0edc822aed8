/*
 * Plays user input to widgets by sending Qt events directly, so each one has been handled when the
 * call returns. Keys go to the widget that holds the focus in the given window, or to an open
 * pop-up, while mouse, wheel and input method events go to the very widget passed in, with mouse
 * and wheel positions in its own coordinates. press builds on these helpers, except for a screen
 * reader's press, which runs through the accessibility action. Input that cannot be delivered is
 * reported as a test failure, not thrown.
 */
#include "ov_ui_testing/input.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <string>

#include "ov_ui/keys/keystroke.h"
#include "ov_ui/keys/qt_keys.h"
#include "ov_ui/window.h"

namespace ov_ui_testing {
namespace {

QWidget* key_target(QWidget* window) {
  // As Qt delivers them: an open pop-up window takes the keys.
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  // Asking the top-level window lets callers pass any widget inside it. With no focus widget set,
  // the window itself gets the key.
  QWidget* focused = window->window()->focusWidget();
  return focused ? focused : window->window();
}

// The text of the event is worked out beside the key code, because text fields insert the text:
// "shift-a" carries "A", "enter" carries "\r", and any combination with control or meta carries
// none. A keystroke that does not parse sends nothing.
void send_key(QWidget* window, QEvent::Type type, std::string_view keystroke, bool repeat) {
  auto parsed = ov_ui::Keystroke::parse(keystroke);
  if (!parsed) {
    ADD_FAILURE() << parsed.error();
    return;
  }
  const auto combination = ov_ui::qt_key(*parsed);
  QString text;
  const auto& key = parsed->key;
  if (!parsed->control && !parsed->meta) {
    if (key.size() == 1) text = QString::fromStdString(parsed->shift ? std::string(1, char(std::toupper(key[0]))) : key);
    else if (key == "space") text = " ";
    else if (key == "enter") text = "\r";
  }
  QKeyEvent event(type, combination.key(), combination.keyboardModifiers(), text, repeat);
  QApplication::sendEvent(key_target(window), &event);
}

void send_mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                Qt::KeyboardModifiers modifiers) {
  // The window and screen positions are both derived from the local one, so the three agree.
  const QPointF local(at);
  QMouseEvent event(type, local, widget->mapTo(widget->window(), local), widget->mapToGlobal(local), button, buttons,
                    modifiers);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

void show_active(QWidget* window) {
  ov_ui::adopt_window(window);
  window->show();
  window->activateWindow();
  // The wait runs the event loop until the window is active or the wait times out; focus events
  // depend on an active window.
  if (!QTest::qWaitForWindowActive(window)) ADD_FAILURE() << "the window did not become active";
}

void key_press(QWidget* window, std::string_view keystroke, bool repeat) {
  send_key(window, QEvent::KeyPress, keystroke, repeat);
}

void key_release(QWidget* window, std::string_view keystroke) { send_key(window, QEvent::KeyRelease, keystroke, false); }

void key_click(QWidget* window, std::string_view keystroke) {
  key_press(window, keystroke);
  key_release(window, keystroke);
}

void mouse_press(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  send_mouse(widget, QEvent::MouseButtonPress, at, button, button, modifiers);
}

void mouse_release(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // Qt reports the buttons held after the event, so a release of the only button leaves none.
  send_mouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

void mouse_move(QWidget* widget, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  // A move is caused by no button; a drag is told apart by the held buttons alone.
  send_mouse(widget, QEvent::MouseMove, at, Qt::NoButton, buttons, modifiers);
}

void mouse_click(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  mouse_press(widget, at, button, modifiers);
  mouse_release(widget, at, button, modifiers);
}

// Qt's own sequence: the double-click event stands in for the second press, and a release still
// follows it.
void mouse_double_click(QWidget* widget, QPoint at, Qt::MouseButton button) {
  mouse_press(widget, at, button);
  mouse_release(widget, at, button);
  send_mouse(widget, QEvent::MouseButtonDblClick, at, button, button, Qt::NoModifier);
  mouse_release(widget, at, button);
}

void wheel(QWidget* widget, QPoint at, const Wheel& wheel) {
  const QPointF local(at);
  QWheelEvent event(local, widget->mapToGlobal(local), wheel.pixels, wheel.angle, Qt::NoButton, wheel.modifiers,
                    wheel.phase, wheel.inverted);
  QApplication::sendEvent(widget, &event);
}

void preedit(QWidget* widget, const QString& text) {
  // Puts the caret behind the composed text; a length of 0 would hide it.
  QList<QInputMethodEvent::Attribute> attributes{
      {QInputMethodEvent::Cursor, static_cast<int>(text.size()), 1, QVariant()}};
  QInputMethodEvent event(text, attributes);
  QApplication::sendEvent(widget, &event);
}

void commit(QWidget* widget, const QString& text) {
  // The event's preedit text stays empty, so committing also ends a composition in progress.
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(widget, &event);
}

const char* press_name(Press way) {
  switch (way) {
    case Press::Click: return "clicked";
    case Press::Return: return "with Return";
    case Press::Space: return "with Space";
    case Press::ScreenReader: return "pressed by a screen reader";
  }
  return "";
}

void press(QWidget* key, Press way) {
  switch (way) {
    case Press::Click: mouse_click(key, key->rect().center()); return;
    case Press::Return:
    case Press::Space:
      // The key is sent to the window's focus widget, so the focus has to move here first.
      key->setFocus(Qt::TabFocusReason);
      key_click(key->window(), way == Press::Return ? "enter" : "space");
      return;
    case Press::ScreenReader: {
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(key);
      // A widget without an accessible node and one without actions end in the same failure.
      QAccessibleActionInterface* actions = node ? node->actionInterface() : nullptr;
      if (!actions) {
        ADD_FAILURE() << key->objectName().toStdString() << " offers a screen reader no press";
        return;
      }
      actions->doAction(QAccessibleActionInterface::pressAction());
      return;
    }
  }
}

// Objects released with deleteLater are not deleted by plain event processing, so the deferred
// deletes are delivered by name, for all receivers.
void collect_released() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace ov_ui_testing
