// The rows of a context menu and how its highlight moves over them: the
// arrows wrap round the enabled items, a typed letter finds the next item
// that starts with it. Only an enabled item is ever highlighted or chosen.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ov_ui::menu {

struct Item {
  std::string id;
  QString label;
  bool enabled = true;
  bool destructive = false;
  // None: not checkable.
  std::optional<bool> checked;
  std::optional<QString> detail;
};
struct Header {
  QString text;
};
struct Separator {};
using MenuItem = std::variant<Item, Header, Separator>;

// Rows count every row, headers and separators included.
using RowIndex = std::size_t;

bool selectable(const MenuItem& row);

// The highlight as drawn: the given one when it names an enabled item, else
// none. A menu opens with nothing highlighted, as no pointer or key has
// chosen a row yet; the first arrow key takes the first or the last item.
std::optional<RowIndex> repaired_highlight(const std::vector<MenuItem>& rows, std::optional<RowIndex> highlighted);

// One step (+1 down, −1 up) to the next enabled item, round the ends; the
// highlighted row is the last candidate.
std::optional<RowIndex> moved_highlight(const std::vector<MenuItem>& rows, std::optional<RowIndex> highlighted,
                                        int step);

// The next enabled item after the highlighted one (from the top when none),
// round the end, whose label starts with `typed`, both lower-cased; the
// highlighted row is the last candidate.
std::optional<RowIndex> next_matching(const std::vector<MenuItem>& rows, std::optional<RowIndex> highlighted,
                                      const QString& typed);

}  // namespace ov_ui::menu
