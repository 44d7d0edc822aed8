// The inspector's categories: their identifiers, the user's saved order
// reconciled with the categories that exist, grouping, and the parameter
// keys of the ringing bands.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov_model::inspector_order {

// The identifier of a category from its parameter keys: the first row of the
// category table holding one of them, else "parameter:" + the smallest key
// ("parameter:unknown" without keys).
std::string category_id(const std::vector<std::string>& keys);

// The user's known identifiers first, in their order and without repeats,
// then the known identifiers the saved order lacks.
std::vector<std::string> resolve(const std::vector<std::string>& saved, const std::vector<std::string>& known);

// A stable sort by group number; identifiers without a group sort last.
std::vector<std::string> grouped(std::vector<std::string> order,
                                 const std::function<std::optional<std::int64_t>(std::string_view)>& group);

// The saved order rewritten for a new order of the known identifiers: its
// known entries (first occurrences) take the new order's identifiers in turn,
// unknown entries keep their places, and the rest of the new order follows.
std::vector<std::string> moved(const std::vector<std::string>& saved, const std::vector<std::string>& known,
                               const std::vector<std::string>& order);

}  // namespace ov_model::inspector_order

namespace ov_model::inspector {

// The parameter key of a ringing band's field; band 1 keeps the first band's
// own key names.
std::string ringing_key(std::string_view field, std::uint64_t band);

}  // namespace ov_model::inspector
