// A path's components as a comparison sees them, without asking the file
// system: a leading "/" and a leading "." count, empty and inner "."
// components do not.
#pragma once

#include <string_view>
#include <vector>

namespace ov_views::shell::menus::detail {

std::vector<std::string_view> path_components(std::string_view path);

}  // namespace ov_views::shell::menus::detail
