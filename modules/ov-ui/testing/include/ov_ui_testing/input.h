// Input for view tests, delivered as the platform would deliver it.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <Qt>
#include <string_view>

class QWidget;

namespace ov_ui_testing {

// Shows `window`, adopts it as an application window and waits until it is
// the active window, so that focus and focus-visible behave as on a desktop.
void show_active(QWidget* window);

// Keys go to the focused widget of `window` (the window when none is
// focused), as typed: `keystroke` in the key tables' notation ("shift-tab",
// "secondary-z", "space"). A text that is not a keystroke fails the test.
void key_press(QWidget* window, std::string_view keystroke, bool repeat = false);
void key_release(QWidget* window, std::string_view keystroke);
void key_click(QWidget* window, std::string_view keystroke);

// Pointer input at `at` in `widget`'s coordinates; the press also goes
// through the window so that it counts as the last input.
void mouse_press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void mouse_release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void mouse_move(QWidget* widget, QPoint at, Qt::MouseButtons buttons = Qt::NoButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void mouse_click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void mouse_double_click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);

// One wheel event at `at`. `pixels` is a trackpad's precise delta (null for
// a plain wheel); `angle` in eighths of a degree (120 per notch).
struct Wheel {
  QPoint pixels;
  QPoint angle;
  Qt::ScrollPhase phase = Qt::NoScrollPhase;
  bool inverted = false;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
void wheel(QWidget* widget, QPoint at, const Wheel& wheel);

// Input-method composition: a preedit string with the cursor at its end,
// and a commit (which ends the composition).
void preedit(QWidget* widget, const QString& text);
void commit(QWidget* widget, const QString& text);

// The ways a person presses a key: a click, Return or Space once the key has
// the keyboard, a screen reader's press action.
enum class Press { Click, Return, Space, ScreenReader };
inline constexpr Press kEveryPress[] = {Press::Click, Press::Return, Press::Space, Press::ScreenReader};
const char* press_name(Press way);
void press(QWidget* key, Press way);

// Deletes what deleteLater() scheduled (released keyed children).
void collect_released();

}  // namespace ov_ui_testing
