// What keys say and report, apart from drawing: the spoken name of a legend,
// the legend as drawn, the feedback a press gives, what a selector row does
// on a press, and the texts of the rack section and family keys. QtCore only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace ov_ui::deck::keys {

// What a key tells its caller on each press, for control sounds.
enum class KeyFeedback : std::uint8_t { Off = 0, On = 1, Press = 2, Step = 3 };

// The spoken name of a one-symbol legend ("✕" → "Close"), white space
// around it ignored; nothing for any other text.
std::optional<QString> symbol_name(const QString& text);
// A key's accessible name: the accessible label when given, else the
// legend's symbol name, else the legend.
QString key_label(const std::optional<QString>& accessible_label, const QString& label);
// The legend as drawn: full upper-case mapping ("ß" → "SS").
QString uppercase(const QString& label);

// The looks of a selector row.
enum class SelectorLook : std::uint8_t { Lamp = 0, Framed = 1, SmallLamp = 2 };

// What a press on one option of a selector row does, in order: the
// feedback values (sent when the row has a feedback handler), then, when
// `select`, the selection of that option.
struct SelectorPress {
  std::vector<KeyFeedback> feedback;
  bool select = false;
  bool operator==(const SelectorPress&) const = default;
};
SelectorPress selector_press(SelectorLook look, bool already_selected, bool reselect);

// "Expanded, 3 active controls".
QString rack_section_value(bool expanded, std::uint64_t active);
// "Close Signal · 3 controls in use".
QString rack_section_description(bool expanded, const QString& title, std::uint64_t active);
// The count zero-padded to two digits: 07, 12, 123.
QString active_readout(std::uint64_t active);
// "Expanded, 2 of 5 stages in use".
QString family_value(bool collapsed, std::uint64_t in_use, std::uint64_t total);
// The stage names in the order of their UTF-8 bytes, joined by " · ".
QString family_summary(QStringList stages);

}  // namespace ov_ui::deck::keys
