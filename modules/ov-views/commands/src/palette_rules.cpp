/*
 * Holds the palette's decisions that need no widget: moving the selection, telling real pointer
 * movement from none, wording values and the enter key, and sizing the card. Apart from HoverGate,
 * which remembers where the pointer was first seen, each function depends on its arguments alone.
 */
#include "ov_views/shell/command_palette/palette_rules.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "ov_model/model/looks.h"

namespace ov_views::shell::command_palette {

// Needs a count of at least 1, as it takes count - 1 and divides by count. A selection beyond the
// end is first brought to the last row. From row 4 of 5, a step of 1 gives 0 with wrap and stays
// at 4 without.
std::size_t moved_selection(std::size_t selection, std::size_t count, std::int64_t step, bool wrap) {
  const auto n = static_cast<std::int64_t>(count);
  const auto from = static_cast<std::int64_t>(std::min(selection, count - 1));
  const std::int64_t to = from + step;
  // The remainder of a negative number is negative in C++, hence the second round: from 0 with
  // step -1 and 5 rows, -1 + 5 gives 4.
  if (wrap) return static_cast<std::size_t>(((to % n) + n) % n);
  return static_cast<std::size_t>(std::clamp<std::int64_t>(to, 0, n - 1));
}

search::Scope next_scope(search::Scope scope, bool backwards) {
  // Going back adds one less than the count, which keeps the sum from turning negative before the
  // remainder.
  const int step = backwards ? search::kScopeCount - 1 : 1;
  return static_cast<search::Scope>((static_cast<int>(scope) + step) % search::kScopeCount);
}

// The first position becomes the anchor and does not count as movement, so a row that appears
// under a resting pointer is not hovered. Once the pointer is further than kThreshold from the
// anchor the gate stays open.
bool HoverGate::move(double x, double y) {
  if (moved_) return true;
  if (!anchored_) {
    anchored_ = true;
    x_ = x;
    y_ = y;
    return false;
  }
  if (std::hypot(x - x_, y - y_) <= kThreshold) return false;
  moved_ = true;
  return true;
}

// Alt must be held alone; any second modifier ends the peek.
bool peek(const Modifiers& m) { return m.alt && !m.control && !m.shift && !m.meta && !m.function; }

std::string enter_label(const std::optional<search::Item>& current, const search::Source& source) {
  if (!current) return "—";
  switch (current->kind) {
    case search::Item::Kind::Look:
      return "Apply";
    case search::Item::Kind::Control: {
      const auto* desc = search::control(source, current->control);
      return desc && desc->kind == ov_model::ParamKind::TriggerTime ? "Fire" : "Show in rack";
    }
    case search::Item::Kind::Action:
      return "Run";
  }
  return "—";
}

std::string value_text(const ov_model::ParamDesc& desc, double value) {
  switch (desc.kind) {
    case ov_model::ParamKind::Toggle:
      return value != 0 ? "ON" : "OFF";
    case ov_model::ParamKind::Choice: {
      // Truncated, not rounded, so 1.9 names option 1. A number outside the options is shown as
      // digits.
      const double whole = std::trunc(value);
      if (whole >= 0 && whole < static_cast<double>(desc.options.size()))
        return QString::fromStdString(desc.options[static_cast<std::size_t>(whole)]).toUpper().toStdString();
      return QString::number(whole, 'f', 0).toStdString();
    }
    default: {
      const double range = desc.maximum - desc.minimum;
      // The span decides the precision: 0 to 1 shows two decimals, 0 to 50 one, 0 to 100 none.
      const int decimals = range < 10 ? 2 : range < 100 ? 1 : 0;
      return QString::number(value, 'f', decimals).toStdString();
    }
  }
}

// A library width of 450 is kept, 600 becomes 520, and an unknown or non-finite one gives the
// lower bound.
double card_width(bool library_shown, std::optional<double> library_width) {
  if (!library_shown) return 400;
  if (!library_width || !std::isfinite(*library_width)) return 380;
  return std::clamp(*library_width, 380.0, 520.0);
}

std::uint64_t surprise_seed(const std::array<std::uint8_t, 16>& uuid) {
  std::uint64_t seed = 0;
  // Packs the last eight bytes, the earliest of them ending up highest. A zero result is replaced
  // by 1, so callers never get a zero seed.
  for (std::size_t i = 8; i < 16; ++i) seed = (seed << 8) | uuid[i];
  return seed == 0 ? 1 : seed;
}

}  // namespace ov_views::shell::command_palette
