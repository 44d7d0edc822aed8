#include "ov_ui/menu/menu_rows.h"

namespace ov_ui::menu {
namespace {

// The first of the n rows after `start` going by `step` (wrapping, `start`
// itself last) that passes `accept`.
template <class Accept>
std::optional<RowIndex> first_after(const std::vector<MenuItem>& rows, long start, int step, Accept accept) {
  const long n = static_cast<long>(rows.size());
  for (long k = 1; k <= n; ++k) {
    const long index = ((start + k * step) % n + n) % n;
    if (accept(rows[static_cast<std::size_t>(index)])) return static_cast<RowIndex>(index);
  }
  return std::nullopt;
}

}  // namespace

bool selectable(const MenuItem& row) {
  const auto* item = std::get_if<Item>(&row);
  return item && item->enabled;
}

std::optional<RowIndex> repaired_highlight(const std::vector<MenuItem>& rows, std::optional<RowIndex> highlighted) {
  if (highlighted && *highlighted < rows.size() && selectable(rows[*highlighted])) return highlighted;
  return std::nullopt;
}

std::optional<RowIndex> moved_highlight(const std::vector<MenuItem>& rows, std::optional<RowIndex> highlighted,
                                        int step) {
  const long n = static_cast<long>(rows.size());
  const long start = highlighted ? static_cast<long>(*highlighted) : (step > 0 ? -1 : n);
  return first_after(rows, start, step > 0 ? 1 : -1, selectable);
}

std::optional<RowIndex> next_matching(const std::vector<MenuItem>& rows, std::optional<RowIndex> highlighted,
                                      const QString& typed) {
  const QString prefix = typed.toLower();
  // From the row after the highlighted one, or from row 0 when none is.
  const long start = highlighted ? static_cast<long>(*highlighted) : -1;
  return first_after(rows, start, 1, [&](const MenuItem& row) {
    return selectable(row) && std::get<Item>(row).label.toLower().startsWith(prefix);
  });
}

}  // namespace ov_ui::menu
