/*
 * Turns the written form of a key press, such as "secondary-shift-z", into a Keystroke with
 * modifier flags and one key name. parse() cuts the text at its dashes, reads each part but the
 * last as a modifier and checks the last with is_key_name(). Text that breaks a rule comes back as
 * an error that quotes it, not as a half-filled Keystroke.
 */
#include "ov_ui/keys/keystroke.h"

#include <array>
#include <charconv>
#include <vector>

namespace ov_ui {
namespace {

// These 18 names and the 12 punctuation characters below are also the 30 entries of kQtKeys in
// qt_keys.cpp: a key added here alone would parse but map to no Qt key.
constexpr std::array<std::string_view, 18> kNamedKeys = {
    "escape", "tab", "enter", "space", "backspace", "delete", "insert", "home",  "end",
    "pageup", "pagedown", "up", "down", "left", "right", "menu", "capslock", "printscreen"};
// "?" is the one shifted symbol the key tables name: it is matched by the
// character typed, whatever the layout needs to type it.
constexpr std::string_view kPunctuationKeys = "-=[]\\;',./`?";

ov_core::Err<std::string> refused(std::string_view text, const std::string& why) {
  return ov_core::err("keystroke \"" + std::string(text) + "\": " + why);
}

}  // namespace

bool Keystroke::is_key_name(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || kPunctuationKeys.find(c) != std::string_view::npos;
  }
  for (auto named : kNamedKeys)
    if (name == named) return true;
  if (name == "return") return true;
  if (name.size() >= 2 && name[0] == 'f' && name[1] != '0') {
    int number = 0;
    // The whole tail must be a number from 1 to 24: "f12" passes, "f25" and "f1x" do not. A lone
    // "f" was already taken as a letter above.
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    return error == std::errc() && end == name.data() + name.size() && number >= 1 && number <= 24;
  }
  return false;
}

ov_core::Result<Keystroke, std::string> Keystroke::parse(std::string_view text) {
  if (text.empty()) return refused(text, "empty");
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  for (;;) {
    // "-" after a separator is the minus key itself.
    if (rest == "-") {
      parts.push_back(rest);
      break;
    }
    // "ctrl--" gives "ctrl" and then a rest of "-", which is the key. "ctrl-" leaves an empty
    // rest, kept as an empty last part so that it is refused below.
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos) {
      parts.push_back(rest);
      break;
    }
    parts.push_back(rest.substr(0, dash));
    rest.remove_prefix(dash + 1);
    if (rest.empty()) {
      parts.push_back(rest);
      break;
    }
  }
  Keystroke keystroke;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto word = parts[i];
    bool* flag = nullptr;
    if (word == "secondary" || word == "cmd") flag = &keystroke.control;
    else if (word == "ctrl" || word == "platform") flag = &keystroke.meta;
    else if (word == "alt") flag = &keystroke.alt;
    else if (word == "shift") flag = &keystroke.shift;
    else if (word == "function" || word == "fn") flag = &keystroke.function;
    else if (word.empty()) return refused(text, "an empty part");
    else return refused(text, "unknown modifier \"" + std::string(word) + "\"");
    *flag = true;
  }
  const auto key = parts.back();
  if (key.empty()) return refused(text, "no key after the modifiers");
  if (!is_key_name(key)) return refused(text, "unknown key \"" + std::string(key) + "\"");
  // The tables write the main Enter key either way; keys report "enter".
  keystroke.key = key == "return" ? "enter" : std::string(key);
  return keystroke;
}

}  // namespace ov_ui
