// The command palette's small rules, apart from its view: selection moves,
// scope cycling, the hover gate against pointer jitter, peek, the texts of
// the Enter legend and of a control's value, the card's width and the seed
// of a surprise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ov_views/shell/command_palette/search.h"

namespace ov_views::shell::command_palette {

// The selection after a move of `step` among `count` entries (count > 0),
// from the selection clamped to the last entry: modulo the count when
// wrapping, else limited to the first and the last.
std::size_t moved_selection(std::size_t selection, std::size_t count, std::int64_t step, bool wrap);

// Tab's order All, Controls, Looks, Actions, round the end; back with Shift.
search::Scope next_scope(search::Scope scope, bool backwards);

// Hover selects a row only once the pointer has really moved since the last
// keyboard move, query change, scope change, clearing or scroll.
class HoverGate {
 public:
  static constexpr double kThreshold = 4;  // points
  // Whether this pointer move is handled.
  bool move(double x, double y);
  void reset() { moved_ = anchored_ = false; }
  bool moved() const { return moved_; }

 private:
  bool moved_ = false;
  bool anchored_ = false;
  double x_ = 0;
  double y_ = 0;
};

struct Modifiers {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
  bool function = false;
};
// Alt alone hides the card.
bool peek(const Modifiers& modifiers);

// What Enter does to the current entry: "Apply", "Fire", "Show in rack",
// "Run", or "—" without one.
std::string enter_label(const std::optional<search::Item>& current, const search::Source& source);

// A control's value as its row shows it: ON/OFF, the option in capitals, or
// the number with 2, 1 or no decimals as its range is below 10, below 100 or
// wider.
std::string value_text(const ov_model::ParamDesc& desc, double value);

// The card follows the looks library's width while it shows (380 to 520),
// else 400.
double card_width(bool library_shown, std::optional<double> library_width);

// The last eight bytes of a version 4 UUID, big-endian; never 0.
std::uint64_t surprise_seed(const std::array<std::uint8_t, 16>& uuid);

}  // namespace ov_views::shell::command_palette
