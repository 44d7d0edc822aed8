/*
 * Holds the keys' rules that need no widget: the names read out for symbol legends, what a
 * selector press does, and the texts of racks and families. Each function depends on its arguments
 * alone.
 */
#include "ov_ui/deck/key_rules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ov_ui::deck::keys {

std::optional<QString> symbol_name(const QString& text) {
  static const std::array<std::pair<const char16_t*, const char*>, 13> kNames = {{
      {u"+", "Increase"},
      {u"-", "Decrease"},
      {u"\u2212", "Decrease"},
      {u"\u00d7", "Close"},
      {u"\u2715", "Close"},
      {u"\u25c0", "Previous"},
      {u"\u2039", "Previous"},
      {u"\u2190", "Previous"},
      {u"\u25b6", "Next"},
      {u"\u203a", "Next"},
      {u"\u2192", "Next"},
      {u"\u22ef", "More actions"},
      {u"\u2026", "More actions"},
  }};
  // QChar::isSpace is Unicode's White_Space.
  const QString symbol = text.trimmed();
  // The whole trimmed text has to match: " + " is named "Increase", but "+1" has no name here.
  for (const auto& [legend, name] : kNames)
    if (symbol == QString::fromUtf16(legend)) return QString::fromUtf8(name);
  return std::nullopt;
}

// An explicit accessible label wins, even an empty one. Otherwise "+" is read as "Increase" and
// "Save" as itself.
QString key_label(const std::optional<QString>& accessible_label, const QString& label) {
  if (accessible_label) return *accessible_label;
  return symbol_name(label).value_or(label);
}

QString uppercase(const QString& label) { return label.toUpper(); }

// Answers the feedback to give and whether the selection is to be reported. `reselect` counts for
// the Lamp look alone, where it lets a press on the selected key go through.
SelectorPress selector_press(SelectorLook look, bool already_selected, bool reselect) {
  using enum KeyFeedback;
  switch (look) {
    case SelectorLook::Lamp:
      if (already_selected && !reselect) return {{Press}, false};
      return {{Press, Step}, true};
    case SelectorLook::Framed:
      return {{}, !already_selected};
    case SelectorLook::SmallLamp:
      return {{Step}, !already_selected};
  }
  return {};
}

QString rack_section_value(bool expanded, std::uint64_t active) {
  return QStringLiteral("%1, %2 active controls").arg(expanded ? "Expanded" : "Collapsed").arg(active);
}

QString rack_section_description(bool expanded, const QString& title, std::uint64_t active) {
  // Joined, not formatted: a title may hold "%1".
  return QString(expanded ? "Close " : "Open ") + title + QStringLiteral(" \u00b7 ") + QString::number(active) +
         QStringLiteral(" controls in use");
}

// Pads to two digits without cutting longer numbers: 3 gives "03" and 120 gives "120".
QString active_readout(std::uint64_t active) { return QStringLiteral("%1").arg(active, 2, 10, QChar('0')); }

QString family_value(bool collapsed, std::uint64_t in_use, std::uint64_t total) {
  return QStringLiteral("%1, %2 of %3 stages in use").arg(collapsed ? "Collapsed" : "Expanded").arg(in_use).arg(total);
}

QString family_summary(QStringList stages) {
  // Ordered by UTF-8 bytes, independent of the locale, so capitals come before small ASCII
  // letters: "eq", "Zed", "Amp" becomes "Amp", "Zed", "eq".
  std::sort(stages.begin(), stages.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
  return stages.join(QStringLiteral(" \u00b7 "));
}

}  // namespace ov_ui::deck::keys
