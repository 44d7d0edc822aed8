/*
 * Translates between Qt's key events and Keystroke, in both directions. keystroke_from() names the
 * key of an event and copies the modifiers; qt_key() goes back from a name to a Qt key with
 * modifiers. Both use kQtKeys for the keys that letters, digits and function keys do not cover,
 * and both treat Shift+Tab specially, because Qt reports it as a key of its own.
 */
#include "ov_ui/keys/qt_keys.h"

#include <QKeyEvent>
#include <array>
#include <string_view>
#include <utility>

namespace ov_ui {
namespace {

constexpr std::array<std::pair<std::string_view, Qt::Key>, 30> kQtKeys = {{
    {"escape", Qt::Key_Escape},       {"tab", Qt::Key_Tab},           {"enter", Qt::Key_Return},
    {"space", Qt::Key_Space},         {"backspace", Qt::Key_Backspace}, {"delete", Qt::Key_Delete},
    {"insert", Qt::Key_Insert},       {"home", Qt::Key_Home},         {"end", Qt::Key_End},
    {"pageup", Qt::Key_PageUp},       {"pagedown", Qt::Key_PageDown}, {"up", Qt::Key_Up},
    {"down", Qt::Key_Down},           {"left", Qt::Key_Left},         {"right", Qt::Key_Right},
    {"menu", Qt::Key_Menu},           {"capslock", Qt::Key_CapsLock}, {"printscreen", Qt::Key_Print},
    {"-", Qt::Key_Minus},             {"=", Qt::Key_Equal},           {"[", Qt::Key_BracketLeft},
    {"]", Qt::Key_BracketRight},      {"\\", Qt::Key_Backslash},      {";", Qt::Key_Semicolon},
    {"'", Qt::Key_Apostrophe},        {",", Qt::Key_Comma},           {".", Qt::Key_Period},
    {"/", Qt::Key_Slash},             {"`", Qt::Key_QuoteLeft},       {"?", Qt::Key_Question},
}};

// Letters, digits and function keys are worked out from their offset: Key_C is Key_A + 2 and gives
// "c", Key_F5 is Key_F1 + 4 and gives "f5". A key without a name, such as Shift pressed alone,
// gives nullopt.
std::optional<std::string> key_name(int key) {
  // The keypad's Enter shares its name with the main key. On the way back, "enter" becomes
  // Key_Return.
  if (key == Qt::Key_Enter) return "enter";
  if (key == Qt::Key_Backtab) return "tab";
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return "f" + std::to_string(key - Qt::Key_F1 + 1);
  for (const auto& [name, code] : kQtKeys)
    if (code == key) return std::string(name);
  return std::nullopt;
}

}  // namespace

std::optional<Keystroke> keystroke_from(const QKeyEvent& event) {
  auto name = key_name(event.key());
  if (!name) return std::nullopt;
  // Only four modifiers are read below; the keypad flag is left out, so a digit typed on the
  // keypad equals the one on the main row.
  const auto modifiers = event.modifiers();
  Keystroke keystroke;
  keystroke.control = modifiers.testFlag(Qt::ControlModifier);
  keystroke.alt = modifiers.testFlag(Qt::AltModifier);
  // The Shift that types "?" is part of the character, not a modifier of it.
  keystroke.shift = (modifiers.testFlag(Qt::ShiftModifier) && event.key() != Qt::Key_Question) ||
                    event.key() == Qt::Key_Backtab;
  keystroke.meta = modifiers.testFlag(Qt::MetaModifier);
  keystroke.key = std::move(*name);
  return keystroke;
}

// A name that matches nothing leaves Key_unknown. The function flag has no place in the result.
QKeyCombination qt_key(const Keystroke& keystroke) {
  Qt::Key key = Qt::Key_unknown;
  const auto& name = keystroke.key;
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') key = Qt::Key(Qt::Key_A + (name[0] - 'a'));
  else if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') key = Qt::Key(Qt::Key_0 + (name[0] - '0'));
  else if (name.size() >= 2 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9') key = Qt::Key(Qt::Key_F1 + std::stoi(name.substr(1)) - 1);
  else {
    for (const auto& [text, code] : kQtKeys)
      if (text == name) key = code;
  }
  // The reverse of key_name(), which reads Backtab as "tab"; the Shift flag is kept as well.
  if (key == Qt::Key_Tab && keystroke.shift) key = Qt::Key_Backtab;
  Qt::KeyboardModifiers modifiers;
  modifiers.setFlag(Qt::ControlModifier, keystroke.control);
  modifiers.setFlag(Qt::AltModifier, keystroke.alt);
  modifiers.setFlag(Qt::ShiftModifier, keystroke.shift);
  modifiers.setFlag(Qt::MetaModifier, keystroke.meta);
  return QKeyCombination(modifiers, key);
}

}  // namespace ov_ui
