// The destination picker apart from drawing: which destinations a route may
// drive, in which groups and order, what the search keeps, which line is
// highlighted and what a choice sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::modulation {
class DrawerState;
}

namespace ov_views::shell::modulation::picker {

struct DestinationEntry {
  std::string label;
  std::string detail;
  std::uint32_t index = 0;  // 0: Off
  friend bool operator==(const DestinationEntry&, const DestinationEntry&) = default;
};

struct PickerLine {
  bool header = false;
  std::string text;  // a header's
  DestinationEntry entry;
  bool recent = false;
};

// The lines of the picker for a route (`global` none: a new route of this
// look), filtered by `query` and led by the recent choices, each group under
// one heading in stage order; while searching, the controls whose name
// matches lead their group, and groups with one lead those found by tips.
std::vector<PickerLine> picker_lines(const ov_model::model::Model& model, std::uint32_t slot,
                                     std::optional<bool> global, std::string_view query,
                                     const std::vector<std::uint32_t>& recent);
// The destination a route drives now; 0 for a new route.
std::uint32_t current_target(const ov_model::model::Model& model, std::uint32_t slot, std::optional<bool> global);
std::size_t choice_count(const std::vector<PickerLine>& lines);
// The destination of the choice line at `position`.
std::optional<std::uint32_t> index_at(const std::vector<PickerLine>& lines, std::size_t position);
// The line's place among all lines, headers counted.
std::optional<std::size_t> line_of(const std::vector<PickerLine>& lines, std::size_t position);
std::size_t highlighted(const std::vector<PickerLine>& lines, std::uint32_t current, std::string_view query,
                        std::optional<std::size_t> moved);
// The query as the search compares it: trimmed and lower-cased.
std::string normalised_query(std::string_view query);

// A choice's record in the recent list: newest first, at most five, once.
void remember(std::vector<std::uint32_t>& recent, std::uint32_t index);

// What a choice leads to: for a new route that appeared, its slot (the
// source step follows).
std::optional<std::uint32_t> choose_destination(DrawerState& drawer, std::uint32_t slot, std::optional<bool> global,
                                                std::uint32_t index);

}  // namespace ov_views::shell::modulation::picker
